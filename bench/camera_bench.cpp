// Streaming a camera: 120 frames of the emulated webcam (tests/v4l2_device,
// 640 x 480 YUYV at 30 fps) through a cvQueryFrame loop against videoio's
// own V4L2 capture, cv::VideoCapture(0, cv::CAP_V4L2)::read. Both open the
// camera, take 120 frames and close it. The device sets the pace, so both
// should take about 4 s; what tells them apart is the CPU each spends while
// it waits and converts. The emulated device makes its frames inside the
// process, work a real camera does outside it: a bare stream loop (the
// ioctls alone, no conversion) measures that, and the CPU beyond it is each
// capture's own. The ratios printed at the end are the library's wall and
// CPU time over videoio's.
#include <benchmark/benchmark.h>
#include <opencv2/videoio.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "best_time_reporter.h"
#include "vislib.h"

namespace {

constexpr int kFrames = 120;

bool Ioctl(int fd, unsigned long request, void* argument) { return ioctl(fd, request, argument) == 0; }

v4l2_buffer MmapBuffer(uint32_t index) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    return buffer;
}

// The device's own share: 120 frames dequeued and queued again, untouched.
int BareStream() {
    const int fd = open("/dev/video0", O_RDWR | O_NONBLOCK);
    if (fd < 0) return 0;
    v4l2_requestbuffers request{};
    request.count = 4;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    std::vector<std::pair<void*, size_t>> mappings;
    if (Ioctl(fd, VIDIOC_REQBUFS, &request)) {
        for (uint32_t index = 0; index < request.count; ++index) {
            v4l2_buffer buffer = MmapBuffer(index);
            if (!Ioctl(fd, VIDIOC_QUERYBUF, &buffer)) break;
            mappings.emplace_back(mmap(nullptr, buffer.length, PROT_READ, MAP_SHARED, fd, off_t(buffer.m.offset)),
                                  buffer.length);
            Ioctl(fd, VIDIOC_QBUF, &buffer);
        }
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    int frames = 0;
    if (Ioctl(fd, VIDIOC_STREAMON, &type)) {
        while (frames < kFrames) {
            v4l2_buffer buffer = MmapBuffer(0);
            if (Ioctl(fd, VIDIOC_DQBUF, &buffer)) {
                ++frames;
                Ioctl(fd, VIDIOC_QBUF, &buffer);
                continue;
            }
            pollfd entry{fd, POLLIN, 0};
            if (errno != EAGAIN || poll(&entry, 1, 2000) <= 0) break;
        }
        Ioctl(fd, VIDIOC_STREAMOFF, &type);
    }
    for (const auto& [address, length] : mappings) munmap(address, length);
    v4l2_requestbuffers none{};
    none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    none.memory = V4L2_MEMORY_MMAP;
    Ioctl(fd, VIDIOC_REQBUFS, &none);
    close(fd);
    return frames;
}

void BM_BareStream(benchmark::State& state) {
    for (auto _ : state)
        if (BareStream() != kFrames) state.SkipWithError("the camera ended early");
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_VideoCaptureRead(benchmark::State& state) {
    cv::Mat frame;
    for (auto _ : state) {
        cv::VideoCapture camera(0, cv::CAP_V4L2);
        int frames = 0;
        while (frames < kFrames && camera.read(frame)) ++frames;
        if (frames != kFrames) state.SkipWithError("the camera ended early");
        benchmark::DoNotOptimize(frame.data);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_QueryFrame(benchmark::State& state) {
    for (auto _ : state) {
        CvCapture* capture = cvCreateCameraCapture(0);
        int frames = 0;
        IplImage* frame = nullptr;
        while (frames < kFrames && (frame = cvQueryFrame(capture))) ++frames;
        cvReleaseCapture(&capture);
        if (frames != kFrames) state.SkipWithError("the camera ended early");
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// Each round takes about 12 s: three rounds, taken in turns.
constexpr int kRounds = 3;

void RegisterRounds() {
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("BM_BareStream", BM_BareStream)
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("BM_VideoCaptureRead", BM_VideoCaptureRead)
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("BM_QueryFrame", BM_QueryFrame)
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
    }
}

// The emulated webcam answers only for a process that preloads it from its
// start: without it in LD_PRELOAD the benchmark runs itself again with it.
bool Preloaded() {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, VISLIB_V4L2_DEVICE);
}

void RunAgainPreloaded(char** argv) {
    const char* preload = std::getenv("LD_PRELOAD");
    const std::string value = preload && *preload ? std::string(VISLIB_V4L2_DEVICE) + ":" + preload
                                                  : std::string(VISLIB_V4L2_DEVICE);
    setenv("LD_PRELOAD", value.c_str(), 1);
    unsetenv("V4L2_EMU_NODES");
    unsetenv("V4L2_EMU_CONTROL");
    execv("/proc/self/exe", argv);
    std::perror("camera_bench: cannot run itself again");
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (!Preloaded()) RunAgainPreloaded(argv);
    benchmark::Initialize(&argc, argv);
    RegisterRounds();
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double videoio = reporter.Of("BM_VideoCaptureRead"), ours = reporter.Of("BM_QueryFrame");
    const double device = reporter.CpuOf("BM_BareStream");
    const double videoioCpu = reporter.CpuOf("BM_VideoCaptureRead") - device;
    const double oursCpu = reporter.CpuOf("BM_QueryFrame") - device;
    if (videoio > 0 && ours > 0 && device > 0) {
        std::printf("%d frames at 30 fps: cvQueryFrame loop %.3f s, videoio %.3f s; CPU beyond the emulated "
                    "device's %.3f s: cvQueryFrame loop %.3f s, videoio %.3f s\n",
                    kFrames, ours, videoio, device, oursCpu, videoioCpu);
        std::printf("cvQueryFrame loop / videoio read loop, wall time: %.3f, CPU time beyond the device: %.3f\n",
                    ours / videoio, videoioCpu > 0 ? oursCpu / videoioCpu : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
