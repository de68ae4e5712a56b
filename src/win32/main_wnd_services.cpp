#include "main_wnd_services.h"

#include "application.h"
#include "win32_util.h"

#include <cstdlib>
#include <ctime>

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
    using QueryFn = HRESULT(WINAPI*)(int*);
    static const QueryFn query = [] {
        HMODULE shell = GetModuleHandleA("shell32.dll");
        if (shell == nullptr) {
            shell = LoadSystemLibrary("shell32.dll");
        }
        return shell == nullptr ? nullptr
                                : reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
                                      GetProcAddress(shell, "SHQueryUserNotificationState")));
    }();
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

bool SystemMainWndServices::StartDirectDraw() {
    DirectDraw directDraw;
    return directDraw.Create();
}

void SystemMainWndServices::ReportNoDirectX() {
    App().ShowMessageBox(kNoDirectXMessage, "Wallvane", MB_OK | MB_ICONERROR);
    std::exit(1);
}

bool SystemMainWndServices::DisplayReady() {
    DirectDraw directDraw;
    return directDraw.Create() && directDraw.TestCooperativeLevel() == DD_OK;
}

bool SystemMainWndServices::RemoteSession() { return GetSystemMetrics(SM_REMOTESESSION) != 0; }

bool SystemMainWndServices::NotifyIcon(DWORD message, NOTIFYICONDATAA& data) {
    return TrayIcon::ShellNotify(message, data);
}

uint32_t SystemMainWndServices::Now() { return static_cast<uint32_t>(std::time(nullptr)); }

bool SystemMainWndServices::OnBattery() {
    SYSTEM_POWER_STATUS status = {};
    if (!GetSystemPowerStatus(&status)) {
        return false;
    }
    // ACLineStatus: 0 offline, 1 online, 255 unknown. The byte after BatteryLifePercent is
    // SystemStatusFlag from Windows 10 on (1: battery saver on), 0 before.
    constexpr BYTE kBatterySaverOn = 1;
    return status.ACLineStatus == 0 || (status.Reserved1 & kBatterySaverOn) != 0;
}

int64_t SystemMainWndServices::Milliseconds() {
    ULONGLONG hundredsOfNanoseconds = 0;
    QueryUnbiasedInterruptTime(&hundredsOfNanoseconds);
    return static_cast<int64_t>(hundredsOfNanoseconds / 10000);
}

} // namespace wv
