#pragma once
// The guards of a timed change on this system: DirectDraw's cooperative level, a remote session,
// a busy user, the battery.
#include "tray_platform.h"

namespace wv {

// True when the shell reports that the user should not be disturbed by a wallpaper change:
// busy (a full-screen application), running a full-screen Direct3D program, or presenting.
// False when the shell cannot tell.
bool UserIsBusy();

class SystemChangeGuards : public ChangeGuards {
public:
    // A DirectDraw created for the question has the cooperative level DD_OK; false when it
    // cannot be created. Released, its library unloaded, before returning: DirectDraw is about
    // 11 MB of the process under Wine, needed once before each timed change, and a fresh object
    // cannot carry a stale display mode.
    bool DisplayReady() override;
    // GetSystemMetrics(SM_REMOTESESSION).
    bool RemoteSession() override;
    bool UserBusy() override { return UserIsBusy(); }
    // GetSystemPowerStatus: off the mains, or battery saver on; false when it cannot tell.
    bool OnBattery() override;
};

} // namespace wv
