// The control ioctls over a fixed table. Out-of-range integers are clamped
// to the range and step (as the V4L2 documentation lets a driver do); a menu
// index the menu does not have is refused.
#include "controls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace v4l2_device {
namespace {

struct ControlSpec {
    uint32_t id;
    const char* name;
    v4l2_ctrl_type type;
    int32_t minimum, maximum, step, defaultValue;
    const char* const* menu;  // kMenu: the item names, minimum first
};

const char* const kPowerLineItems[] = {"Disabled", "50 Hz", "60 Hz"};

// In ascending id order, as enumeration hands them out.
const ControlSpec kControls[] = {
    {V4L2_CID_BRIGHTNESS, "Brightness", V4L2_CTRL_TYPE_INTEGER, 0, 255, 1, 128, nullptr},
    {V4L2_CID_CONTRAST, "Contrast", V4L2_CTRL_TYPE_INTEGER, 0, 100, 1, 50, nullptr},
    {V4L2_CID_SATURATION, "Saturation", V4L2_CTRL_TYPE_INTEGER, 0, 100, 1, 64, nullptr},
    {V4L2_CID_AUTO_WHITE_BALANCE, "White Balance, Automatic", V4L2_CTRL_TYPE_BOOLEAN, 0, 1, 1, 1, nullptr},
    {V4L2_CID_GAIN, "Gain", V4L2_CTRL_TYPE_INTEGER, 0, 255, 1, 0, nullptr},
    {V4L2_CID_POWER_LINE_FREQUENCY, "Power Line Frequency", V4L2_CTRL_TYPE_MENU, 0, 2, 1, 1, kPowerLineItems},
    {V4L2_CID_WHITE_BALANCE_TEMPERATURE, "White Balance Temperature", V4L2_CTRL_TYPE_INTEGER, 2800, 6500, 10, 4600,
     nullptr},
};

const ControlSpec* Find(uint32_t id) {
    for (const ControlSpec& spec : kControls)
        if (spec.id == id) return &spec;
    return nullptr;
}

// Exact id, or with the enumeration flag the first control after it.
const ControlSpec* Lookup(uint32_t id) {
    const uint32_t enumerate = V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND;
    if (!(id & enumerate)) return Find(id);
    const uint32_t after = id & ~enumerate;
    for (const ControlSpec& spec : kControls)
        if (spec.id > after) return &spec;
    return nullptr;
}

// The value the control takes for a wanted one, or false when it refuses it.
bool Adjust(const ControlSpec& spec, int32_t& value) {
    switch (spec.type) {
    case V4L2_CTRL_TYPE_BOOLEAN: value = value != 0; return true;
    case V4L2_CTRL_TYPE_MENU: return value >= spec.minimum && value <= spec.maximum;
    default: {
        const int64_t clamped = std::clamp<int64_t>(value, spec.minimum, spec.maximum);
        const int64_t steps = (clamped - spec.minimum + spec.step / 2) / spec.step;
        value = int32_t(std::min<int64_t>(spec.minimum + steps * spec.step, spec.maximum));
        return true;
    }
    }
}

bool OfThisClass(uint32_t which) {
    return which == V4L2_CTRL_WHICH_CUR_VAL || which == V4L2_CTRL_WHICH_DEF_VAL || which == V4L2_CTRL_CLASS_USER;
}

template <size_t N>
void CopyName(uint8_t (&field)[N], const char* name) {
    std::strncpy(reinterpret_cast<char*>(field), name, N - 1);
}
template <size_t N>
void CopyName(char (&field)[N], const char* name) {
    std::strncpy(field, name, N - 1);
}

// Both query structures describe a control the same way.
template <class Query>
int Describe(uint32_t id, Query& query) {
    const ControlSpec* spec = Lookup(id);
    if (!spec) return EINVAL;
    query = {};
    query.id = spec->id;
    query.type = spec->type;
    CopyName(query.name, spec->name);
    query.minimum = spec->minimum;
    query.maximum = spec->maximum;
    query.step = decltype(query.step)(spec->step);
    query.default_value = spec->defaultValue;
    return 0;
}

}  // namespace

Controls::Controls() {
    for (const ControlSpec& spec : kControls) values_[spec.id] = spec.defaultValue;
}

int Controls::Value(uint32_t id) const {
    const auto found = values_.find(id);
    return found == values_.end() ? 0 : found->second;
}

// The white balance temperature is not used while the automatic white
// balance is on: it may be set, but shows as inactive.
uint32_t Controls::Flags(uint32_t id) const {
    const bool automatic = Value(V4L2_CID_AUTO_WHITE_BALANCE) != 0;
    return id == V4L2_CID_WHITE_BALANCE_TEMPERATURE && automatic ? V4L2_CTRL_FLAG_INACTIVE : 0;
}

int Controls::QueryControl(v4l2_queryctrl& query) const {
    const int error = Describe(query.id, query);
    query.flags = Flags(query.id);
    return error;
}

int Controls::QueryExtendedControl(v4l2_query_ext_ctrl& query) const {
    const int error = Describe(query.id, query);
    query.flags = Flags(query.id);
    query.elem_size = sizeof(int32_t);
    query.elems = 1;
    return error;
}

int Controls::QueryMenu(v4l2_querymenu& item) const {
    const ControlSpec* spec = Find(item.id);
    if (!spec || spec->type != V4L2_CTRL_TYPE_MENU) return EINVAL;
    if (int64_t(item.index) < spec->minimum || int64_t(item.index) > spec->maximum) return EINVAL;
    const uint32_t id = item.id, index = item.index;
    item = {};
    item.id = id;
    item.index = index;
    std::strncpy(reinterpret_cast<char*>(item.name), spec->menu[index - uint32_t(spec->minimum)], sizeof item.name - 1);
    return 0;
}

int Controls::Get(v4l2_control& control) const {
    if (!Find(control.id)) return EINVAL;
    control.value = Value(control.id);
    return 0;
}

int Controls::Set(const v4l2_control& control) {
    const ControlSpec* spec = Find(control.id);
    int32_t value = control.value;
    if (!spec || !Adjust(*spec, value)) return EINVAL;
    values_[spec->id] = value;
    return 0;
}

int Controls::GetExtended(v4l2_ext_controls& list) const {
    if (!OfThisClass(list.which)) return EINVAL;
    for (uint32_t i = 0; i < list.count; ++i) {
        const ControlSpec* spec = Find(list.controls[i].id);
        if (!spec) {
            list.error_idx = i;
            return EINVAL;
        }
        list.controls[i].value = list.which == V4L2_CTRL_WHICH_DEF_VAL ? spec->defaultValue : Value(spec->id);
    }
    return 0;
}

// All or nothing: every control is checked before any changes. A refused
// set names no control (error_idx = count), a refused try the one at fault.
int Controls::SetExtended(v4l2_ext_controls& list, bool apply) {
    if (!OfThisClass(list.which) || list.which == V4L2_CTRL_WHICH_DEF_VAL) return EINVAL;
    for (uint32_t i = 0; i < list.count; ++i) {
        const ControlSpec* spec = Find(list.controls[i].id);
        int32_t value = list.controls[i].value;
        if (!spec || !Adjust(*spec, value)) {
            list.error_idx = apply ? list.count : i;
            return EINVAL;
        }
        list.controls[i].value = value;
    }
    if (apply)
        for (uint32_t i = 0; i < list.count; ++i) values_[list.controls[i].id] = list.controls[i].value;
    return 0;
}

}  // namespace v4l2_device
