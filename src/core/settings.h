#pragma once
// The settings and their store under HKCU\Software\Kestrow\Wallvane.
#include "picture_placement.h"
#include "platform.h"

#include <cstdint>
#include <string>

namespace wv {

constexpr const char* kSettingsKey = "Software\\Kestrow\\Wallvane";
constexpr const char* kResetTileValue = "ResetTile";
// Used as the temporary bitmap when no per-user application data folder exists.
constexpr const char* kFallbackTempBitmap = "C:\\wallpaper.bmp";

// Where the defaults that depend on the machine come from.
class SettingsEnvironment {
public:
    virtual ~SettingsEnvironment() = default;
    virtual std::string CurrentDirectory() = 0;
    // The user's local application data folder; empty when there is none.
    virtual std::string LocalAppDataFolder() = 0;
    // Creates the folder when missing; true when it exists afterwards.
    virtual bool EnsureFolder(const std::string& path) = 0;
};

struct Settings {
    std::string BackgroundPath;
    std::string TempBitmapPath;
    int32_t IntervalMinutes = 10;
    bool RecurseDirs = true;
    bool ImageTypeBMP = true;
    bool ImageTypeJPEG = true;
    bool OrderRandom = true;
    bool MultiMon = false;
    bool ImageTypePNG = true;
    // How each display's own picture is sized when MultiMon is on.
    PictureSizing PictureSize = PictureSizing::Centre;
};

// The default temporary bitmap: <local app data>\Wallvane\wallpaper.bmp, the
// folder created when missing; kFallbackTempBitmap when that cannot be had.
std::string DefaultTempBitmapPath(SettingsEnvironment& environment);

// Sets every field to its default, then to what the key holds, unchecked.
// Creates the key when missing. The default temporary bitmap (and its folder)
// is worked out on every load, also when the key holds a path. Registry
// failures are silent: what cannot be read keeps its default.
void LoadSettings(Settings& settings, Registry& registry, SettingsEnvironment& environment);
// Writes every value. Failures are silent.
void SaveSettings(const Settings& settings, Registry& registry);

} // namespace wv
