#pragma once
// The DPI awareness of the calling thread and of a window, as the system reports them, for tests
// that check which one the program gives its windows and that it keeps the thread's.
#include "system_functions.h"

#include <windows.h>

namespace wv {

class DpiAwareness {
public:
    DpiAwareness() {
        HMODULE user32 = GetModuleHandleA("user32.dll");
        threadContext_ = reinterpret_cast<ThreadContextFn>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
        windowContext_ = reinterpret_cast<WindowContextFn>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
        awareness_ = reinterpret_cast<AwarenessFn>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    }
    // Whether the system has awareness per thread and per window (Windows 10 1607 and later).
    bool Available() const {
        return threadContext_ != nullptr && windowContext_ != nullptr && awareness_ != nullptr &&
               DynSetThreadDpiAwarenessContext() != nullptr;
    }
    // Only where Available.
    DPI_AWARENESS Thread() const { return awareness_(threadContext_()); }
    DPI_AWARENESS Window(HWND window) const { return awareness_(windowContext_(window)); }

private:
    using ThreadContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using WindowContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
    using AwarenessFn = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    ThreadContextFn threadContext_ = nullptr;
    WindowContextFn windowContext_ = nullptr;
    AwarenessFn awareness_ = nullptr;
};

// While it lives the calling thread is system DPI aware, as the program's threads are (its
// manifest says so), whatever the test program is; then it is as it was. Only where
// DpiAwareness is Available.
class SystemAwareThread {
public:
    SystemAwareThread()
        : previous_(DynSetThreadDpiAwarenessContext()(DPI_AWARENESS_CONTEXT_SYSTEM_AWARE)) {}
    ~SystemAwareThread() {
        if (previous_ != nullptr) {
            DynSetThreadDpiAwarenessContext()(previous_);
        }
    }
    SystemAwareThread(const SystemAwareThread&) = delete;
    SystemAwareThread& operator=(const SystemAwareThread&) = delete;

private:
    DPI_AWARENESS_CONTEXT previous_;
};

} // namespace wv
