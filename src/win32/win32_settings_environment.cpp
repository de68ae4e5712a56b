#include "win32_settings_environment.h"

#include "ansi_text.h"

#include <windows.h>

#include <shlobj.h>

namespace wv {

std::string Win32SettingsEnvironment::CurrentDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            return std::string();
        if (length < buffer.size()) {
            buffer.resize(length);
            return AnsiPath(buffer).value_or(std::string());
        }
        buffer.resize(length); // the size needed, terminating zero included
    }
}

std::string Win32SettingsEnvironment::LocalAppDataFolder() {
    wchar_t wide[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, wide)))
        return std::string();
    return AnsiPath(wide).value_or(std::string());
}

bool Win32SettingsEnvironment::EnsureFolder(const std::string& path) {
    CreateDirectoryA(path.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace wv
