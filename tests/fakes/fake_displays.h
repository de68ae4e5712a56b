#pragma once
// Made-up display layouts: devices in enumeration order with their names and
// state flags, the mode each reports for the current and the registry
// settings (or a failing read), the virtual screen, and the screen's depth
// and palette.
#include "platform.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wv {

class FakeDisplays : public Displays {
public:
    struct Device {
        std::string name;
        uint32_t stateFlags = kDisplayAttachedToDesktop;
        // The mode each read reports; a read without one fails.
        std::optional<DisplayMode> current;
        std::optional<DisplayMode> registry;
        // What a failing read leaves in the record; without it the record
        // stays as it came.
        std::optional<DisplayMode> leftOnFailure;
        // The monitor's device interface name; "" for none.
        std::string monitorId;
    };

    VirtualScreen screen;
    std::vector<Device> devices;
    int bitsPerPixel = 32;
    std::vector<uint32_t> palette; // 0x00RRGGBB

    // Every EnumSettings call, in order: device name and mode number.
    std::vector<std::pair<std::string, int32_t>> settingsCalls;
    int virtualScreenReads = 0;

    // Appends an attached display named "\\.\DISPLAY<n>" (n counting from 1)
    // whose current and registry settings are the rectangle given; the first
    // one added is the primary display. Returns it for further changes.
    Device& AddDisplay(int32_t x, int32_t y, uint32_t width, uint32_t height);
    // Sets the virtual screen to the bounding rectangle of the current
    // settings of the devices attached to the desktop.
    void FitVirtualScreen();

    // Where PointerPosition says the pointer is; none: it cannot be had.
    std::optional<std::pair<int32_t, int32_t>> pointer;

    VirtualScreen GetVirtualScreen() override;
    bool PointerPosition(int32_t& x, int32_t& y) override {
        if (!pointer)
            return false;
        x = pointer->first;
        y = pointer->second;
        return true;
    }
    bool EnumDevice(uint32_t index, DisplayDevice& device) override;
    bool EnumSettings(const std::string& deviceName, int32_t modeNumber,
                      DisplayMode& mode) override;
    int BitsPerPixel() override { return bitsPerPixel; }
    std::vector<uint32_t> Palette() override { return palette; }
};

} // namespace wv
