// A program with no display at all (no DISPLAY, no WAYLAND_DISPLAY, no
// platform chosen; CTest clears them for this test): camera capture and
// image files work as anywhere, the camera's dialogs give 0, the key wait
// returns at once, and making a window is an error of the library's, not the
// end of the process.
#include <QCoreApplication>

#include <cstdlib>

#include "capture_holder.h"
#include "emulated_camera.h"
#include "common/error.h"

namespace vislib::test {
namespace {

TEST(NoDisplay, CameraAndImageFilesWorkAndWindowsAreRefused) {
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
    ASSERT_EQ(std::getenv("WAYLAND_DISPLAY"), nullptr);
    ASSERT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);
    EmulatedCameras cameras;

    CaptureHolder capture(cvCreateCameraCapture(0));
    ASSERT_NE(capture, nullptr);
    IplImage* frame = cvQueryFrame(capture.get());
    EXPECT_TRUE(ReadFrame(frame).upright);
    EXPECT_EQ(cvSetCaptureProperty(capture.get(), CV_CAP_PROP_DIALOG_SOURCE, 0), 0) << "a dialog without a display";
    TempDir folder;
    // A file's ASSERT ends that file only: every file is reported.
    const auto saveAndLoad = [&](const char* name) {
        ASSERT_EQ(cvSaveImage(folder.file(name).c_str(), frame), 1);
        const ImageHolder loaded(cvLoadImage(folder.file(name).c_str()));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->width, frame->width);
    };
    for (const char* name : {"frame.png", "frame.gif"}) {
        SCOPED_TRACE(name);
        saveAndLoad(name);
    }
    capture.reset();

    EXPECT_EQ(cvWaitKey(10), -1);
    cvShowImage("Entrada", nullptr);
    EXPECT_EQ(cvGetWindowHandle("Entrada"), nullptr);
    EXPECT_TRUE(RaisesCvError([] { cvNamedWindow("Entrada", 1); }, kErrGeneric, "cvNamedWindow", kMsgNoDisplay));
    cvDestroyAllWindows();
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "an application object with no display";
}

}  // namespace
}  // namespace vislib::test
