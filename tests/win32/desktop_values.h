#pragma once
// The desktop's wallpaper values in the current user's registry, read and
// written directly, and kept for the life of a test that changes them.
#include "desktop_registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wv {

// The REG_SZ value name under HKEY_CURRENT_USER\key; nullopt when it is
// missing or of another type.
std::optional<std::string> ReadString(const char* key, const char* name);

// Writes the REG_SZ value, creating the key; nullopt deletes the value.
void WriteString(const char* key, const char* name, const std::optional<std::string>& value);

// Puts the desktop's Wallpaper and TileWallpaper back as they were when the
// object was made.
class DesktopValues {
public:
    DesktopValues();
    ~DesktopValues();
    DesktopValues(const DesktopValues&) = delete;
    DesktopValues& operator=(const DesktopValues&) = delete;

private:
    std::optional<std::string> wallpaper_, tile_;
};

// Writes bytes to a new file at path, replacing what was there.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace wv
