// The camera capture's dialogs, driven as a user would on Qt's offscreen
// platform: over a fake device for what a webcam may or may not offer, and
// over the emulated webcam for the whole way to the device and back into
// the frames.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QTimer>

#include <functional>

#include "capture/camera_device.h"
#include "capture/capture.h"
#include "emulated_camera.h"
#include "fake_camera_device.h"
#include "test_support.h"
#include "vislib.h"

namespace vislib::test {
namespace {

// These identifiers serve twice: Webcam() builds its controls and formats from them, and the tests
// look the same controls up through state_->Value(), so both sides must use one constant.
constexpr uint32_t kBrightness = 0x00980900;
constexpr uint32_t kContrast = 0x00980901;
constexpr uint32_t kAutoWhiteBalance = 0x0098090c;
constexpr uint32_t kPowerLine = 0x00980918;
constexpr uint32_t kJpegQuality = 0x009d0903;
constexpr uint32_t kMjpg = CV_FOURCC('M', 'J', 'P', 'G');
constexpr uint32_t kYuyv = CV_FOURCC('Y', 'U', 'Y', 'V');

// The one value passed in becomes both the default and the current value. Flags and menu items
// keep the defaults of CameraControl, so a caller that needs a read-only or menu control sets
// those fields on the result.
CameraControl Control(uint32_t id, const char* name, ControlKind kind, ControlGroup group, int minimum,
                      int maximum, int value) {
    CameraControl control;
    control.id = id;
    control.name = name;
    control.kind = kind;
    control.group = group;
    control.minimum = minimum;
    control.maximum = maximum;
    control.defaultValue = value;
    control.value = value;
    return control;
}

// A camera as V4L2 describes a common one (the control identifiers are V4L2's).
std::shared_ptr<FakeCameraState> Webcam() {
    auto state = std::make_shared<FakeCameraState>();
    // The two lists share 640 x 480 but differ after it, so a size box that isn't refilled when
    // the format changes shows up in the item lists.
    state->formats = {{kMjpg, "Motion-JPEG", {{640, 480}, {320, 240}, {1280, 720}}},
                      {kYuyv, "YUYV 4:2:2", {{640, 480}, {160, 120}}}};
    // The current size is the second entry of its format's list on purpose: a dialog that merely
    // opened at the first entry would show 640 x 480 and fail the test.
    state->current = {kMjpg, {320, 240}};
    CameraControl contrast = Control(kContrast, "Contrast", ControlKind::kInteger, ControlGroup::kSource, 0, 100, 40);
    contrast.readOnly = true;
    CameraControl powerLine = Control(kPowerLine, "Power Line Frequency", ControlKind::kMenu, ControlGroup::kSource, 0, 3, 1);
    // A menu item's index is the value the device takes, and an empty name marks a value that
    // doesn't exist. A box leaving the gap out has three rows, where row 2 ("Auto") stands for
    // value 3, so row and value can't be used for each other.
    powerLine.menuItems = {"Disabled", "50 Hz", "", "Auto"};  // 2 is a gap
    state->controls = {
        Control(kBrightness, "Brightness", ControlKind::kInteger, ControlGroup::kSource, 0, 255, 128),
        contrast,
        Control(kAutoWhiteBalance, "White Balance, Automatic", ControlKind::kBoolean, ControlGroup::kSource, 0, 1, 1),
        powerLine,
        Control(kJpegQuality, "Compression Quality", ControlKind::kInteger, ControlGroup::kCompression, 1, 100, 80),
    };
    return state;
}
// Formats and controls stay empty, yet there is a current format, since Open() still expects a
// working capture from this device.
std::shared_ptr<FakeCameraState> DeviceOfferingNothing() {
    auto state = std::make_shared<FakeCameraState>();
    state->current = {kYuyv, {64, 48}};
    return state;
}

// Calls `call`, which should open a modal dialog; `drive` gets the dialog
// once it shows and closes it. Returns the call's result; the dialog's object
// name lands in *shown (empty when none came).
int DrivingDialog(const std::function<int()>& call, const std::function<void(QDialog&)>& drive,
                  QString* shown = nullptr) {
    // The call blocks in the dialog's own event loop, and that loop is what fires this timer. When
    // the call opens no dialog and runs no event loop, the timer never fires, `drive` isn't run
    // and *shown stays empty. The timer dies with this function, and its connection with it, so
    // the lambda's references can't outlive what they refer to.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopped before `drive` runs, so that a drive which lets events through can't be entered
        // a second time for the same dialog.
        poll.stop();
        // The name is taken before `drive`, which may close the dialog or release the capture
        // behind it.
        if (shown) *shown = dialog->objectName();
        drive(*dialog);
        // A failed ASSERT inside a drive lambda leaves just that lambda, with the dialog still
        // open; without the reject the call would block for good. The dialog is also read here
        // after `drive` has returned, so a release made within `drive` may close the dialog but
        // must not delete it yet.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the test left the dialog open";
            dialog->reject();
        }
    });
    // Cleared first, so a name left by an earlier call isn't taken for a dialog of this one.
    if (shown) shown->clear();
    poll.start();
    return call();
}

