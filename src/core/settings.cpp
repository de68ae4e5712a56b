#include "settings.h"

#include "registry.h"

namespace wv {

std::string DefaultTempBitmapPath(SettingsEnvironment& environment) {
    std::string folder = environment.LocalAppDataFolder();
    if (folder.empty())
        return kFallbackTempBitmap;
    if (folder.back() != '\\')
        folder += '\\';
    folder += "Wallvane";
    if (!environment.EnsureFolder(folder))
        return kFallbackTempBitmap;
    return folder + "\\wallpaper.bmp";
}

void LoadSettings(Settings& settings, Registry& registry, SettingsEnvironment& environment) {
    // The defaults first: each read below falls back to the field's value.
    settings.IntervalMinutes = 10;
    settings.TempBitmapPath = DefaultTempBitmapPath(environment);
    settings.BackgroundPath = environment.CurrentDirectory();
    settings.RecurseDirs = true;
    settings.ImageTypeBMP = true;
    settings.ImageTypeJPEG = true;
    settings.OrderRandom = true;
    settings.MultiMon = false;
    settings.ImageTypePNG = true;
    settings.PictureSize = PictureSizing::Centre;

    TSafeRegistry reg(registry);
    reg.RootKey = RootKey::CurrentUser;
    // Creates the key on a first start; when it cannot be had every read
    // below keeps its default.
    reg.OpenKey(kSettingsKey, true);
    settings.IntervalMinutes = reg.SafeReadInteger("Interval", settings.IntervalMinutes);
    settings.TempBitmapPath = reg.SafeReadString("TempBitmap", settings.TempBitmapPath);
    settings.BackgroundPath = reg.SafeReadString("BackgroundPath", settings.BackgroundPath);
    settings.RecurseDirs = reg.SafeReadBool("RecurseDirs", settings.RecurseDirs);
    settings.ImageTypeBMP = reg.SafeReadBool("ImageTypeBMP", settings.ImageTypeBMP);
    settings.ImageTypeJPEG = reg.SafeReadBool("ImageTypeJPEG", settings.ImageTypeJPEG);
    settings.OrderRandom = reg.SafeReadBool("OrderRandom", settings.OrderRandom);
    settings.MultiMon = reg.SafeReadBool("MultiMon", settings.MultiMon);
    settings.ImageTypePNG = reg.SafeReadBool("ImageTypePNG", settings.ImageTypePNG);
    settings.PictureSize = PictureSizingFromNumber(
        reg.SafeReadInteger("PictureSize", static_cast<int32_t>(settings.PictureSize)));
    reg.CloseKey();
}

void SaveSettings(const Settings& settings, Registry& registry) {
    TSafeRegistry reg(registry);
    reg.RootKey = RootKey::CurrentUser;
    reg.OpenKey(kSettingsKey, true);
    // Every value is written, changed or not; a failed write does not stop the rest.
    reg.SafeWriteInteger("Interval", settings.IntervalMinutes);
    reg.SafeWriteString("TempBitmap", settings.TempBitmapPath);
    reg.SafeWriteString("BackgroundPath", settings.BackgroundPath);
    reg.SafeWriteBool("RecurseDirs", settings.RecurseDirs);
    reg.SafeWriteBool("ImageTypeBMP", settings.ImageTypeBMP);
    reg.SafeWriteBool("ImageTypeJPEG", settings.ImageTypeJPEG);
    reg.SafeWriteBool("OrderRandom", settings.OrderRandom);
    reg.SafeWriteBool("MultiMon", settings.MultiMon);
    reg.SafeWriteBool("ImageTypePNG", settings.ImageTypePNG);
    reg.SafeWriteInteger("PictureSize", static_cast<int32_t>(settings.PictureSize));
    reg.CloseKey();
}

} // namespace wv
