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

} // namespace wv