// Gives an empty string when the dialog has no label of that object name, so a comparison with the
// expected sentence fails instead of crashing.
QString Statement(QDialog& dialog) {
    auto* label = dialog.findChild<QLabel*>("statement");
    return label ? label->text() : QString();
}

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

class CameraDialogs : public ::testing::Test {
protected:
    // The test and the fake device share the state, so the test can still read it, `destroyed`
    // included, once the capture has deleted the device. A second Open() in one test overwrites
    // capture_ without releasing it, so the earlier capture must be released by then.
    void Open(std::shared_ptr<FakeCameraState> state) {
        state_ = std::move(state);
        capture_ = OpenCameraCapture(std::make_unique<FakeCameraDevice>(state_));
        ASSERT_NE(capture_, nullptr);
    }
    // This also runs after tests that released the capture themselves; capture_ is null by then.
    void TearDown() override { cvReleaseCapture(&capture_); }
    // Returns what cvSetCaptureProperty returns. The tests below expect nonzero once a dialog has
    // run to its end, whether accepted or cancelled, and 0 when none opened or the capture was
    // released meanwhile.
    int Dialog(int propertyId, const std::function<void(QDialog&)>& drive, QString* shown = nullptr) {
        return DrivingDialog([&] { return cvSetCaptureProperty(capture_, propertyId, 0); }, drive, shown);
    }

    std::shared_ptr<FakeCameraState> state_;
    CvCapture* capture_ = nullptr;
};

TEST_F(CameraDialogs, FormatDialogListsFormatsAndReopensAtTheChosenOne) {
    Open(Webcam());
    QString shown;
    const int result = Dialog(CV_CAP_PROP_DIALOG_FORMAT, [](QDialog& dialog) {
        auto* format = dialog.findChild<QComboBox*>("pixelFormat");
        auto* size = dialog.findChild<QComboBox*>("frameSize");
        ASSERT_TRUE(format && size);
        EXPECT_EQ(Items(format), QStringList({"Motion-JPEG (MJPG)", "YUYV 4:2:2 (YUYV)"}));
        EXPECT_EQ(format->currentIndex(), 0) << "the current format";
        EXPECT_EQ(Items(size), QStringList({"640 x 480", "320 x 240", "1280 x 720"}));
        EXPECT_EQ(size->currentText(), "320 x 240") << "the current size";
        // The change signal is delivered within this call, so the size box must hold the YUYV
        // sizes by the next line, with no event loop in between.
        format->setCurrentIndex(1);
        EXPECT_EQ(Items(size), QStringList({"640 x 480", "160 x 120"})) << "sizes of the chosen format";
        size->setCurrentIndex(1);
        dialog.accept();
    }, &shown);
    EXPECT_EQ(shown, "vislibFormatDialog");
    EXPECT_NE(result, 0);
    // Exactly one entry: moving through the boxes applies nothing, and OK applies format and size
    // together. Row 1 of the formats with row 1 of its sizes gives YUYV at 160 x 120.
    ASSERT_EQ(state_->appliedFormats.size(), 1u);
    EXPECT_TRUE(state_->appliedFormats[0] == (StreamFormat{kYuyv, {160, 120}}));

    // The frame and the properties must agree with the new format straight after the dialog, with
    // no reopening of the capture.
    IplImage* frame = cvQueryFrame(capture_);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 160);
    EXPECT_EQ(frame->height, 120);
    EXPECT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_FRAME_WIDTH), 160);
    EXPECT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_FOURCC), kYuyv);
}

