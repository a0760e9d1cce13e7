// The camera's settings dialogs, the library's own over the device edge.
#pragma once

namespace vislib {

class CameraDevice;

enum class CameraDialog {
    kFormat,       // pixel format and frame size; applying one reopens the stream
    kSource,       // the device's picture controls, changed live
    kCompression,  // the device's compression controls, changed live
    kDisplay,      // the capture's preview settings: it has none, and says so
};

// Shows the dialog modally and returns 1 once the user has closed it, by OK
// or Cancel. Cancel puts back what was changed live.
int RunCameraDialog(CameraDialog dialog, CameraDevice& device);

}  // namespace vislib
