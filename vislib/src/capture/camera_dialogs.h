// The camera's settings dialogs, the library's own over the device edge.
#pragma once

#include <QDialog>
#include <QPointer>

namespace vislib {

class CameraDevice;

enum class CameraDialog {
    kFormat,       // pixel format and frame size; applying one reopens the stream
    kSource,       // the device's picture controls, changed live
    kCompression,  // the device's compression controls, changed live
    kDisplay,      // the capture's preview settings: it has none, and says so
};

// A running dialog's hold on its device. The capture may be released while
// its dialog is open (from any event the dialog's loop dispatches): Cut then
// closes the dialog and lets go of the device, so that nothing touches the
// device after the release.
class DialogLink {
public:
    explicit DialogLink(CameraDevice& device) : device_(&device) {}
    DialogLink(const DialogLink&) = delete;
    DialogLink& operator=(const DialogLink&) = delete;

    CameraDevice* Device() const { return device_; }  // null once cut
    void Attach(QDialog* dialog) { dialog_ = dialog; }
    void Cut();

private:
    CameraDevice* device_;
    QPointer<QDialog> dialog_;
};

// Shows the dialog modally and returns 1 once the user has closed it, by OK
// or Cancel. Cancel puts back what was changed live. A dialog closed by a
// cut link changes nothing more and returns 0.
int RunCameraDialog(CameraDialog dialog, DialogLink& link);

}  // namespace vislib