// Two ways to leave the stream alone: a changed format that is then cancelled, and OK on an
// untouched dialog. The second matters because applying the current format again would also count
// as an entry in appliedFormats.
TEST_F(CameraDialogs, FormatDialogCancelledOrUnchangedKeepsTheStream) {
    Open(Webcam());
    EXPECT_NE(Dialog(CV_CAP_PROP_DIALOG_FORMAT, [](QDialog& dialog) {
        dialog.findChild<QComboBox*>("pixelFormat")->setCurrentIndex(1);
        dialog.reject();
    }), 0);
    EXPECT_NE(Dialog(CV_CAP_PROP_DIALOG_FORMAT, [](QDialog& dialog) { dialog.accept(); }), 0);
    EXPECT_TRUE(state_->appliedFormats.empty());
}

TEST_F(CameraDialogs, SourceDialogShowsTheControlsAndChangesThemLive) {
    Open(Webcam());
    QString shown;
    const int result = Dialog(CV_CAP_PROP_DIALOG_SOURCE, [this](QDialog& dialog) {
        // Each widget carries its control's name as object name, and the control's kind decides
        // the widget's type: a slider for an integer, a check box for a boolean, a combo box for a
        // menu. A widget of the wrong type is therefore not found either.
        auto* brightness = dialog.findChild<QSlider*>("Brightness");
        auto* contrast = dialog.findChild<QSlider*>("Contrast");
        auto* whiteBalance = dialog.findChild<QCheckBox*>("White Balance, Automatic");
        auto* powerLine = dialog.findChild<QComboBox*>("Power Line Frequency");
        ASSERT_TRUE(brightness && contrast && whiteBalance && powerLine);
        EXPECT_EQ(dialog.findChild<QSlider*>("Compression Quality"), nullptr) << "not a source control";
        EXPECT_EQ(brightness->minimum(), 0);
        EXPECT_EQ(brightness->maximum(), 255);
        EXPECT_EQ(brightness->value(), 128);
        EXPECT_FALSE(contrast->isEnabled()) << "read-only";
        EXPECT_TRUE(whiteBalance->isChecked());
        EXPECT_EQ(Items(powerLine), QStringList({"Disabled", "50 Hz", "Auto"}));
        EXPECT_EQ(powerLine->currentText(), "50 Hz");

        brightness->setValue(200);
        EXPECT_EQ(state_->Value(kBrightness), 200) << "live, before OK";
        whiteBalance->setChecked(false);
        EXPECT_EQ(state_->Value(kAutoWhiteBalance), 0);
        // Row 2 is the first row whose number differs from its value: with value 2 left out of the
        // box, it must send 3. Rows 0 and 1 would pass even if the row number were sent as it is.
        powerLine->setCurrentIndex(2);
        EXPECT_EQ(state_->Value(kPowerLine), 3) << "the item after the gap";
        dialog.accept();
    }, &shown);
    EXPECT_EQ(shown, "vislibSourceDialog");
    EXPECT_NE(result, 0);
    // Read again after the dialog has closed, to show that OK keeps the live changes and doesn't
    // undo them.
    EXPECT_EQ(state_->Value(kBrightness), 200);
    EXPECT_EQ(state_->Value(kAutoWhiteBalance), 0);
    EXPECT_EQ(state_->Value(kPowerLine), 3);
    EXPECT_EQ(state_->Value(kContrast), 40);
}

TEST_F(CameraDialogs, CancelPutsBackWhatWasChangedLive) {
    Open(Webcam());
    EXPECT_NE(Dialog(CV_CAP_PROP_DIALOG_SOURCE, [](QDialog& dialog) {
        // Brightness goes from 128 to 10 and on to 20. Cancel has to return to the 128 found when
        // the dialog opened, not to the 10 before the last change.
        dialog.findChild<QSlider*>("Brightness")->setValue(10);
        dialog.findChild<QSlider*>("Brightness")->setValue(20);
        dialog.findChild<QCheckBox*>("White Balance, Automatic")->setChecked(false);
        dialog.reject();
    }), 0);
    EXPECT_EQ(state_->Value(kBrightness), 128);
    EXPECT_EQ(state_->Value(kAutoWhiteBalance), 1);
    EXPECT_EQ(state_->Value(kPowerLine), 1);
    // The last two recorded changes are the ones Cancel made: one for each control touched,
    // however often it was moved. The reverse order matters where one control governs another: a
    // temperature set after automatic white balance was switched off is put back before automatic
    // comes on again.
    const std::vector<std::pair<uint32_t, int>> restored(state_->controlChanges.end() - 2, state_->controlChanges.end());
    EXPECT_EQ(restored, (std::vector<std::pair<uint32_t, int>>{{kAutoWhiteBalance, 1}, {kBrightness, 128}}))
        << "the last touched first";
}

