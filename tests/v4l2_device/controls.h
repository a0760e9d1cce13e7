// The emulated camera's picture controls, as a webcam offers them in the
// user class: brightness, contrast, saturation, gain, automatic white
// balance, the power line frequency menu and the white balance temperature
// (inactive while the automatic white balance is on). Values are the
// camera's own and last as long as the process (a second open sees the first
// one's changes).
#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <map>

namespace v4l2_device {

class Controls {
public:
    Controls();

    int Value(uint32_t id) const;

    // The control ioctls; each returns 0 or an errno value.
    int QueryControl(v4l2_queryctrl& query) const;
    int QueryExtendedControl(v4l2_query_ext_ctrl& query) const;
    int QueryMenu(v4l2_querymenu& item) const;
    int Get(v4l2_control& control) const;
    int Set(const v4l2_control& control);
    int GetExtended(v4l2_ext_controls& list) const;
    int SetExtended(v4l2_ext_controls& list, bool apply);  // apply false: only try

private:
    uint32_t Flags(uint32_t id) const;

    std::map<uint32_t, int32_t> values_;
};

}  // namespace v4l2_device
