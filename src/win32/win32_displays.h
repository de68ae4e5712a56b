#pragma once
#include "platform.h"
#include "system_functions.h"

#include <windows.h>

namespace wv {

// The system functions Win32Displays asks for the displays' geometry.
struct DisplayCalls {
    int(WINAPI* getSystemMetrics)(int);
    BOOL(WINAPI* enumDisplayDevices)(LPCSTR, DWORD, PDISPLAY_DEVICEA, DWORD);
    BOOL(WINAPI* enumDisplaySettings)(LPCSTR, DWORD, DEVMODEA*);
    // Null where Windows lacks it.
    SetThreadDpiAwarenessContextFn setThreadDpiAwarenessContext;

    // The system's own.
    static DisplayCalls System();
};

// The system's displays: the virtual-screen metrics, EnumDisplayDevicesA and
// EnumDisplaySettingsA, and the screen's depth and palette.
//
// The geometry is asked for with the thread per-monitor DPI aware for the call
// (PerMonitorDpiScope), so that it is in physical pixels, as the desktop draws
// its wallpaper, also where displays of different scaling would give a
// system-aware thread sizes scaled to the system DPI.
class Win32Displays : public Displays {
public:
    Win32Displays() : Win32Displays(DisplayCalls::System()) {}
    explicit Win32Displays(const DisplayCalls& calls) : calls_(calls) {}

    // GetSystemMetrics for SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN,
    // SM_CXVIRTUALSCREEN and SM_CYVIRTUALSCREEN, in that order.
    VirtualScreen GetVirtualScreen() override;
    // EnumDisplayDevicesA(nullptr, index, record with cb set, 0); the monitor's identity from
    // EnumDisplayDevicesA(the adapter's name, 0, record, EDD_GET_DEVICE_INTERFACE_NAME).
    bool EnumDevice(uint32_t index, DisplayDevice& device) override;
    // EnumDisplaySettingsA on a record of dmSize sizeof(DEVMODEA) and
    // dmDriverExtra 0 that starts with the fields of mode, which are copied
    // back whatever the call returns.
    bool EnumSettings(const std::string& deviceName, int32_t modeNumber,
                      DisplayMode& mode) override;
    // GetCursorPos, per-monitor DPI aware as the geometry is.
    bool PointerPosition(int32_t& x, int32_t& y) override;
    // GetDeviceCaps(BITSPIXEL) × GetDeviceCaps(PLANES) on the screen.
    int BitsPerPixel() override;
    // GetSystemPaletteEntries on the screen, 2^bits entries; entries the
    // system does not give are black. Empty above 8 bits.
    std::vector<uint32_t> Palette() override;

private:
    DisplayCalls calls_;
};

} // namespace wv