TEST_F(CameraDialogs, CompressionDialogShowsOnlyTheCompressionControls) {
    Open(Webcam());
    QString shown;
    const int result = Dialog(CV_CAP_PROP_DIALOG_COMPRESSION, [](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QSlider*>("Brightness"), nullptr);
        auto* quality = dialog.findChild<QSlider*>("Compression Quality");
        ASSERT_NE(quality, nullptr);
        EXPECT_EQ(quality->minimum(), 1);
        EXPECT_EQ(quality->maximum(), 100);
        EXPECT_EQ(quality->value(), 80);
        quality->setValue(55);
        dialog.accept();
    }, &shown);
    EXPECT_EQ(shown, "vislibCompressionDialog");
    EXPECT_NE(result, 0);
    EXPECT_EQ(state_->Value(kJpegQuality), 55);
    // One move of the slider gives one write; OK must not send the values a second time.
    EXPECT_EQ(state_->controlChanges.size(), 1u);
}

TEST_F(CameraDialogs, DialogsOfADeviceOfferingNothingSaySo) {
    const struct {
        const char* name;
        int propertyId;
        const char* objectName;
        const char* statement;
    } rows[] = {
        {"format", CV_CAP_PROP_DIALOG_FORMAT, "vislibFormatDialog", "This device offers no video formats."},
        {"source", CV_CAP_PROP_DIALOG_SOURCE, "vislibSourceDialog", "This device offers no video source settings."},
        {"compression", CV_CAP_PROP_DIALOG_COMPRESSION, "vislibCompressionDialog",
         "This device offers no compression settings."},
        {"display", CV_CAP_PROP_DIALOG_DISPLAY, "vislibDisplayDialog", "This capture offers no display settings."},
    };
    // One capture serves all four rows, so this also shows that the dialogs can be opened one
    // after another, and the two checks at the end cover all of them together.
    Open(DeviceOfferingNothing());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString shown;
        QString statement;
        const int result = Dialog(row.propertyId, [&](QDialog& dialog) {
            // The text is copied out while the dialog exists; after the call returns there may be
            // no dialog left to ask.
            statement = Statement(dialog);
            dialog.accept();
        }, &shown);
        EXPECT_NE(result, 0);
        EXPECT_EQ(shown, row.objectName);
        EXPECT_EQ(statement, row.statement);
    }
    EXPECT_TRUE(state_->appliedFormats.empty());
    EXPECT_TRUE(state_->controlChanges.empty());
}

// This camera has both formats and controls, and the display dialog still offers nothing, so its
// sentence doesn't depend on what the device has.
TEST_F(CameraDialogs, DisplayDialogOfAWebcamSaysThereIsNothingToSet) {
    Open(Webcam());
    QString statement;
    EXPECT_NE(Dialog(CV_CAP_PROP_DIALOG_DISPLAY, [&](QDialog& dialog) {
        statement = Statement(dialog);
        dialog.accept();
    }), 0);
    EXPECT_EQ(statement, "This capture offers no display settings.");
}

TEST_F(CameraDialogs, OtherIdentifiersChangeNothing) {
    Open(Webcam());
    // Known properties that aren't dialogs are mixed with numbers outside them, a negative one
    // included. Each must give 0, open nothing and leave the device as it was.
    for (int id : {CV_CAP_PROP_POS_MSEC, CV_CAP_PROP_FPS, CV_CAP_PROP_BRIGHTNESS, CV_CAP_PROP_MODE,
                   CV_CAP_PROP_CONVERT_RGB, 19, -1, 1000}) {
        QString shown;
        // The drive runs only if a dialog opens against expectation; rejecting it lets the loop go
        // on to the next identifier, and the name in `shown` then reports which dialog came.
        EXPECT_EQ(Dialog(id, [](QDialog& dialog) { dialog.reject(); }, &shown), 0) << "id " << id;
        EXPECT_TRUE(shown.isEmpty()) << "id " << id << " opened " << shown.toStdString();
    }
    EXPECT_TRUE(state_->appliedFormats.empty());
    EXPECT_TRUE(state_->controlChanges.empty());
    EXPECT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_FRAME_WIDTH), 320);
}

