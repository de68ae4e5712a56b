// One complete change with the Windows implementations: real folders, the
// system's search and collation, the registry and the desktop.
#include "desktop_values.h"
#include "engine_fixture.h"
#include "fake_displays.h"
#include "jpeg_fixtures.h"
#include "png_fixtures.h"
#include "scratch_folder.h"
#include "settings.h"
#include "wallpaper_engine.h"
#include "wic_decoder.h"
#include "win32_desktop.h"
#include "win32_file_search.h"
#include "win32_files.h"
#include "win32_registry.h"
#include "win32_text_rules.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace wv {
namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The engine over the Windows implementations, with displays of the test's choice.
struct Win32Engine {
    Win32Registry registry;
    Win32FileSearch search;
    Win32TextRules text;
    Win32FileSystem files;
    Win32Desktop desktop;
    FakeDisplays displays;
    WicPictureCodecs codecs;
    EngineRig rig{{registry, search, text, files, desktop, displays, codecs}};
};

TEST(Win32Change, JpegPickBecomesTheDesktopWallpaper) {
    DesktopValues keep;
    ScratchFolder scratch;
    const std::string pics = scratch.Path() + "\\Pictures";
    const std::string temp = scratch.Path() + "\\Temp";
    ASSERT_TRUE(CreateDirectoryA(pics.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((pics + "\\Holiday").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((pics + "\\Hidden").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
    WriteFile(pics + "\\Holiday\\Beach.JPG",
              MakeJpeg(5, 3, JpegColor::Color, TestPicture(5, 3, 3)));
    WriteFile(pics + "\\Hidden\\secret.jpg",
              MakeJpeg(2, 2, JpegColor::Color, TestPicture(2, 2, 3)));
    SetFileAttributesA((pics + "\\Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);

    Win32Engine win;
    EngineRig& rig = win.rig;
    rig.settings.BackgroundPath = pics;
    rig.settings.TempBitmapPath = temp + "\\wallpaper.bmp";
    rig.random.Seed(1);

    WriteString(kDesktopKey, "TileWallpaper", "1");
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD one = 1;
        RegSetValueExA(key, kResetTileValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                       sizeof one);
        RegCloseKey(key);
    }

    rig.engine.ChangeBackground();

    // The hidden folder is not searched, so the one picture is picked.
    EXPECT_EQ(rig.engine.CurrentImage(), "Holiday\\Beach.JPG");
    const std::vector<uint8_t> bitmap = ReadFile(rig.settings.TempBitmapPath);
    ASSERT_EQ(bitmap.size(), 54u + 3u * 16u); // 24 bits, rows of 16 bytes
    EXPECT_EQ(bitmap[0], 'B');
    EXPECT_EQ(bitmap[1], 'M');
    EXPECT_EQ(ReadString(kDesktopKey, "Wallpaper"), rig.settings.TempBitmapPath);
    EXPECT_EQ(ReadString(kDesktopKey, "TileWallpaper"), "0");
    EXPECT_EQ(ReadString(kSettingsKey, kResetTileValue), std::nullopt);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, kResetTileValue, nullptr, nullptr, nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

// A folder of one PNG with alpha: on one display it becomes the wallpaper as
// a 24-bit temporary bitmap blended over the desktop colour; with one
// picture per display it is drawn on the composite the same way.
TEST(Win32Change, PngWithAlphaBecomesTheWallpaperOnOneAndOnSeveralDisplays) {
    DesktopValues keep;
    const std::optional<std::string> oldColour = ReadString(kColorsKey, kBackgroundValue);
    WriteString(kColorsKey, kBackgroundValue, "58 110 165");
    ScratchFolder scratch;
    const std::string pics = scratch.Path() + "\\Pictures";
    ASSERT_TRUE(CreateDirectoryA(pics.c_str(), nullptr));
    PngSpec spec;
    spec.width = 3;
    spec.height = 1;
    spec.colorType = 6;
    // Opaque red, red at half opacity, fully transparent.
    WriteFile(pics + "\\Alpha.png", MakePng(spec, {200, 0, 0, 255, 200, 0, 0, 128, 9, 9, 9, 0}));
    const std::vector<uint8_t> blended = {0, 0, 200, 82, 55, 129, 165, 110, 58};

    Win32Engine win;
    EngineRig& rig = win.rig;
    FakeDisplays& displays = win.displays;
    Settings& settings = rig.settings;
    settings.BackgroundPath = pics;
    settings.TempBitmapPath = scratch.Path() + "\\wallpaper.bmp";
    rig.random.Seed(1);
    WallpaperEngine& engine = rig.engine;

    engine.ChangeBackground();
    EXPECT_EQ(engine.CurrentImage(), "Alpha.png");
    EXPECT_EQ(ReadString(kDesktopKey, "Wallpaper"), settings.TempBitmapPath);
    std::vector<uint8_t> bitmap = ReadFile(settings.TempBitmapPath);
    ASSERT_EQ(bitmap.size(), 54u + 12u);
    EXPECT_EQ(bitmap[28], 24); // bits per pixel
    EXPECT_EQ(std::vector<uint8_t>(bitmap.begin() + 54, bitmap.begin() + 63), blended);

    // Two displays of 3 x 1 side by side, a 24-bit screen: each shows it.
    settings.MultiMon = true;
    displays.bitsPerPixel = 24;
    displays.AddDisplay(0, 0, 3, 1);
    displays.AddDisplay(3, 0, 3, 1);
    displays.FitVirtualScreen();
    engine.ChangeBackground();
    bitmap = ReadFile(settings.TempBitmapPath);
    ASSERT_EQ(bitmap.size(), 54u + 20u);
    EXPECT_EQ(std::vector<uint8_t>(bitmap.begin() + 54, bitmap.begin() + 63), blended);
    EXPECT_EQ(std::vector<uint8_t>(bitmap.begin() + 63, bitmap.begin() + 72), blended);
    EXPECT_EQ(ReadString(kDesktopKey, "Wallpaper"), settings.TempBitmapPath);
    WriteString(kColorsKey, kBackgroundValue, oldColour);
}

} // namespace
} // namespace wv
