/*
 * Disables the current thread's eligible windows through an enumeration callback, which records
 * each for the destructor to enable.
 */
#include "handles.h"

namespace wv {

DisabledWindows::DisabledWindows(HWND except) : except_(except) {
    EnumThreadWindows(GetCurrentThreadId(), Visit, reinterpret_cast<LPARAM>(this));
}

DisabledWindows::~DisabledWindows() {
    for (HWND window : windows_) {
        EnableWindow(window, TRUE);
    }
}

BOOL CALLBACK DisabledWindows::Visit(HWND window, LPARAM self) {
    auto* list = reinterpret_cast<DisabledWindows*>(self);
    // Windows already disabled are not recorded, so a nested guard's end leaves an outer guard's
    // windows disabled.
    if (window != list->except_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        list->windows_.push_back(window);
    }
    // FALSE would stop the enumeration early.
    return TRUE;
}

} // namespace wv
