// The displays' geometry on displays of mixed scaling. Wine gives every display one DPI, so the
// system is a fake here that reports as Windows does: to a system-aware thread a display whose
// DPI is not the system's is reported scaled by system DPI / display DPI; to a per-monitor
// aware thread every display is reported in physical pixels.
#include "dpi_awareness.h"
#include "win32_displays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace wv {
namespace {

struct Monitor {
    std::string name;
    DWORD flags;
    LONG x, y;           // physical pixels
    DWORD width, height; // physical pixels
    UINT dpi;
};

// A computer whose displays the fake functions below report; one at a time.
struct FakeSystem {
    std::vector<Monitor> monitors;
    UINT systemDpi = 96;
    // The contexts SetThreadDpiAwarenessContext takes; any other makes it fail.
    std::vector<DPI_AWARENESS_CONTEXT> known;
    DPI_AWARENESS_CONTEXT thread = DPI_AWARENESS_CONTEXT_SYSTEM_AWARE;

    bool Physical() const {
        return thread == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE ||
               thread == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2;
    }
    // The size the calling thread is told of a length on monitor m.
    DWORD Reported(DWORD length, const Monitor& m) const {
        return Physical() ? length : (length * systemDpi + m.dpi / 2) / m.dpi;
    }
};

FakeSystem* g_system = nullptr;

const Monitor* FindMonitor(LPCSTR name) {
    for (const Monitor& m : g_system->monitors) {
        if (name != nullptr && m.name == name)
            return &m;
    }
    return nullptr;
}

int WINAPI FakeGetSystemMetrics(int index) {
    LONG left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (const Monitor& m : g_system->monitors) {
        const LONG r = m.x + static_cast<LONG>(g_system->Reported(m.width, m));
        const LONG b = m.y + static_cast<LONG>(g_system->Reported(m.height, m));
        left = first ? m.x : std::min(left, m.x);
        top = first ? m.y : std::min(top, m.y);
        right = first ? r : std::max(right, r);
        bottom = first ? b : std::max(bottom, b);
        first = false;
    }
    switch (index) {
    case SM_XVIRTUALSCREEN:
        return left;
    case SM_YVIRTUALSCREEN:
        return top;
    case SM_CXVIRTUALSCREEN:
        return right - left;
    case SM_CYVIRTUALSCREEN:
        return bottom - top;
    default:
        return 0;
    }
}

BOOL WINAPI FakeEnumDisplayDevices(LPCSTR device, DWORD index, PDISPLAY_DEVICEA record, DWORD) {
    if (device != nullptr || index >= g_system->monitors.size() || record->cb != sizeof *record)
        return FALSE;
    const Monitor& m = g_system->monitors[index];
    std::strncpy(record->DeviceName, m.name.c_str(), sizeof record->DeviceName);
    record->StateFlags = m.flags;
    return TRUE;
}

BOOL WINAPI FakeEnumDisplaySettings(LPCSTR device, DWORD mode, DEVMODEA* record) {
    const Monitor* m = FindMonitor(device);
    if (m == nullptr || (mode != ENUM_CURRENT_SETTINGS && mode != ENUM_REGISTRY_SETTINGS))
        return FALSE;
    record->dmPosition.x = m->x;
    record->dmPosition.y = m->y;
    record->dmPelsWidth = g_system->Reported(m->width, *m);
    record->dmPelsHeight = g_system->Reported(m->height, *m);
    return TRUE;
}

DPI_AWARENESS_CONTEXT WINAPI FakeSetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT context) {
    const std::vector<DPI_AWARENESS_CONTEXT>& known = g_system->known;
    if (std::find(known.begin(), known.end(), context) == known.end())
        return nullptr;
    const DPI_AWARENESS_CONTEXT previous = g_system->thread;
    g_system->thread = context;
    return previous;
}

constexpr DWORD kAttachedPrimary =
    DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;

// A laptop panel of 2560 x 1600 at 150 % (the primary display, whose DPI the system DPI is)
// with an external display of 1920 x 1080 at 100 % to its right.
FakeSystem MixedScaling() {
    FakeSystem system;
    system.systemDpi = 144;
    system.monitors = {
        {"\\\\.\\DISPLAY1", kAttachedPrimary, 0, 0, 2560, 1600, 144},
        {"\\\\.\\DISPLAY2", DISPLAY_DEVICE_ATTACHED_TO_DESKTOP, 2560, 0, 1920, 1080, 96}};
    return system;
}

