#include "win32_displays.h"

#include "handles.h"
#include "win32_util.h"

#include <windows.h>

#include <cstring>

namespace wv {

DisplayCalls DisplayCalls::System() {
    return {GetSystemMetrics, EnumDisplayDevicesA, EnumDisplaySettingsA,
            DynSetThreadDpiAwarenessContext()};
}

VirtualScreen Win32Displays::GetVirtualScreen() {
    const PerMonitorDpiScope physical(calls_.setThreadDpiAwarenessContext);
    VirtualScreen screen;
    screen.x = calls_.getSystemMetrics(SM_XVIRTUALSCREEN);
    screen.y = calls_.getSystemMetrics(SM_YVIRTUALSCREEN);
    screen.width = calls_.getSystemMetrics(SM_CXVIRTUALSCREEN);
    screen.height = calls_.getSystemMetrics(SM_CYVIRTUALSCREEN);
    return screen;
}

bool Win32Displays::EnumDevice(uint32_t index, DisplayDevice& device) {
    DISPLAY_DEVICEA record;
    std::memset(&record, 0, sizeof record);
    record.cb = sizeof record;
    if (!calls_.enumDisplayDevices(nullptr, index, &record, 0)) {
        return false;
    }
    // The name is zero-terminated within its field, or fills it.
    const char* name = record.DeviceName;
    device.name.assign(name, strnlen(name, sizeof record.DeviceName));
    device.stateFlags = record.StateFlags;
    // The adapter's first monitor, by the name that stays the same on whichever adapter or
    // port it comes back.
    DISPLAY_DEVICEA monitor;
    std::memset(&monitor, 0, sizeof monitor);
    monitor.cb = sizeof monitor;
    device.monitorId.clear();
    if (calls_.enumDisplayDevices(device.name.c_str(), 0, &monitor,
                                  EDD_GET_DEVICE_INTERFACE_NAME)) {
        device.monitorId.assign(monitor.DeviceID,
                                strnlen(monitor.DeviceID, sizeof monitor.DeviceID));
    }
    return true;
}

bool Win32Displays::EnumSettings(const std::string& deviceName, int32_t modeNumber,
                                 DisplayMode& mode) {
    DEVMODEA record;
    std::memset(&record, 0, sizeof record);
    record.dmSize = sizeof record;
    record.dmDriverExtra = 0;
    record.dmPosition.x = mode.x;
    record.dmPosition.y = mode.y;
    record.dmPelsWidth = mode.width;
    record.dmPelsHeight = mode.height;
    const PerMonitorDpiScope physical(calls_.setThreadDpiAwarenessContext);
    const BOOL found =
        calls_.enumDisplaySettings(deviceName.c_str(), static_cast<DWORD>(modeNumber), &record);
    mode.x = record.dmPosition.x;
    mode.y = record.dmPosition.y;
    mode.width = record.dmPelsWidth;
    mode.height = record.dmPelsHeight;
    return found != FALSE;
}

bool Win32Displays::PointerPosition(int32_t& x, int32_t& y) {
    // In the displays' physical pixels, as their places are.
    const PerMonitorDpiScope physical(calls_.setThreadDpiAwarenessContext);
    POINT point = {};
    if (!GetCursorPos(&point))
        return false;
    x = point.x;
    y = point.y;
    return true;
}

int Win32Displays::BitsPerPixel() { return DeviceBits(WindowDc().Get()); }

std::vector<uint32_t> Win32Displays::Palette() {
    WindowDc screen;
    const int bits = DeviceBits(screen.Get());
    if (bits <= 0 || bits > 8) {
        return {};
    }
    const UINT count = 1u << bits;
    std::vector<PALETTEENTRY> entries(count);
    const UINT got = GetSystemPaletteEntries(screen.Get(), 0, count, entries.data());
    std::vector<uint32_t> palette(count, 0);
    for (UINT i = 0; i < got && i < count; ++i) {
        palette[i] = uint32_t{entries[i].peRed} << 16 | uint32_t{entries[i].peGreen} << 8 |
                     entries[i].peBlue;
    }
    return palette;
}

} // namespace wv
