#include "timer.h"

#include "application.h"
#include "system_functions.h"

namespace wv {

namespace {

constexpr const char* kTimerClass = "WallvaneTimer";
constexpr UINT_PTR kTimerId = 1;
// How late a tick may come so that the system can wake for it together with others: a tenth
// of a second, which no shown count-down can tell (it is read from a clock, so a late tick
// shows a lower count, never a slower one).
constexpr ULONG kCoalescingTolerance = 100;

// SetCoalescableTimer (Windows 8 and later), or SetTimer where user32 lacks it.
UINT_PTR StartTimer(HWND window, UINT milliseconds) {
    if (const SetCoalescableTimerFn coalescable = DynSetCoalescableTimer();
        coalescable != nullptr) {
        return coalescable(window, kTimerId, milliseconds, nullptr, kCoalescingTolerance);
    }
    return SetTimer(window, kTimerId, milliseconds, nullptr);
}

void RegisterTimerClass(WNDPROC procedure) {
    static bool registered = false;
    if (registered) {
        return;
    }
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kTimerClass;
    RegisterClassExA(&windowClass);
    registered = true;
}

} // namespace

Timer::Timer() {
    RegisterTimerClass(WindowProc);
    window_ = CreateWindowExA(0, kTimerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Timer::~Timer() {
    KillTimer(window_, kTimerId);
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void Timer::SetEnabled(bool enabled) {
    if (enabled != enabled_) {
        enabled_ = enabled;
        Update();
    }
}

void Timer::SetInterval(UINT milliseconds) {
    if (milliseconds != interval_) {
        interval_ = milliseconds;
        Update();
    }
}

void Timer::Start(UINT milliseconds) {
    interval_ = milliseconds;
    enabled_ = true;
    Update();
}

void Timer::Update() {
    KillTimer(window_, kTimerId);
    if (enabled_ && interval_ != 0 && SystemTicks) {
        StartTimer(window_, interval_);
    }
}

LRESULT CALLBACK Timer::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        auto* timer = reinterpret_cast<Timer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        // A tick still queued when the timer was switched off is dropped.
        if (timer != nullptr && timer->enabled_ && timer->OnTimer) {
            ExceptionBoundary([&] { timer->OnTimer(); });
        }
        return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

} // namespace wv
