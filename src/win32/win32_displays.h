#pragma once
#include "platform.h"

namespace wv {

// The system's displays: the virtual-screen metrics, EnumDisplayDevicesA and
// EnumDisplaySettingsA, and the screen's depth and palette.
class Win32Displays : public Displays {
public:
    // GetSystemMetrics for SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN,
    // SM_CXVIRTUALSCREEN and SM_CYVIRTUALSCREEN, in that order.
    VirtualScreen GetVirtualScreen() override;
    // EnumDisplayDevicesA(nullptr, index, record with cb set, 0).
    bool EnumDevice(uint32_t index, DisplayDevice& device) override;
    // EnumDisplaySettingsA on a record of dmSize sizeof(DEVMODEA) and
    // dmDriverExtra 0 that starts with the fields of mode, which are copied
    // back whatever the call returns.
    bool EnumSettings(const std::string& deviceName, int32_t modeNumber,
                      DisplayMode& mode) override;
    // GetCursorPos.
    bool PointerPosition(int32_t& x, int32_t& y) override;
    // GetDeviceCaps(BITSPIXEL) × GetDeviceCaps(PLANES) on the screen.
    int BitsPerPixel() override;
    // GetSystemPaletteEntries on the screen, 2^bits entries; entries the
    // system does not give are black. Empty above 8 bits.
    std::vector<uint32_t> Palette() override;
};

} // namespace wv
