// The device's controls through its own ioctls: enumerated with
// VIDIOC_QUERYCTRL, read and written with the extended-control calls (any
// number of open files may do this while one of them streams).
#pragma once

#include <cstdint>
#include <vector>

#include "capture/camera_device.h"
#include "capture/v4l2_file.h"

namespace vislib {

std::vector<CameraControl> ListV4l2Controls(const V4l2File& file);
bool SetV4l2Control(const V4l2File& file, uint32_t id, int value);

}  // namespace vislib
