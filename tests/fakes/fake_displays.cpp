#include "fake_displays.h"

#include <algorithm>

namespace wv {

FakeDisplays::Device& FakeDisplays::AddDisplay(int32_t x, int32_t y, uint32_t width,
                                               uint32_t height) {
    Device device;
    device.name = "\\\\.\\DISPLAY" + std::to_string(devices.size() + 1);
    device.stateFlags = kDisplayAttachedToDesktop | (devices.empty() ? kDisplayPrimary : 0);
    device.current = DisplayMode{x, y, width, height};
    device.registry = device.current;
    devices.push_back(device);
    return devices.back();
}

void FakeDisplays::FitVirtualScreen() {
    bool any = false;
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    for (const Device& device : devices) {
        if ((device.stateFlags & kDisplayAttachedToDesktop) == 0 || !device.current) {
            continue;
        }
        const DisplayMode& m = *device.current;
        const int64_t r = int64_t{m.x} + m.width, b = int64_t{m.y} + m.height;
        left = any ? std::min<int64_t>(left, m.x) : m.x;
        top = any ? std::min<int64_t>(top, m.y) : m.y;
        right = any ? std::max(right, r) : r;
        bottom = any ? std::max(bottom, b) : b;
        any = true;
    }
    screen = VirtualScreen{static_cast<int32_t>(left), static_cast<int32_t>(top),
                           static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
}

VirtualScreen FakeDisplays::GetVirtualScreen() {
    ++virtualScreenReads;
    return screen;
}

bool FakeDisplays::EnumDevice(uint32_t index, DisplayDevice& device) {
    if (index >= devices.size()) {
        return false;
    }
    device.name = devices[index].name;
    device.stateFlags = devices[index].stateFlags;
    device.monitorId = devices[index].monitorId;
    return true;
}

bool FakeDisplays::EnumSettings(const std::string& deviceName, int32_t modeNumber,
                                DisplayMode& mode) {
    settingsCalls.emplace_back(deviceName, modeNumber);
    for (const Device& device : devices) {
        if (device.name != deviceName) {
            continue;
        }
        const std::optional<DisplayMode>& found =
            modeNumber == kEnumCurrentSettings    ? device.current
            : modeNumber == kEnumRegistrySettings ? device.registry
                                                  : std::nullopt;
        if (found) {
            mode = *found;
            return true;
        }
        if (device.leftOnFailure) {
            mode = *device.leftOnFailure;
        }
        return false;
    }
    return false;
}

} // namespace wv
