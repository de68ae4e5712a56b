#pragma once
// The functions the program takes from the system at run time: those newer than Windows 7 (or
// than a Windows 7 without its updates), and the libraries it loads itself. Each DynName returns
// the system's function Name, looked up once, or null where the system lacks it; the caller
// does without.
#include <windows.h>

struct IDirectDraw; // <ddraw.h>

namespace wv {

// user32, Windows 8: SetTimer that lets the system wake for the tick together with others.
using SetCoalescableTimerFn = UINT_PTR(WINAPI*)(HWND, UINT_PTR, UINT, TIMERPROC, ULONG);
SetCoalescableTimerFn DynSetCoalescableTimer();

// user32, Windows 10 version 1607: the DPI of one window.
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
GetDpiForWindowFn DynGetDpiForWindow();

// user32, Windows 10 version 1607: sets the calling thread's DPI awareness context and returns
// the one it had, or null (and changes nothing) when the system does not know the context given.
using SetThreadDpiAwarenessContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
SetThreadDpiAwarenessContextFn DynSetThreadDpiAwarenessContext();

// user32, Windows 10 version 1703: what the dialog manager itself does for a per-monitor v2
// dialog when its DPI changes.
using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, DIALOG_DPI_CHANGE_BEHAVIORS,
                                                   DIALOG_DPI_CHANGE_BEHAVIORS);
SetDialogDpiChangeBehaviorFn DynSetDialogDpiChangeBehavior();

// While it lives, the calling thread is per-monitor DPI aware (version 2 where Windows has it,
// else version 1), so that the coordinates and sizes the system reports to it are physical
// pixels, not scaled to the system DPI as a system-aware thread gets them on a display of
// another scaling; then the thread's context is what it was. Where set is null (Windows before
// 10 1607) nothing changes. Construct and destroy it on one thread.
class PerMonitorDpiScope {
public:
    explicit PerMonitorDpiScope(SetThreadDpiAwarenessContextFn set);
    ~PerMonitorDpiScope();
    PerMonitorDpiScope(const PerMonitorDpiScope&) = delete;
    PerMonitorDpiScope& operator=(const PerMonitorDpiScope&) = delete;

private:
    SetThreadDpiAwarenessContextFn set_;
    DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

// user32, Windows 10 version 1607: the DPI awareness context a window was made in.
using GetWindowDpiAwarenessContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
GetWindowDpiAwarenessContextFn DynGetWindowDpiAwarenessContext();

// While it lives, the calling thread has the DPI awareness of window, so that the coordinates it
// gives the window and its children mean what they mean to the window itself: a thread of other
// awareness has them scaled by the system between the two. Then the thread's context is what it
// was. Nothing changes where Windows has no thread context (before 10 1607) or window is null.
// Construct and destroy it on one thread.
class WindowDpiScope {
public:
    explicit WindowDpiScope(HWND window);
    ~WindowDpiScope();
    WindowDpiScope(const WindowDpiScope&) = delete;
    WindowDpiScope& operator=(const WindowDpiScope&) = delete;

private:
    DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

// ntdll: the version Windows really is (RtlGetVersion), which GetVersionEx does not tell a
// program whose manifest does not name the newer versions.
using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
RtlGetVersionFn DynRtlGetVersion();

// shell32, Vista: whether the user is busy, full screen or presenting. Its library is loaded
// from the system folder when the process has not loaded it yet.
using SHQueryUserNotificationStateFn = HRESULT(WINAPI*)(int*);
SHQueryUserNotificationStateFn DynSHQueryUserNotificationState();

// kernel32, Windows 8 and Windows 7 with KB2533623. Its presence is also what tells that
// LoadLibraryEx takes the LOAD_LIBRARY_SEARCH_ flags: both came with that update.
using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
SetDefaultDllDirectoriesFn DynSetDefaultDllDirectories();

// ddraw.dll, which the caller loads with LoadSystemLibrary and holds while what it made is in
// use: its DirectDrawCreate; null when module is null or lacks it.
using DirectDrawCreateFn = HRESULT(WINAPI*)(GUID*, IDirectDraw**, IUnknown*);
DirectDrawCreateFn DirectDrawCreateIn(HMODULE module);

// Loads the DLL name (a file name, no folder) from the system folder only, never from the
// program's folder, the current one or PATH, where a DLL of the same name could have been put:
// LoadLibraryEx with LOAD_LIBRARY_SEARCH_SYSTEM32 where Windows has it, else by its full path in
// GetSystemDirectory. Null when it cannot be loaded.
HMODULE LoadSystemLibrary(const char* name);
// The way of LoadSystemLibrary where Windows lacks the flag: the full path in GetSystemDirectory.
HMODULE LoadSystemLibraryByPath(const char* name);

// At start: restricts where the process looks for a DLL named without a folder, for what it
// loads itself and what the system loads for it, to the system folder
// (SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)). False where Windows lacks the
// function, which leaves the standard search order in force.
bool RestrictLibrarySearch();

} // namespace wv
