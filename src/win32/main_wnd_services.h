#pragma once
// What the main window needs of the system, and the real system behind it: DirectDraw's
// presence, the clocks.
#include "tray_platform.h"

#include <windows.h>

#include <cstdint>

namespace wv {

constexpr const char* kNoDirectXMessage = "This program requires DirectX 3 or higher.";

// What the main window needs of the system; tests substitute it.
class MainWndServices {
public:
    virtual ~MainWndServices() = default;
    // Whether DirectDraw can be created (it is released again). False when it cannot (no
    // ddraw.dll, DirectDrawCreate failed).
    virtual bool DirectDrawAvailable() = 0;
    // Tells the user that DirectX is missing and ends the process with exit code 1; the
    // real one does not return.
    virtual void ReportNoDirectX() = 0;
    // The calendar time in whole seconds (time(nullptr)), the seed of the pick's generator.
    virtual uint32_t Now() = 0;
};

// The system's answers; also the controller's clock.
class SystemMainWndServices : public MainWndServices, public Clock {
public:
    // Creates DirectDraw and releases it again, its library unloaded.
    bool DirectDrawAvailable() override;
    // The message box (caption "Wallvane", error icon), then exit(1).
    void ReportNoDirectX() override;
    uint32_t Now() override;
    // QueryUnbiasedInterruptTime: it stands still while the computer sleeps or hibernates.
    int64_t Milliseconds() override;
    // GetSystemTimeAsFileTime, and the offset FileTimeToLocalFileTime applies to it now.
    CalendarTime Calendar() override;
};

} // namespace wv