struct Expected {
    VirtualScreen screen;
    std::vector<DisplayMode> modes;
};

const Expected kPhysical{{0, 0, 4480, 1600}, {{0, 0, 2560, 1600}, {2560, 0, 1920, 1080}}};

TEST(MixedScalingDisplays, TheGeometryIsInPhysicalPixelsWhereWindowsCanSayIt) {
    const struct {
        const char* name;
        std::vector<DPI_AWARENESS_CONTEXT> known;
        bool withFunction;
        Expected expected;
    } cases[] = {
        {"Windows 10 1703 and later",
         {DPI_AWARENESS_CONTEXT_SYSTEM_AWARE, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE,
          DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2},
         true,
         kPhysical},
        {"Windows 10 1607, before per-monitor version 2",
         {DPI_AWARENESS_CONTEXT_SYSTEM_AWARE, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE},
         true,
         kPhysical},
        // Without the function a system-aware process can only take what it is told.
        {"before Windows 10 1607",
         {},
         false,
         {{0, 0, 5440, 1620}, {{0, 0, 2560, 1600}, {2560, 0, 2880, 1620}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem system = MixedScaling();
        system.known = c.known;
        g_system = &system;
        Win32Displays displays({FakeGetSystemMetrics, FakeEnumDisplayDevices,
                                FakeEnumDisplaySettings,
                                c.withFunction ? FakeSetThreadDpiAwarenessContext : nullptr});

        const VirtualScreen screen = displays.GetVirtualScreen();
        EXPECT_EQ(screen.x, c.expected.screen.x);
        EXPECT_EQ(screen.y, c.expected.screen.y);
        EXPECT_EQ(screen.width, c.expected.screen.width);
        EXPECT_EQ(screen.height, c.expected.screen.height);
        for (size_t i = 0; i < c.expected.modes.size(); ++i) {
            DisplayDevice device;
            ASSERT_TRUE(displays.EnumDevice(static_cast<uint32_t>(i), device));
            EXPECT_EQ(device.name, system.monitors[i].name);
            for (const int32_t number : {kEnumCurrentSettings, kEnumRegistrySettings}) {
                DisplayMode mode;
                ASSERT_TRUE(displays.EnumSettings(device.name, number, mode));
                const DisplayMode& want = c.expected.modes[i];
                EXPECT_EQ(mode.x, want.x) << device.name << " " << number;
                EXPECT_EQ(mode.y, want.y) << device.name << " " << number;
                EXPECT_EQ(mode.width, want.width) << device.name << " " << number;
                EXPECT_EQ(mode.height, want.height) << device.name << " " << number;
            }
        }
        // The thread is system aware again for what it does next, its windows above all.
        EXPECT_EQ(system.thread, DPI_AWARENESS_CONTEXT_SYSTEM_AWARE);
        g_system = nullptr;
    }
}

// On the system itself the thread's awareness is the same after every query as before it.
TEST(MixedScalingDisplays, TheThreadKeepsItsAwareness) {
    const DpiAwareness awareness;
    if (!awareness.Available())
        GTEST_SKIP() << "no thread DPI awareness on this system";

    // System aware, as the program's threads are: the queries have something to change.
    const SystemAwareThread systemAware;
    const DPI_AWARENESS before = awareness.Thread();
    ASSERT_EQ(before, DPI_AWARENESS_SYSTEM_AWARE);
    Win32Displays displays;
    const VirtualScreen screen = displays.GetVirtualScreen();
    EXPECT_GT(screen.width, 0);
    EXPECT_EQ(awareness.Thread(), before);
    DisplayDevice device;
    ASSERT_TRUE(displays.EnumDevice(0, device));
    DisplayMode mode;
    EXPECT_TRUE(displays.EnumSettings(device.name, kEnumCurrentSettings, mode));
    EXPECT_EQ(awareness.Thread(), before);
}

} // namespace
} // namespace wv