TEST_F(CameraDialogs, RunOnlyWhileTheCaptureWindowExists) {
    Open(Webcam());
    QWidget* window = CaptureWindow(capture_);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(320, 240));
    // The capture must notice that its window was deleted from outside: CaptureWindow() gives null
    // afterwards, dialogs are refused with 0, and TearDown still releases the capture with the
    // window already gone.
    delete window;
    EXPECT_EQ(CaptureWindow(capture_), nullptr);
    QString shown;
    EXPECT_EQ(Dialog(CV_CAP_PROP_DIALOG_SOURCE, [](QDialog& dialog) { dialog.reject(); }, &shown), 0);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_NE(cvQueryFrame(capture_), nullptr) << "the capture itself goes on";
}

TEST_F(CameraDialogs, ReleaseTakesTheWindowAndTheDeviceAway) {
    Open(Webcam());
    // A QPointer turns null when its widget is destroyed, so the deletion can be checked without
    // touching the dead widget.
    QPointer<QWidget> window = CaptureWindow(capture_);
    ASSERT_FALSE(window.isNull());
    cvReleaseCapture(&capture_);
    EXPECT_EQ(capture_, nullptr);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(state_->destroyed);
    // capture_ is null here, so this checks that a null capture is answered with 0 rather than a
    // dialog.
    EXPECT_EQ(cvSetCaptureProperty(capture_, CV_CAP_PROP_DIALOG_SOURCE, 0), 0);
}

// A release from an event the dialog's loop dispatches: the dialog closes at
// once, Cancel puts nothing back on the released device, and the call returns.
TEST_F(CameraDialogs, ReleaseWhileADialogIsOpenClosesIt) {
    const struct {
        const char* name;
        int propertyId;
    } rows[] = {
        {"format", CV_CAP_PROP_DIALOG_FORMAT},
        {"source", CV_CAP_PROP_DIALOG_SOURCE},
        {"compression", CV_CAP_PROP_DIALOG_COMPRESSION},
        {"display", CV_CAP_PROP_DIALOG_DISPLAY},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a new capture and state, as the drive releases the one before. That
        // release also leaves capture_ null, which Open() relies on.
        Open(Webcam());
        size_t changesAtRelease = 0;
        bool closed = false;
        const int result = Dialog(row.propertyId, [&](QDialog& dialog) {
            // Of these four dialogs the source dialog has this slider, so its row is the one with
            // a live change that Cancel would normally undo.
            if (auto* brightness = dialog.findChild<QSlider*>("Brightness")) brightness->setValue(7);
            // Counted after the change and before the release: 1 for the source row, 0 for the
            // others. A Cancel that still restored brightness would make it 2.
            changesAtRelease = state_->controlChanges.size();
            cvReleaseCapture(&capture_);
            // The dialog has to be hidden already when cvReleaseCapture returns, while the call
            // that opened it is still on the stack.
            closed = !dialog.isVisible();
        });
        EXPECT_TRUE(closed);
        // The result is 0 although a dialog was shown, unlike a plain Cancel, so a caller can tell
        // that the capture went away.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(capture_, nullptr);
        EXPECT_TRUE(state_->destroyed);
        EXPECT_EQ(state_->controlChanges.size(), changesAtRelease) << "a change after the release";
        EXPECT_TRUE(state_->appliedFormats.empty());
    }
}

TEST_F(CameraDialogs, FramesComeBottomUpAndReused) {
    Open(Webcam());
    IplImage* frame = cvQueryFrame(capture_);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->origin, IPL_ORIGIN_BL);
    EXPECT_EQ(frame->nChannels, 3);
    // With a bottom-left origin the first row in memory is the picture's lowest. At 240 rows the
    // top one starts at 239 * widthStep.
    const auto* top = reinterpret_cast<unsigned char*>(frame->imageData + (frame->height - 1) * frame->widthStep);
    const auto* below = reinterpret_cast<unsigned char*>(frame->imageData);
    EXPECT_EQ(top[0], 255) << "the device's top row is stored last";
    // Bytes 0 and 2 of a pixel are blue and red, as OpenCV orders them; their different values
    // would reveal swapped channels.
    EXPECT_EQ(below[0], 10);
    EXPECT_EQ(below[2], 200);
    // A second query gives the same IplImage, so a caller who needs to keep a picture must copy it
    // before asking for the next.
    EXPECT_EQ(cvQueryFrame(capture_), frame);
}

