#include "win32_util.h"

#include <cstring>
#include <string>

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
    if (window != list->except_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        list->windows_.push_back(window);
    }
    return TRUE;
}

namespace {

// SetDefaultDllDirectories, from kernel32 where it exists. Its presence is also what tells that
// LoadLibraryEx takes the LOAD_LIBRARY_SEARCH_ flags: both came with KB2533623.
using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
SetDefaultDllDirectoriesFn SetDefaultDllDirectoriesFunction() {
    static const SetDefaultDllDirectoriesFn function = [] {
        HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
        return kernel32 == nullptr
                   ? nullptr
                   : reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
                         GetProcAddress(kernel32, "SetDefaultDllDirectories")));
    }();
    return function;
}

} // namespace

HMODULE LoadSystemLibrary(const char* name) {
    // Only a bare file name: a folder part would be searched for as it is.
    if (name == nullptr || *name == '\0' || std::strpbrk(name, "\\/:") != nullptr)
        return nullptr;
    const std::wstring wideName(name, name + std::strlen(name)); // ASCII names only
    if (SetDefaultDllDirectoriesFunction() != nullptr)
        return LoadLibraryExW(wideName.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return LoadSystemLibraryByPath(name);
}

HMODULE LoadSystemLibraryByPath(const char* name) {
    if (name == nullptr || *name == '\0' || std::strpbrk(name, "\\/:") != nullptr)
        return nullptr;
    const std::wstring wideName(name, name + std::strlen(name)); // ASCII names only
    std::wstring path(MAX_PATH, L'\0');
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
    if (path.back() != L'\\')
        path += L'\\';
    path += wideName;
    // The DLLs it needs in turn are looked for beside it first, in the system folder.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool RestrictLibrarySearch() {
    const SetDefaultDllDirectoriesFn setDirectories = SetDefaultDllDirectoriesFunction();
    return setDirectories != nullptr && setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}

} // namespace wv
