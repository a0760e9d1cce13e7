// Controls of a V4L2 device (see v4l2_controls.h). 64-bit, string and
// compound controls are not offered: the dialogs have no widget for them.
#include "capture/v4l2_controls.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace vislib {
namespace {

// Kernel strings come in fixed arrays; strnlen stops at the array's end, so a text that fills it
// without a terminating zero is not read past.
std::string FixedString(const unsigned char* text, size_t capacity) {
    const auto* chars = reinterpret_cast<const char*>(text);
    return std::string(chars, strnlen(chars, capacity));
}

// The class sits in the id's upper bits: a JPEG quality id of 0x009d0903 gives class 0x009d0000,
// hence kCompression, while brightness, 0x00980900, falls to kSource.
ControlGroup GroupOf(uint32_t id) {
    const uint32_t controlClass = V4L2_CTRL_ID2CLASS(id);
    return controlClass == V4L2_CTRL_CLASS_JPEG || controlClass == V4L2_CTRL_CLASS_CODEC
               ? ControlGroup::kCompression
               : ControlGroup::kSource;
}

// On false `kind` is left unset, so callers must test the result before reading it.
bool KindOf(uint32_t type, ControlKind& kind) {
    switch (type) {
    case V4L2_CTRL_TYPE_INTEGER: kind = ControlKind::kInteger; return true;
    case V4L2_CTRL_TYPE_BOOLEAN: kind = ControlKind::kBoolean; return true;
    case V4L2_CTRL_TYPE_MENU:
    case V4L2_CTRL_TYPE_INTEGER_MENU: kind = ControlKind::kMenu; return true;
    case V4L2_CTRL_TYPE_BUTTON: kind = ControlKind::kButton; return true;
    default: return false;
    }
}

// A failed read gives 0, which may lie outside the control's own range.
int Value(const V4l2File& file, uint32_t id) {
    v4l2_ext_control control{};
    control.id = id;
    v4l2_ext_controls list{};
    list.which = V4L2_CTRL_WHICH_CUR_VAL;
    list.count = 1;
    list.controls = &control;
    return file.Query(VIDIOC_G_EXT_CTRLS, &list) ? control.value : 0;
}

// An item's position is its menu index less the minimum, so a refused index still takes a place:
// with range 1 to 3 and no item 2, the list is item 1, an empty string, item 3.
std::vector<std::string> MenuItems(const V4l2File& file, const v4l2_queryctrl& query) {
    std::vector<std::string> items;
    for (int index = query.minimum; index <= query.maximum; ++index) {
        v4l2_querymenu item{};
        item.id = query.id;
        item.index = uint32_t(index);
        if (!file.Query(VIDIOC_QUERYMENU, &item)) {
            items.emplace_back();  // a gap in the menu
        } else if (query.type == V4L2_CTRL_TYPE_INTEGER_MENU) {
            items.push_back(std::to_string(item.value));
        } else {
            items.push_back(FixedString(item.name, sizeof item.name));
        }
    }
    return items;
}

CameraControl Describe(const V4l2File& file, const v4l2_queryctrl& query, ControlKind kind) {
    CameraControl control;
    control.id = query.id;
    control.name = FixedString(query.name, sizeof query.name);
    control.kind = kind;
    control.group = GroupOf(query.id);
    control.minimum = query.minimum;
    control.maximum = query.maximum;
    // A reported step of 0 becomes 1, so users of the control can count on a positive step.
    control.step = std::max(1, query.step);
    control.defaultValue = query.default_value;
    control.readOnly = query.flags & (V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_GRABBED);
    control.inactive = query.flags & V4L2_CTRL_FLAG_INACTIVE;
    if (kind == ControlKind::kMenu) control.menuItems = MenuItems(file, query);
    // A button only triggers an action and has no value to read.
    if (kind != ControlKind::kButton) control.value = Value(file, query.id);
    return control;
}

}  // namespace

std::vector<CameraControl> ListV4l2Controls(const V4l2File& file) {
    std::vector<CameraControl> controls;
    v4l2_queryctrl query{};
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (file.Query(VIDIOC_QUERYCTRL, &query)) {
        ControlKind kind;
        if (!(query.flags & V4L2_CTRL_FLAG_DISABLED) && KindOf(query.type, kind))
            controls.push_back(Describe(file, query, kind));
        // The driver has replaced the id with that of the control it found, without the flag.
        // Setting the flag again asks for the next higher id; otherwise the same control would
        // come back and the loop would not end. Skipped controls pass here too.
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return controls;
}

// The driver may adjust the value it accepts; true does not mean that exactly `value` was set.
bool SetV4l2Control(const V4l2File& file, uint32_t id, int value) {
    v4l2_ext_control control{};
    control.id = id;
    control.value = value;
    v4l2_ext_controls list{};
    list.which = V4L2_CTRL_WHICH_CUR_VAL;
    list.count = 1;
    list.controls = &control;
    return file.Query(VIDIOC_S_EXT_CTRLS, &list);
}

}  // namespace vislib
