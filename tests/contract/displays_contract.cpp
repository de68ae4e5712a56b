#include "displays_contract.h"

#include "display_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace wv {
namespace {

constexpr uint32_t kAttached = 0x1; // DISPLAY_DEVICE_ATTACHED_TO_DESKTOP
constexpr uint32_t kPrimary = 0x4;  // DISPLAY_DEVICE_PRIMARY_DEVICE
// Enumeration stops here at the latest, should an implementation never end.
constexpr uint32_t kIndexLimit = 64;

std::vector<DisplayDevice> AllDevices(Displays& displays) {
    std::vector<DisplayDevice> devices;
    DisplayDevice device;
    for (uint32_t index = 0; index < kIndexLimit && displays.EnumDevice(index, device); ++index) {
        devices.push_back(device);
    }
    return devices;
}

class DisplaysContract : public ::testing::Test {
protected:
    std::unique_ptr<Displays> displays = MakeContractDisplays();
};

TEST_F(DisplaysContract, FirstDeviceHasFlagsAndName) {
    DisplayDevice device;
    ASSERT_TRUE(displays->EnumDevice(0, device));
    EXPECT_NE(device.stateFlags, 0u);
    EXPECT_FALSE(device.name.empty());
    EXPECT_EQ(device.name.find('\0'), std::string::npos);
}

// The identity a display's own settings are kept under: the same at every enumeration, and
// another for every display of the desktop.
TEST_F(DisplaysContract, EachDisplayIsKnownAgainByItsIdentity) {
    const std::vector<DisplayDevice> first = AllDevices(*displays);
    const std::vector<DisplayDevice> again = AllDevices(*displays);
    ASSERT_EQ(first.size(), again.size());
    std::set<std::string> identities;
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].name);
        EXPECT_EQ(DisplayIdentity(first[i]), DisplayIdentity(again[i]));
        EXPECT_EQ(first[i].monitorId.find('\0'), std::string::npos);
        if ((first[i].stateFlags & kAttached) != 0) {
            EXPECT_FALSE(DisplayIdentity(first[i]).empty());
            EXPECT_TRUE(identities.insert(DisplayIdentity(first[i])).second);
        }
    }
}

TEST_F(DisplaysContract, IndexPastTheEndFails) {
    const std::vector<DisplayDevice> devices = AllDevices(*displays);
    ASSERT_LT(devices.size(), kIndexLimit);
    DisplayDevice device;
    EXPECT_FALSE(displays->EnumDevice(static_cast<uint32_t>(devices.size()), device));
    EXPECT_FALSE(displays->EnumDevice(static_cast<uint32_t>(devices.size()) + 1, device));
    EXPECT_FALSE(displays->EnumDevice(1000, device));
}

TEST_F(DisplaysContract, AttachedDisplaysLieInsideTheVirtualScreen) {
    const VirtualScreen screen = displays->GetVirtualScreen();
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
    int attached = 0;
    bool primaryAtOrigin = false;
    for (const DisplayDevice& device : AllDevices(*displays)) {
        if ((device.stateFlags & kAttached) == 0) {
            continue;
        }
        ++attached;
        DisplayMode mode;
        ASSERT_TRUE(displays->EnumSettings(device.name, kEnumCurrentSettings, mode)) << device.name;
        EXPECT_GT(mode.width, 0u) << device.name;
        EXPECT_GT(mode.height, 0u) << device.name;
        EXPECT_GE(mode.x, screen.x) << device.name;
        EXPECT_GE(mode.y, screen.y) << device.name;
        EXPECT_LE(int64_t{mode.x} + mode.width, int64_t{screen.x} + screen.width) << device.name;
        EXPECT_LE(int64_t{mode.y} + mode.height, int64_t{screen.y} + screen.height) << device.name;
        if ((device.stateFlags & kPrimary) != 0) {
            primaryAtOrigin = mode.x == 0 && mode.y == 0;
        }
    }
    EXPECT_GE(attached, 1);
    // Desktop coordinates are those of the primary display.
    EXPECT_TRUE(primaryAtOrigin);
}

TEST_F(DisplaysContract, RegistrySettingsOfAnAttachedDisplayHaveASize) {
    for (const DisplayDevice& device : AllDevices(*displays)) {
        if ((device.stateFlags & kAttached) == 0) {
            continue;
        }
        DisplayMode mode;
        ASSERT_TRUE(displays->EnumSettings(device.name, kEnumRegistrySettings, mode))
            << device.name;
        EXPECT_GT(mode.width, 0u) << device.name;
        EXPECT_GT(mode.height, 0u) << device.name;
    }
}

TEST_F(DisplaysContract, UnknownDeviceNameFails) {
    // (An empty name is no bad name: Windows reads it as the primary display.)
    for (const char* name : {"\\\\.\\NOSUCHDISPLAY9", "DISPLAY99", "\\\\.\\DISPLAY1x"}) {
        DisplayMode mode;
        EXPECT_FALSE(displays->EnumSettings(name, kEnumCurrentSettings, mode)) << name;
        EXPECT_FALSE(displays->EnumSettings(name, kEnumRegistrySettings, mode)) << name;
    }
}

TEST_F(DisplaysContract, DepthAndPaletteAgree) {
    const int bits = displays->BitsPerPixel();
    EXPECT_TRUE(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)
        << bits;
    if (bits <= 8) {
        EXPECT_EQ(displays->Palette().size(), size_t{1} << bits);
    }
}

} // namespace
} // namespace wv