TEST(CameraCaptureOverDevice, GivesNullWhenTheDeviceDeliversNoFrame) {
    auto state = Webcam();
    state->deliversFrames = false;
    EXPECT_EQ(OpenCameraCapture(std::make_unique<FakeCameraDevice>(state)), nullptr);
    // The capture takes ownership of the device on failure too: an open that gives null must still
    // have deleted it.
    EXPECT_TRUE(state->destroyed);
    EXPECT_EQ(OpenCameraCapture(nullptr), nullptr);
}

// ---- Over the emulated webcam ---------------------------------------------------

class EmulatedCameraDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The emulated cameras are a member, so they are set up before this opens camera 0, and
        // they go away only after TearDown has released the capture.
        capture_ = cvCreateCameraCapture(0);
        ASSERT_NE(capture_, nullptr);
    }
    void TearDown() override { cvReleaseCapture(&capture_); }
    int Dialog(int propertyId, const std::function<void(QDialog&)>& drive, QString* shown = nullptr) {
        return DrivingDialog([&] { return cvSetCaptureProperty(capture_, propertyId, 0); }, drive, shown);
    }
    // The brightness the next frame shows.
    int FrameBrightness() { return ReadFrame(cvQueryFrame(capture_)).brightness; }

    EmulatedCameras cameras_;
    CvCapture* capture_ = nullptr;
};

TEST_F(EmulatedCameraDialogs, SourceDialogShowsTheDevicesControlsAndChangesReachTheFrames) {
    ASSERT_NEAR(FrameBrightness(), 128, 10);
    EXPECT_NE(Dialog(CV_CAP_PROP_DIALOG_SOURCE, [this](QDialog& dialog) {
        // The device's integer controls with its ranges and current values.
        const struct {
            const char* name;
            int minimum, maximum, value;
        } sliders[] = {{"Contrast", 0, 100, 50},
                       {"Saturation", 0, 100, 64},
                       {"Gain", 0, 255, 0},
                       {"White Balance Temperature", 2800, 6500, 4600}};
        // A missing slider ends its own row only: every slider is reported.
        const auto checkSlider = [&](const auto& row) {
            auto* slider = dialog.findChild<QSlider*>(row.name);
            ASSERT_NE(slider, nullptr) << row.name;
            EXPECT_EQ(slider->minimum(), row.minimum) << row.name;
            EXPECT_EQ(slider->maximum(), row.maximum) << row.name;
            EXPECT_EQ(slider->value(), row.value) << row.name;
        };
        for (const auto& row : sliders) checkSlider(row);
        // The search covers nested widgets as well. The count catches a slider for a control that
        // should have had another kind of widget, or none.
        EXPECT_EQ(dialog.findChildren<QSlider*>().size(), 5) << "brightness and these four, no more";
        auto* whiteBalance = dialog.findChild<QCheckBox*>("White Balance, Automatic");
        ASSERT_NE(whiteBalance, nullptr);
        EXPECT_TRUE(whiteBalance->isChecked());
        auto* powerLine = dialog.findChild<QComboBox*>("Power Line Frequency");
        ASSERT_NE(powerLine, nullptr);
        EXPECT_EQ(Items(powerLine), QStringList({"Disabled", "50 Hz", "60 Hz"}));
        auto* brightness = dialog.findChild<QSlider*>("Brightness");
        ASSERT_NE(brightness, nullptr);
        EXPECT_EQ(brightness->maximum(), 255);
        EXPECT_EQ(brightness->value(), 128);
        brightness->setValue(200);
        // Queries a frame from inside the dialog's event loop, so the capture must go on
        // delivering while the call that opened the dialog hasn't returned.
        EXPECT_NEAR(FrameBrightness(), 200, 10) << "live, while the dialog is open";
        dialog.accept();
    }), 0);
    EXPECT_NEAR(FrameBrightness(), 200, 10);
    // The next dialog shows the value the device now has; Cancel puts it back.
    EXPECT_NE(Dialog(CV_CAP_PROP_DIALOG_SOURCE, [this](QDialog& dialog) {
        auto* brightness = dialog.findChild<QSlider*>("Brightness");
        EXPECT_EQ(brightness->value(), 200);
        brightness->setValue(40);
        EXPECT_NEAR(FrameBrightness(), 40, 10);
        // The temperature counts only once the white balance is not automatic.
        auto* temperature = dialog.findChild<QSlider*>("White Balance Temperature");
        // Whether a control is enabled depends on another one: the slider is off while white
        // balance is automatic and must come on as soon as the box is cleared, in the same open
        // dialog.
        EXPECT_FALSE(temperature->isEnabled());
        dialog.findChild<QCheckBox*>("White Balance, Automatic")->setChecked(false);
        EXPECT_TRUE(temperature->isEnabled());
        temperature->setValue(3000);
        dialog.reject();
    }), 0);
    // Cancel returns to 200, the value when this dialog opened, and not to the 128 the camera
    // started with.
    EXPECT_NEAR(FrameBrightness(), 200, 10);
    EXPECT_NE(Dialog(CV_CAP_PROP_DIALOG_SOURCE, [](QDialog& dialog) {
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("White Balance, Automatic")->isChecked());
        auto* temperature = dialog.findChild<QSlider*>("White Balance Temperature");
        EXPECT_FALSE(temperature->isEnabled());
        // The temperature went from 4600 to 3000 before the Cancel. Finding 4600 here, with the
        // slider disabled again, shows that both the value and the automatic setting came back.
        EXPECT_EQ(temperature->value(), 4600) << "Cancel put it back";
        dialog.findChild<QSlider*>("Brightness")->setValue(128);
        dialog.accept();
    }), 0);
    EXPECT_NEAR(FrameBrightness(), 128, 10);
}

