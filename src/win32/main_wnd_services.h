#pragma once
// The real system behind the main window and the tray controller: DirectDraw, the guards of a
// timed change, the shell's notification area, the clock.
#include "direct_draw.h"
#include "main_wnd.h"
#include "tray_platform.h"

namespace wv {

constexpr const char* kNoDirectXMessage = "This program requires DirectX 3 or higher.";

// True when the shell reports that the user should not be disturbed by a wallpaper change:
// busy (a full-screen application), running a full-screen Direct3D program, or presenting.
// False when the shell cannot tell (SHQueryUserNotificationState is missing before Vista).
bool UserIsBusy();

// The first guard of a timed change: true when DirectDraw's cooperative level is DD_OK. An
// object made before the display mode changed (a new resolution, a docking, a projector, a
// game that switched modes) answers DDERR_WRONGMODE for good; it is then made afresh as at
// start-up, and the fresh object's answer counts. A re-creation that fails says no for this
// change only; the next change tries again.
bool DirectDrawAllowsChange(CooperationProbe& directDraw);

class SystemMainWndServices : public MainWndServices, public ChangeGuards {
public:
    SystemMainWndServices() : SystemMainWndServices(ownDirectDraw_) {}
    // directDraw: the object the first guard asks (tests substitute it); must outlive this.
    explicit SystemMainWndServices(CooperationProbe& directDraw) : directDraw_(directDraw) {}

    bool StartDirectDraw() override;
    // The message box (caption "Wallvane", error icon), then exit(1).
    void ReportNoDirectX() override;
    // DirectDraw answers DD_OK; see DirectDrawAllowsChange.
    bool DisplayReady() override;
    // GetSystemMetrics(SM_REMOTESESSION).
    bool RemoteSession() override;
    bool UserBusy() override { return UserIsBusy(); }
    bool NotifyIcon(DWORD message, NOTIFYICONDATAA& data) override;
    uint32_t Now() override;

private:
    DirectDraw ownDirectDraw_;
    CooperationProbe& directDraw_;
};

} // namespace wv
