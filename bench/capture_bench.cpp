// Playing a video file: a cvQueryFrame loop against a bare
// cv::VideoCapture::read loop over the same 640 x 480 Motion JPEG AVI of 300
// frames. Both open the file, read every frame and close it; the library's
// loop also turns each frame bottom-up into the capture's own image. The
// ratio printed at the end is the library's frame rate over the bare one.
#include <benchmark/benchmark.h>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

#include "best_time_reporter.h"
#include "vislib.h"

namespace {

constexpr int kFrames = 300;

const std::string& VideoFile() {
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / ("capture_bench_" + std::to_string(getpid()) + ".avi")).string();
        const std::string command =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x480:rate=30 -frames:v " +
            std::to_string(kFrames) + " -c:v mjpeg -q:v 3 '" + file + "'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "ffmpeg could not make %s\n", file.c_str());
        return file;
    }();
    return path;
}

void BM_BareVideoCaptureRead(benchmark::State& state) {
    cv::Mat frame;
    for (auto _ : state) {
        cv::VideoCapture video(VideoFile(), cv::CAP_FFMPEG);
        int frames = 0;
        while (video.read(frame)) ++frames;
        if (frames != kFrames) state.SkipWithError("wrong frame count");
        benchmark::DoNotOptimize(frame.data);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_QueryFrame(benchmark::State& state) {
    for (auto _ : state) {
        CvCapture* capture = cvCreateFileCapture(VideoFile().c_str());
        int frames = 0;
        IplImage* frame = nullptr;
        while ((frame = cvQueryFrame(capture))) ++frames;
        cvReleaseCapture(&capture);
        if (frames != kFrames) state.SkipWithError("wrong frame count");
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// Other work shares the machine: the two loops take turns, five rounds,
// and the fastest round of each counts.
constexpr int kRounds = 5;
constexpr int kLoopsPerRound = 2;

void RegisterRounds() {
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("BM_BareVideoCaptureRead", BM_BareVideoCaptureRead)
            ->Unit(benchmark::kMillisecond)->Iterations(kLoopsPerRound);
        benchmark::RegisterBenchmark("BM_QueryFrame", BM_QueryFrame)
            ->Unit(benchmark::kMillisecond)->Iterations(kLoopsPerRound);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    VideoFile();  // made before any timing
    RegisterRounds();
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.Of("BM_BareVideoCaptureRead"), ours = reporter.Of("BM_QueryFrame");
    if (bare > 0 && ours > 0)
        std::printf("cvQueryFrame loop / bare read loop, frames per second: %.3f (goal >= 0.95)\n",
                    bare / ours);
    std::filesystem::remove(VideoFile());
    benchmark::Shutdown();
    return 0;
}