TEST_F(EmulatedCameraDialogs, FormatDialogOffersTheDevicesFormatsAndTheStreamFollows) {
    EXPECT_NE(Dialog(CV_CAP_PROP_DIALOG_FORMAT, [](QDialog& dialog) {
        auto* format = dialog.findChild<QComboBox*>("pixelFormat");
        auto* size = dialog.findChild<QComboBox*>("frameSize");
        ASSERT_TRUE(format && size);
        // The order is the device's own, with YUYV first here, whereas the fake camera lists
        // Motion-JPEG first; the dialog must not sort the formats.
        EXPECT_EQ(Items(format), QStringList({"YUYV 4:2:2 (YUYV)", "Motion-JPEG (MJPG)"}));
        EXPECT_EQ(size->currentText(), "640 x 480");
        format->setCurrentIndex(1);
        EXPECT_EQ(Items(size), QStringList({"640 x 480", "320 x 240", "160 x 120", "1280 x 720"}));
        size->setCurrentIndex(1);
        dialog.accept();
    }), 0);
    EXPECT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_FOURCC), double(CV_FOURCC('M', 'J', 'P', 'G')));
    IplImage* frame = cvQueryFrame(capture_);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 320);
    EXPECT_EQ(frame->height, 240);
    const v4l2_device::PatternReading reading = ReadFrame(frame);
    EXPECT_TRUE(reading.upright);
    // Number 0 means the first frame handed out after the dialog belongs to the restarted stream;
    // a frame kept from the old one would fail the size checks above.
    EXPECT_EQ(reading.frameNumber, 0) << "the stream started again at the new format";

    EXPECT_NE(Dialog(CV_CAP_PROP_DIALOG_FORMAT, [](QDialog& dialog) {
        dialog.findChild<QComboBox*>("pixelFormat")->setCurrentIndex(0);
        dialog.reject();
    }), 0);
    // The width is still 320 from the first dialog, so Cancel keeps the format chosen last rather
    // than the one the camera opened with.
    EXPECT_EQ(cvQueryFrame(capture_)->width, 320) << "Cancel changes nothing";
}

TEST_F(EmulatedCameraDialogs, CompressionAndDisplayDialogsSayAWebcamHasNothingThere) {
    const struct {
        int propertyId;
        const char* statement;
    } rows[] = {{CV_CAP_PROP_DIALOG_COMPRESSION, "This device offers no compression settings."},
                {CV_CAP_PROP_DIALOG_DISPLAY, "This capture offers no display settings."}};
    for (const auto& row : rows) {
        QString statement;
        EXPECT_NE(Dialog(row.propertyId, [&](QDialog& dialog) {
            statement = Statement(dialog);
            dialog.accept();
        }), 0);
        EXPECT_EQ(statement, row.statement);
        // Checked after each dialog, so a stream that stopped while one was open is reported in
        // the row that caused it.
        EXPECT_NE(cvQueryFrame(capture_), nullptr) << "frames go on after the dialog";
    }
}

}  // namespace
}  // namespace vislib::test
