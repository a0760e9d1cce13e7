// Tests over the emulated webcam (tests/v4l2_device, preloaded by CTest for
// these tests): its control folder, unplugging, damaged frames, and reading
// its pattern back from the frames a capture hands out.
#pragma once

#include <opencv2/core.hpp>

#include <cstdlib>
#include <fstream>
#include <string>

#include "pattern.h"
#include "test_support.h"
#include "vislib.h"

namespace vislib::test {

// Points the emulated device at a fresh control folder and puts both
// cameras back in when it goes.
class EmulatedCameras {
public:
    EmulatedCameras() {
        setenv("V4L2_EMU_CONTROL", control_.path().c_str(), 1);
        unsetenv("V4L2_EMU_NODES");
    }
    ~EmulatedCameras() {
        unsetenv("V4L2_EMU_CONTROL");
        unsetenv("V4L2_EMU_NODES");
        unsetenv("V4L2_EMU_FIRST_FRAME_LATE_MS");
    }
    EmulatedCameras(const EmulatedCameras&) = delete;
    EmulatedCameras& operator=(const EmulatedCameras&) = delete;

    void Unplug(int camera) const { std::ofstream(control_.file("unplug" + std::to_string(camera))); }
    void Replug(int camera) const { std::filesystem::remove(control_.file("unplug" + std::to_string(camera))); }
    // The camera's odd-numbered frames, or all of them, come marked damaged.
    void DamageOddFrames(int camera) const { std::ofstream(control_.file("damaged" + std::to_string(camera))); }
    void DamageEveryFrame(int camera) const { std::ofstream(control_.file("broken" + std::to_string(camera))); }
    void Repair(int camera) const {
        std::filesystem::remove(control_.file("damaged" + std::to_string(camera)));
        std::filesystem::remove(control_.file("broken" + std::to_string(camera)));
    }
    // Each stream of a camera opened from now on sends its first frame this late.
    static void FirstFrameLate(int milliseconds) {
        setenv("V4L2_EMU_FIRST_FRAME_LATE_MS", std::to_string(milliseconds).c_str(), 1);
    }
    // Only these nodes are present ("1", "0,1", "" for none).
    static void Present(const char* nodes) { setenv("V4L2_EMU_NODES", nodes, 1); }

private:
    TempDir control_;
};

inline v4l2_device::PatternReading ReadTopDown(const cv::Mat& bgr) {
    return v4l2_device::ReadPattern(bgr.data, bgr.step, bgr.cols, bgr.rows);
}

// The pattern of a frame as a viewer shows it: a bottom-up frame turned upright.
inline v4l2_device::PatternReading ReadFrame(const IplImage* frame) {
    if (!frame) return {};
    const cv::Mat pixels = cv::cvarrToMat(frame);
    if (frame->origin != IPL_ORIGIN_BL) return ReadTopDown(pixels);
    cv::Mat upright;
    cv::flip(pixels, upright, 0);
    return ReadTopDown(upright);
}

}  // namespace vislib::test
