#include "main_wnd_services.h"

#include "application.h"
#include "direct_draw.h"

#include <cstdlib>
#include <ctime>

namespace wv {

bool SystemMainWndServices::DirectDrawAvailable() {
    DirectDraw directDraw;
    return directDraw.Create();
}

void SystemMainWndServices::ReportNoDirectX() {
    App().ShowMessageBox(kNoDirectXMessage, "Wallvane", MB_OK | MB_ICONERROR);
    std::exit(1);
}

uint32_t SystemMainWndServices::Now() { return static_cast<uint32_t>(std::time(nullptr)); }

int64_t SystemMainWndServices::Milliseconds() {
    ULONGLONG hundredsOfNanoseconds = 0;
    QueryUnbiasedInterruptTime(&hundredsOfNanoseconds);
    return static_cast<int64_t>(hundredsOfNanoseconds / 10000);
}

CalendarTime SystemMainWndServices::Calendar() {
    // 100-nanosecond units since 1601-01-01, and the 1970 epoch in them.
    constexpr int64_t kUnixEpoch = 116444736000000000LL;
    const auto value = [](const FILETIME& time) {
        return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                                    time.dwLowDateTime);
    };
    FILETIME utc = {}, local = {};
    GetSystemTimeAsFileTime(&utc);
    CalendarTime now;
    now.utcMilliseconds = (value(utc) - kUnixEpoch) / 10000;
    if (FileTimeToLocalFileTime(&utc, &local))
        now.utcOffsetMinutes = static_cast<int32_t>((value(local) - value(utc)) / 600000000);
    return now;
}

} // namespace wv
