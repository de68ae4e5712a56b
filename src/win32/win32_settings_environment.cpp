#include "win32_settings_environment.h"

#include <windows.h>

#include <shlobj.h>

#include <vector>

namespace wv {

std::string Win32SettingsEnvironment::CurrentDirectory() {
    std::vector<char> buffer(MAX_PATH);
    while (true) {
        const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            return std::string();
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(length); // the size needed, terminating zero included
    }
}

std::string Win32SettingsEnvironment::LocalAppDataFolder() {
    wchar_t wide[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, wide)))
        return std::string();
    BOOL lossy = FALSE;
    const int size =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0, nullptr, &lossy);
    if (size <= 1 || lossy)
        return std::string();
    std::string folder(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, folder.data(), size, nullptr,
                            &lossy) != size ||
        lossy)
        return std::string();
    folder.resize(static_cast<size_t>(size) - 1);
    return folder;
}

bool Win32SettingsEnvironment::EnsureFolder(const std::string& path) {
    CreateDirectoryA(path.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace wv
