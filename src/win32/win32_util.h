#pragma once
// Small Win32 helpers used in more than one place: owners for a device context and a selected
// GDI object, the thread's windows disabled around a modal loop, the screen's depth, and the
// "no handle" value of the file functions turned into null.
#include <windows.h>

#include <vector>

namespace wv {

// A window's device context from GetDC, released when it goes out of scope; the null window
// gives the screen's.
class WindowDc {
public:
    explicit WindowDc(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_ != nullptr) {
            ReleaseDC(window_, dc_);
        }
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a device context; the one it replaced is selected again when this
// goes out of scope. The object itself stays the caller's.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectedObject() {
        if (old_ != nullptr && old_ != HGDI_ERROR) {
            SelectObject(dc_, old_);
        }
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// The thread's visible, enabled top-level windows other than except, disabled while this
// lives and enabled again when it goes out of scope.
class DisabledWindows {
public:
    explicit DisabledWindows(HWND except = nullptr);
    ~DisabledWindows();
    DisabledWindows(const DisabledWindows&) = delete;
    DisabledWindows& operator=(const DisabledWindows&) = delete;

private:
    static BOOL CALLBACK Visit(HWND window, LPARAM self);
    HWND except_;
    std::vector<HWND> windows_;
};

// Bits per pixel of the device: GetDeviceCaps(BITSPIXEL) × GetDeviceCaps(PLANES).
inline int DeviceBits(HDC dc) { return GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES); }

// CreateFileA and FindFirstFileA report failure as INVALID_HANDLE_VALUE; the handle owners take
// null for "none".
inline HANDLE NullWhenInvalid(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

} // namespace wv
