#pragma once
// The real system behind the main window and the tray controller: DirectDraw, the guards of a
// timed change, the shell's notification area, the clocks.
#include "direct_draw.h"
#include "main_wnd.h"
#include "tray_platform.h"

namespace wv {

constexpr const char* kNoDirectXMessage = "This program requires DirectX 3 or higher.";

// True when the shell reports that the user should not be disturbed by a wallpaper change:
// busy (a full-screen application), running a full-screen Direct3D program, or presenting.
// False when the shell cannot tell (SHQueryUserNotificationState is missing before Vista).
bool UserIsBusy();

// DirectDraw is held only while it is asked: about 11 MB of the process under Wine, needed
// once before each timed change. A fresh object also cannot carry a stale display mode.
class SystemMainWndServices : public MainWndServices, public ChangeGuards, public Clock {
public:
    // Creates DirectDraw and releases it again, its library unloaded.
    bool StartDirectDraw() override;
    // The message box (caption "Wallvane", error icon), then exit(1).
    void ReportNoDirectX() override;
    // A DirectDraw created for the question has the cooperative level DD_OK; false when it
    // cannot be created. Released, its library unloaded, before returning.
    bool DisplayReady() override;
    // GetSystemMetrics(SM_REMOTESESSION).
    bool RemoteSession() override;
    bool UserBusy() override { return UserIsBusy(); }
    // GetSystemPowerStatus: off the mains, or battery saver on; false when it cannot tell.
    bool OnBattery() override;
    bool NotifyIcon(DWORD message, NOTIFYICONDATAA& data) override;
    uint32_t Now() override;
    // QueryUnbiasedInterruptTime: it stands still while the computer sleeps or hibernates.
    int64_t Milliseconds() override;
};

} // namespace wv
