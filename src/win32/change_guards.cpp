#include "change_guards.h"

#include "direct_draw.h"
#include "system_functions.h"

namespace wv {

namespace {

// QUERY_USER_NOTIFICATION_STATE values (Vista and later), declared here because the
// function is looked up at run time.
enum : int {
    kQunsBusy = 2,
    kQunsRunningD3DFullScreen = 3,
    kQunsPresentationMode = 4,
};

} // namespace

bool UserIsBusy() {
    const SHQueryUserNotificationStateFn query = DynSHQueryUserNotificationState();
    if (query == nullptr) {
        return false;
    }
    int state = 0;
    if (FAILED(query(&state))) {
        return false;
    }
    return state == kQunsBusy || state == kQunsRunningD3DFullScreen ||
           state == kQunsPresentationMode;
}

bool SystemChangeGuards::DisplayReady() {
    DirectDraw directDraw;
    return directDraw.Create() && directDraw.TestCooperativeLevel() == DD_OK;
}

bool SystemChangeGuards::RemoteSession() { return GetSystemMetrics(SM_REMOTESESSION) != 0; }

bool SystemChangeGuards::OnBattery() {
    SYSTEM_POWER_STATUS status = {};
    if (!GetSystemPowerStatus(&status)) {
        return false;
    }
    // ACLineStatus: 0 offline, 1 online, 255 unknown. The byte after BatteryLifePercent is
    // SystemStatusFlag from Windows 10 on (1: battery saver on), 0 before.
    constexpr BYTE kBatterySaverOn = 1;
    return status.ACLineStatus == 0 || (status.Reserved1 & kBatterySaverOn) != 0;
}

} // namespace wv
