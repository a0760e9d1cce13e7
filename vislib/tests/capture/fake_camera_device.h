// A camera at the device edge for tests: it lists the formats and controls
// it is given, records every change made through it, and delivers solid
// frames at its current format. Its state outlives it, so a test can look
// after the capture that owned it is gone.
#pragma once

#include <opencv2/core.hpp>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "capture/camera_device.h"

namespace vislib::test {

struct FakeCameraState {
    std::vector<PixelFormat> formats;
    StreamFormat current;
    std::vector<CameraControl> controls;
    bool deliversFrames = true;
    cv::Vec3b colour{10, 20, 200};  // BGR of every frame
    double framesPerSecond = 30;

    std::vector<StreamFormat> appliedFormats;
    std::vector<std::pair<uint32_t, int>> controlChanges;  // in order
    bool destroyed = false;

    int Value(uint32_t id) const {
        for (const CameraControl& control : controls)
            if (control.id == id) return control.value;
        return -1;
    }
};

class FakeCameraDevice final : public CameraDevice {
public:
    explicit FakeCameraDevice(std::shared_ptr<FakeCameraState> state) : state_(std::move(state)) {}
    ~FakeCameraDevice() override { state_->destroyed = true; }

    std::vector<PixelFormat> PixelFormats() override { return state_->formats; }
    StreamFormat CurrentFormat() override { return state_->current; }
    bool ApplyFormat(const StreamFormat& format) override {
        state_->appliedFormats.push_back(format);
        state_->current = format;
        return true;
    }
    double FramesPerSecond() override { return state_->framesPerSecond; }
    std::vector<CameraControl> Controls() override { return state_->controls; }
    bool SetControl(uint32_t id, int value) override {
        state_->controlChanges.emplace_back(id, value);
        for (CameraControl& control : state_->controls)
            if (control.id == id) control.value = value;
        return true;
    }
    bool Grab() override { return state_->deliversFrames; }
    bool Retrieve(cv::Mat& topDownBgr) override {
        const FrameSize size = state_->current.size;
        topDownBgr.create(size.height, size.width, CV_8UC3);
        topDownBgr.setTo(cv::Scalar(state_->colour));
        topDownBgr.row(0).setTo(cv::Scalar(255, 255, 255));  // marks the top row
        return true;
    }

private:
    std::shared_ptr<FakeCameraState> state_;
};

}  // namespace vislib::test
