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

// Loads the DLL name (a file name, no folder) from the system folder only, never from the
// program's folder, the current one or PATH, where a DLL of the same name could have been put:
// LoadLibraryEx with LOAD_LIBRARY_SEARCH_SYSTEM32 where Windows has it (Windows 8, and Windows 7
// with KB2533623, which adds SetDefaultDllDirectories), else by its full path in
// GetSystemDirectory. Null when it cannot be loaded.
HMODULE LoadSystemLibrary(const char* name);
// The way of LoadSystemLibrary where Windows lacks the flag: the full path in GetSystemDirectory.
HMODULE LoadSystemLibraryByPath(const char* name);

// At start: restricts where the process looks for a DLL named without a folder, for what it
// loads itself and what the system loads for it, to the system folder
// (SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)). False where Windows lacks the
// function (Windows 7 without KB2533623), which leaves the standard search order in force.
bool RestrictLibrarySearch();

// CreateFileA and FindFirstFileA report failure as INVALID_HANDLE_VALUE; the handle owners take
// null for "none".
inline HANDLE NullWhenInvalid(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

} // namespace wv
