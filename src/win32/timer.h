#pragma once
// A timer that runs a handler every Interval milliseconds while enabled. Its ticks come
// through the thread's message loops (also the modal ones) to a message-only window of its
// own; an exception from the handler is shown by the application object and the timer
// keeps running.
#include <windows.h>

#include <functional>

namespace wv {

class Timer {
public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Off when constructed.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Restarts the period when the timer runs.
    void SetInterval(UINT milliseconds);
    UINT Interval() const { return interval_; }
    // Enabled, the next tick milliseconds from now and every milliseconds after it.
    void Start(UINT milliseconds);

    // Off: no system timer is set, and only WM_TIMER messages posted to Handle() tick (what
    // a test sends); Enabled and Interval still tell what was asked.
    bool SystemTicks = true;

    std::function<void()> OnTimer;

    // The window that receives the WM_TIMER messages.
    HWND Handle() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    void Update();

    HWND window_ = nullptr;
    bool enabled_ = false;
    UINT interval_ = 1000;
};

} // namespace wv
