// cvLoadImage and cvSaveImage against OpenCV's own imread and imwrite on a
// 4000 x 3000 JPEG and PNG made here, measured in pairs in one run. The
// library's overhead is the ratio of medians printed at the end; it should
// stay at or below 1.05, also when every large allocation is fresh memory
// (bench/run's cold regime).
#include "best_time_reporter.h"
#include "vislib.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A photograph-like picture: smooth gradients and waves with a little noise,
// so that neither codec meets a degenerate case.
cv::Mat MakePicture() {
    cv::Mat picture(kHeight, kWidth, CV_8UC3);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-4, 4);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = picture.ptr<cv::Vec3b>(y);
        for (int x = 0; x < kWidth; ++x) {
            const double wave = 40 * std::sin(x / 97.0) * std::cos(y / 61.0);
            row[x] = cv::Vec3b(cv::saturate_cast<uchar>(60 + x / 25 + wave + noise(random)),
                               cv::saturate_cast<uchar>(90 + y / 20 - wave + noise(random)),
                               cv::saturate_cast<uchar>(120 + (x + y) / 60 + noise(random)));
        }
    }
    return picture;
}

struct Files {
    std::filesystem::path folder;
    cv::Mat picture;
    IplImage* image = nullptr;  // the same pixels as an image header
    std::string Path(const std::string& name) const { return (folder / name).string(); }
};

const Files& Fixture() {
    static const Files files = [] {
        Files f;
        f.folder = std::filesystem::temp_directory_path() / ("vislib_image_io_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(f.folder);
        f.picture = MakePicture();
        f.image = cvCreateImage(cvSize(kWidth, kHeight), IPL_DEPTH_8U, 3);
        cv::Mat view = cv::cvarrToMat(f.image);
        f.picture.copyTo(view);
        cv::imwrite(f.Path("picture.jpg"), f.picture);
        cv::imwrite(f.Path("picture.png"), f.picture);
        return f;
    }();
    return files;
}

using Clock = std::chrono::steady_clock;

template <typename Call>
double SecondsOf(Call call) {
    const auto start = Clock::now();
    call();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One iteration runs ours and the peer back to back, in alternating order,
// so that the load of the machine weighs on both alike. The iteration time is
// ours; the counters give the peer's median and the ratio of the medians.
template <typename Ours, typename Peer>
void Paired(benchmark::State& state, Ours ours, Peer peer) {
    std::vector<double> oursSeconds, peerSeconds;
    bool oursFirst = true;
    for (auto _ : state) {
        double oursTime = 0, peerTime = 0;
        if (oursFirst) oursTime = SecondsOf(ours);
        peerTime = SecondsOf(peer);
        if (!oursFirst) oursTime = SecondsOf(ours);
        oursFirst = !oursFirst;
        state.SetIterationTime(oursTime);
        oursSeconds.push_back(oursTime);
        peerSeconds.push_back(peerTime);
    }
    state.counters["peer_ms"] = Median(peerSeconds) * 1e3;
    state.counters["ratio"] = Median(oursSeconds) / Median(peerSeconds);
}

void Load(benchmark::State& state, const char* name) {
    const std::string path = Fixture().Path(name);
    Paired(
        state,
        [&] {
            IplImage* image = cvLoadImage(path.c_str(), 1);
            if (!image) state.SkipWithError("cvLoadImage failed");
            benchmark::DoNotOptimize(image);
            cvReleaseImage(&image);
        },
        [&] {
            cv::Mat image = cv::imread(path, cv::IMREAD_COLOR);
            if (image.empty()) state.SkipWithError("imread failed");
            benchmark::DoNotOptimize(image.data);
        });
}

void Save(benchmark::State& state, const char* name) {
    const std::string ours = Fixture().Path(std::string("vislib_") + name);
    const std::string peer = Fixture().Path(std::string("opencv_") + name);
    Paired(
        state,
        [&] {
            if (!cvSaveImage(ours.c_str(), Fixture().image)) state.SkipWithError("cvSaveImage failed");
        },
        [&] {
            if (!cv::imwrite(peer, Fixture().picture)) state.SkipWithError("imwrite failed");
        });
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture();
    const struct {
        const char* name;
        void (*run)(benchmark::State&, const char*);
        const char* file;
    } pairs[] = {
        {"cvLoadImage_vs_imread/jpeg", Load, "picture.jpg"},
        {"cvLoadImage_vs_imread/png", Load, "picture.png"},
        {"cvSaveImage_vs_imwrite/jpeg", Save, "saved.jpg"},
        {"cvSaveImage_vs_imwrite/png", Save, "saved.png"},
    };
    for (const auto& pair : pairs) {
        benchmark::RegisterBenchmark(pair.name, pair.run, pair.file)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(15)
            ->UseManualTime();
    }
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Every pair's ratio once more, as one summary.
    for (const auto& pair : pairs)
        if (const double ratio = reporter.CounterOf(pair.name, "ratio"); ratio > 0)
            std::printf("ratio %-44s %.3f  (goal <= 1.05)\n", pair.name, ratio);
    cvReleaseImage(&const_cast<Files&>(Fixture()).image);
    if (!std::getenv("VISLIB_BENCH_KEEP")) std::filesystem::remove_all(Fixture().folder);
    benchmark::Shutdown();
}
