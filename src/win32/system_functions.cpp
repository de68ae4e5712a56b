/*
 * Finds functions of the system's DLLs by name at run time, so that the program can start on a
 * Windows that lacks them. Each Dyn function keeps its answer, found or null, in a local static,
 * so the lookup runs on the first call and not again. The two scope classes use such pointers to
 * switch the calling thread's DPI awareness and put it back when they end. The library loader uses
 * one too: the presence of SetDefaultDllDirectories decides between a search flag and a full path.
 */
#include "system_functions.h"

#include <cstring>
#include <string>

namespace wv {

namespace {

// The function name of module, as the type Fn; null when either is missing.
template <typename Fn> Fn Lookup(HMODULE module, const char* name) {
    // The step through void* lets the function pointer types be converted without a compiler
    // warning about unrelated types.
    return module == nullptr
               ? nullptr
               : reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

SetCoalescableTimerFn DynSetCoalescableTimer() {
    // GetModuleHandleA adds no reference, so the kept pointer is good because user32 stays loaded
    // in a program that links to it.
    static const auto function =
        Lookup<SetCoalescableTimerFn>(GetModuleHandleA("user32.dll"), "SetCoalescableTimer");
    return function;
}

GetDpiForWindowFn DynGetDpiForWindow() {
    static const auto function =
        Lookup<GetDpiForWindowFn>(GetModuleHandleA("user32.dll"), "GetDpiForWindow");
    return function;
}

SetThreadDpiAwarenessContextFn DynSetThreadDpiAwarenessContext() {
    static const auto function = Lookup<SetThreadDpiAwarenessContextFn>(
        GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext");
    return function;
}

SetDialogDpiChangeBehaviorFn DynSetDialogDpiChangeBehavior() {
    static const auto function = Lookup<SetDialogDpiChangeBehaviorFn>(
        GetModuleHandleA("user32.dll"), "SetDialogDpiChangeBehavior");
    return function;
}

PerMonitorDpiScope::PerMonitorDpiScope(SetThreadDpiAwarenessContextFn set) : set_(set) {
    // previous_ stays null here, which tells the destructor that there is nothing to put back.
    if (set_ == nullptr)
        return;
    // Version 2 came with Windows 10 1703; 1607 knows only version 1, which reports the same
    // physical geometry.
    previous_ = set_(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // A refused call left the thread as it was, so the context returned by this second try is
    // still the original one.
    if (previous_ == nullptr)
        previous_ = set_(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
}

PerMonitorDpiScope::~PerMonitorDpiScope() {
    if (previous_ != nullptr)
        set_(previous_);
}

GetWindowDpiAwarenessContextFn DynGetWindowDpiAwarenessContext() {
    static const auto function = Lookup<GetWindowDpiAwarenessContextFn>(
        GetModuleHandleA("user32.dll"), "GetWindowDpiAwarenessContext");
    return function;
}

WindowDpiScope::WindowDpiScope(HWND window) {
    const SetThreadDpiAwarenessContextFn set = DynSetThreadDpiAwarenessContext();
    const GetWindowDpiAwarenessContextFn get = DynGetWindowDpiAwarenessContext();
    if (set == nullptr || get == nullptr || window == nullptr)
        return;
    if (const DPI_AWARENESS_CONTEXT context = get(window); context != nullptr)
        previous_ = set(context);
}

WindowDpiScope::~WindowDpiScope() {
    // previous_ is set only after this lookup succeeded, and its answer is kept, so the pointer
    // called here is not null.
    if (previous_ != nullptr)
        DynSetThreadDpiAwarenessContext()(previous_);
}

RtlGetVersionFn DynRtlGetVersion() {
    static const auto function =
        Lookup<RtlGetVersionFn>(GetModuleHandleA("ntdll.dll"), "RtlGetVersion");
    return function;
}

SHQueryUserNotificationStateFn DynSHQueryUserNotificationState() {
    static const auto function = [] {
        HMODULE shell = GetModuleHandleA("shell32.dll");
        // A library loaded here is not freed again: the kept function pointer needs it for the
        // rest of the process.
        if (shell == nullptr) {
            shell = LoadSystemLibrary("shell32.dll");
        }
        return Lookup<SHQueryUserNotificationStateFn>(shell, "SHQueryUserNotificationState");
    }();
    return function;
}

SetDefaultDllDirectoriesFn DynSetDefaultDllDirectories() {
    static const auto function = Lookup<SetDefaultDllDirectoriesFn>(
        GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
    return function;
}

DirectDrawCreateFn DirectDrawCreateIn(HMODULE module) {
    return Lookup<DirectDrawCreateFn>(module, "DirectDrawCreate");
}

HMODULE LoadSystemLibrary(const char* name) {
    // Only a bare file name: a folder part would be searched for as it is.
    if (name == nullptr || *name == '\0' || std::strpbrk(name, "\\/:") != nullptr)
        return nullptr;
    const std::wstring wideName(name, name + std::strlen(name)); // ASCII names only
    // The flag goes with the call itself, so this does not depend on RestrictLibrarySearch having
    // run.
    if (DynSetDefaultDllDirectories() != nullptr)
        return LoadLibraryExW(wideName.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return LoadSystemLibraryByPath(name);
}

HMODULE LoadSystemLibraryByPath(const char* name) {
    if (name == nullptr || *name == '\0' || std::strpbrk(name, "\\/:") != nullptr)
        return nullptr;
    const std::wstring wideName(name, name + std::strlen(name)); // ASCII names only
    std::wstring path(MAX_PATH, L'\0');
    // The result is the length without the terminator when the path fits, else the size needed
    // with it. For C:\Windows\System32 it is 19, below 260, and the loop ends; 300 would enlarge
    // the buffer to 300 and ask again.
    for (;;) {
        const UINT length = GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
        if (length == 0)
            return nullptr;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(length);
    }
    // The path ends in a backslash only when it is a root. It is not empty here, as a length of 0
    // has returned above.
    if (path.back() != L'\\')
        path += L'\\';
    path += wideName;
    // The DLLs it needs in turn are looked for beside it first, in the system folder.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool RestrictLibrarySearch() {
    const SetDefaultDllDirectoriesFn setDirectories = DynSetDefaultDllDirectories();
    return setDirectories != nullptr && setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}

} // namespace wv
