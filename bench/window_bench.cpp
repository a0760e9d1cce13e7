// Showing video in an image window: cvShowImage of a 1920 x 1080 frame into a
// 960 x 540 stretched window plus its repaint, against a bare Qt widget of
// that size painting the same frame as a QImage, stretched the same way.
// And the cost of cvWaitKey(1) beyond its wait: against a bare wait for the
// millisecond tick to move on once.
// Run on Qt's offscreen platform (bench/run sets it), where a repaint draws
// into the window's backing store.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "qtapp/application_object.h"
#include "best_time_reporter.h"
#include "vislib.h"

namespace {

constexpr int kFrameWidth = 1920, kFrameHeight = 1080;
constexpr int kAreaWidth = 960, kAreaHeight = 540;
constexpr const char* kWindow = "bench";

IplImage* Frame() {
    static IplImage* frame = [] {
        IplImage* image = cvCreateImage(cvSize(kFrameWidth, kFrameHeight), IPL_DEPTH_8U, 3);
        cv::Mat pixels = cv::cvarrToMat(image);
        cv::randu(pixels, cv::Scalar::all(0), cv::Scalar::all(255));
        return image;
    }();
    return frame;
}

// A repaint before the window system has exposed a window paints nothing.
void WaitUntilExposed(QWidget* widget) {
    for (int i = 0; i < 1000 && !(widget->windowHandle() && widget->windowHandle()->isExposed()); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// What a program would write with Qt alone: a widget painting its QImage.
class BarePicture : public QWidget {
public:
    BarePicture()
        : image_(reinterpret_cast<const uchar*>(Frame()->imageData), kFrameWidth, kFrameHeight,
                 Frame()->widthStep, QImage::Format_BGR888) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(kAreaWidth, kAreaHeight);
        show();
        WaitUntilExposed(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(rect(), image_);
    }

private:
    QImage image_;
};

void BM_BareQtPaint(benchmark::State& state) {
    static BarePicture* bare = new BarePicture;
    for (auto _ : state) bare->repaint();
}

QWidget* PictureArea() {
    static QWidget* area = [] {
        cvNamedWindow(kWindow, 0);
        cvResizeWindow(kWindow, kAreaWidth, kAreaHeight);
        auto* picture = static_cast<QWidget*>(cvGetWindowHandle(kWindow));
        WaitUntilExposed(picture->window());
        return picture;
    }();
    return area;
}

void BM_ShowImageAndRepaint(benchmark::State& state) {
    QWidget* area = PictureArea();
    if (area->size() != QSize(kAreaWidth, kAreaHeight)) state.SkipWithError("picture area not 960 x 540");
    for (auto _ : state) {
        cvShowImage(kWindow, Frame());
        area->repaint();
    }
}

// The two halves, to show where the time goes.
void BM_ShowImageOnly(benchmark::State& state) {
    PictureArea();
    for (auto _ : state) cvShowImage(kWindow, Frame());
}

void BM_RepaintOnly(benchmark::State& state) {
    QWidget* area = PictureArea();
    for (auto _ : state) area->repaint();
}

using Clock = std::chrono::steady_clock;

long long TickMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The least a 1 ms wait can take: until the millisecond tick has moved on.
void BM_BareTickWait(benchmark::State& state) {
    for (auto _ : state) {
        const long long start = TickMs();
        const auto next = Clock::time_point(std::chrono::milliseconds(start + 1));
        std::this_thread::sleep_until(next);
        while (TickMs() == start) {}
    }
}

void BM_WaitKey1(benchmark::State& state) {
    PictureArea();
    for (auto _ : state) benchmark::DoNotOptimize(cvWaitKey(1));
}

// Other work shares the machine: the peers take turns, five rounds, and the
// fastest round of each counts.
constexpr int kRounds = 5;

void RegisterRounds() {
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("BM_BareQtPaint", BM_BareQtPaint)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_ShowImageAndRepaint", BM_ShowImageAndRepaint)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_ShowImageOnly", BM_ShowImageOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RepaintOnly", BM_RepaintOnly)->Unit(benchmark::kMillisecond);
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("BM_BareTickWait", BM_BareTickWait)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_WaitKey1", BM_WaitKey1)->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qtapp::EnsureApplication();
    Frame();
    RegisterRounds();
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.Of("BM_BareQtPaint"), ours = reporter.Of("BM_ShowImageAndRepaint");
    if (bare > 0 && ours > 0)
        std::printf("cvShowImage + repaint / bare Qt paint, time per frame: %.3f (goal <= 1.0); "
                    "cvShowImage alone %.2f ms, its repaint alone %.2f ms, bare paint %.2f ms\n",
                    ours / bare, reporter.Of("BM_ShowImageOnly") * 1e3, reporter.Of("BM_RepaintOnly") * 1e3,
                    bare * 1e3);
    const double tick = reporter.Of("BM_BareTickWait"), wait = reporter.Of("BM_WaitKey1");
    if (tick > 0 && wait > 0)
        std::printf("cvWaitKey(1): %.1f us, bare tick wait %.1f us: %.1f us beyond the wait\n", wait * 1e6,
                    tick * 1e6, (wait - tick) * 1e6);
    cvDestroyAllWindows();
    benchmark::Shutdown();
    return 0;
}
