#include "desktop_values.h"

#include <windows.h>

#include <fstream>

namespace wv {

std::optional<std::string> ReadString(const char* key, const char* name) {
    char buffer[MAX_PATH * 2] = {};
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    const LONG result =
        RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    return std::string(buffer);
}

void WriteString(const char* key, const char* name, const std::optional<std::string>& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        return;
    if (value)
        RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                       static_cast<DWORD>(value->size() + 1));
    else
        RegDeleteValueA(handle, name);
    RegCloseKey(handle);
}

DesktopValues::DesktopValues()
    : wallpaper_(ReadString(kDesktopKey, "Wallpaper")),
      tile_(ReadString(kDesktopKey, "TileWallpaper")) {}

DesktopValues::~DesktopValues() {
    WriteString(kDesktopKey, "Wallpaper", wallpaper_);
    WriteString(kDesktopKey, "TileWallpaper", tile_);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace wv
