// Streaming a camera: 120 frames of the emulated webcam (tests/v4l2_device,
// 640 x 480 YUYV at 30 fps) through a cvQueryFrame loop against videoio's
// own V4L2 capture, cv::VideoCapture(0, cv::CAP_V4L2)::read. Both open the
// camera, take 120 frames and close it. The device sets the pace, so both
// should take about 4 s; what tells them apart is the CPU each spends while
// it waits and converts. The emulated device makes its frames inside the
// process, work a real camera does outside it: a bare stream loop (the
// library's stream alone, its ioctls and waits, no conversion) measures
// that, and the CPU beyond it is each capture's own. The ratios printed at
// the end are the library's wall and CPU time over videoio's.
#include <benchmark/benchmark.h>
#include <opencv2/videoio.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "best_time_reporter.h"
#include "capture/v4l2_file.h"
#include "capture/v4l2_stream.h"
#include "vislib.h"

namespace {

constexpr int kFrames = 120;

// The device's own share: 120 frames through the library's stream loop
// alone, dequeued and queued again, untouched.
int BareStream() {
    vislib::V4l2File file;
    if (!file.Open("/dev/video0")) return 0;
    vislib::V4l2Stream stream(file);
    if (!stream.Start()) return 0;
    int frames = 0;
    while (frames < kFrames && stream.Next(2000)) ++frames;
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
