// The multi-display wallpaper: one picture per display, composed into a
// bitmap of the whole virtual screen that the desktop shows tiled.
#include "wallpaper_engine.h"

#include "bmp_reader.h"
#include "composite.h"
#include "desktop_color.h"
#include "desktop_registry.h"
#include "error.h"
#include "file_name.h"
#include "file_util.h"
#include "jpeg_decoder.h"
#include "registry.h"

#include <memory>
#include <vector>

namespace wv {
namespace {

bool LooksLikeJpeg(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

std::vector<uint8_t> ReadPicture(EnginePlatform& platform, const std::string& path) {
    const std::unique_ptr<InputFile> input = platform.files.OpenRead(path);
    return ReadWholeFile(*input);
}

// Draws the picture at path into area. A pick named ".jpg" or ".jpeg" goes
// to the JPEG decoder whatever it holds, and its failures end the
// composition, as they end a single-display change. Any other pick is read
// by what it holds: a bitmap that ReadBmp accepts is drawn as such, a file
// that begins like a JPEG is decoded, anything else is left out, as the
// desktop would not show it. Such a pick that cannot be opened, read or
// decoded (a folder named "x.bmp", a file deleted since the scan or held by
// another program, a damaged file) returns false, perhaps after part of it
// was drawn; every other pick returns true.
bool DrawPicture(EnginePlatform& platform, bool screenAbove8Bits, const std::string& path,
                 ImageSink& area) {
    const std::string extension = platform.text.Lower(FileExtension(path, platform.text));
    if (extension == ".jpg" || extension == ".jpeg") {
        const std::vector<uint8_t> bytes = ReadPicture(platform, path);
        DecodeJpeg(bytes.data(), bytes.size(), screenAbove8Bits, area);
        return true;
    }
    try {
        const std::vector<uint8_t> bytes = ReadPicture(platform, path);
        if (LooksLikeBmp(bytes.data(), bytes.size()) && ReadBmp(bytes.data(), bytes.size(), area)) {
            return true;
        }
        if (LooksLikeJpeg(bytes)) {
            DecodeJpeg(bytes.data(), bytes.size(), screenAbove8Bits, area);
        }
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace

void WallpaperEngine::BuildMultiMonitorWallpaper(const Catalogue& catalogue) {
    Displays& displays = platform_.displays;
    const VirtualScreen screen = displays.GetVirtualScreen();
    {
        const int bits = displays.BitsPerPixel();
        auto composite = std::make_unique<Composite>(
            screen.width, screen.height, bits,
            CompositeBits(bits) <= 8 ? displays.Palette() : std::vector<uint32_t>{});
        const uint32_t desktopColor = GetDesktopColor();
        composite->Fill(desktopColor);

        DisplayDevice device;
        for (uint32_t index = 0; displays.EnumDevice(index, device); ++index) {
            // A device without flags, or one that mirrors another, has no
            // area of its own; every other device takes part, attached to the
            // desktop or not.
            if (device.stateFlags == 0 || (device.stateFlags & kDisplayMirroringDriver) != 0) {
                continue;
            }
            // The registry settings get whatever the failed read of the
            // current ones left in the record; when both fail, the display
            // counts as 0 × 0 at (0, 0), or wherever the calls left it.
            DisplayMode mode;
            if (!displays.EnumSettings(device.name, kEnumCurrentSettings, mode)) {
                displays.EnumSettings(device.name, kEnumRegistrySettings, mode);
            }
            const std::string path = PickImage(catalogue);
            const int64_t left = int64_t{mode.x} - screen.x, top = int64_t{mode.y} - screen.y;
            if (!DrawPicture(platform_, screenBitsAtStart_ > 8, path,
                             *composite->DisplayArea(left, top, mode.width, mode.height))) {
                // The composition goes on; the pick stays made.
                composite->FillArea(left, top, mode.width, mode.height, desktopColor);
            }
        }

        // The desktop tiles its wallpaper from the primary display's top-left
        // corner, desktop point (0, 0), which is composite pixel (-VX, -VY).
        // The file therefore starts there and wraps around, so that every
        // display shows its own picture once the desktop has tiled it. With
        // no display left of or above the primary one the file is the
        // composite as it stands. Until Commit the previous file stays.
        const std::unique_ptr<OutputFile> file =
            platform_.files.CreateReplacing(settings_.TempBitmapPath);
        composite->Write(*file, -int64_t{screen.x}, -int64_t{screen.y});
        composite.reset();
        file->Commit();
    }

    {
        TSafeRegistry registry(platform_.registry);
        registry.RootKey = RootKey::CurrentUser;
        registry.OpenKey(kDesktopKey, false);
        const std::string oldTile = registry.SafeReadString(kTileWallpaperValue, "");
        registry.SafeWriteString(kTileWallpaperValue, "1");
        registry.CloseKey();
        // Only a composition that switched tiling on records it, so that the
        // next single-display change switches it off again.
        if (oldTile == "0") {
            registry.OpenKey(kSettingsKey, true);
            registry.SafeWriteBool(kResetTileValue, true);
            registry.CloseKey();
        }
    }

    platform_.desktop.SetWallpaper(settings_.TempBitmapPath);
}

uint32_t WallpaperEngine::GetDesktopColor() {
    std::string text;
    {
        TSafeRegistry registry(platform_.registry);
        registry.RootKey = RootKey::CurrentUser;
        registry.OpenKey(kColorsKey, false);
        text = registry.SafeReadString(kBackgroundValue, "0 0 0");
        registry.CloseKey();
    }
    return ParseDesktopColor(text);
}

} // namespace wv
