// Settings rules that need the in-memory registry's controls or a made-up
// machine: the default temporary bitmap and partly failing stores.
#include "fake_settings_environment.h"
#include "memory_registry.h"
#include "settings.h"

#include <gtest/gtest.h>

namespace wv {
namespace {

TEST(DefaultTempBitmapPath, LivesInTheLocalAppDataFolderOrFallsBack) {
    struct Case {
        const char* label;
        std::string appData;
        bool folderExists;
        bool canCreate;
        std::string expected;
        std::vector<std::string> requests; // EnsureFolder calls
    };
    const Case cases[] = {
        {"folder created",
         "C:\\Users\\t\\AppData\\Local",
         false,
         true,
         "C:\\Users\\t\\AppData\\Local\\Wallvane\\wallpaper.bmp",
         {"C:\\Users\\t\\AppData\\Local\\Wallvane"}},
        {"trailing separator",
         "C:\\Local\\",
         false,
         true,
         "C:\\Local\\Wallvane\\wallpaper.bmp",
         {"C:\\Local\\Wallvane"}},
        {"folder already there",
         "C:\\Local",
         true,
         false,
         "C:\\Local\\Wallvane\\wallpaper.bmp",
         {"C:\\Local\\Wallvane"}},
        {"folder cannot be created",
         "C:\\Local",
         false,
         false,
         "C:\\wallpaper.bmp",
         {"C:\\Local\\Wallvane"}},
        {"no app data folder", "", false, true, "C:\\wallpaper.bmp", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeSettingsEnvironment environment;
        environment.localAppDataFolder = c.appData;
        environment.canCreateFolders = c.canCreate;
        if (c.folderExists)
            environment.existingFolders.insert("c:\\local\\wallvane");
        EXPECT_EQ(c.expected, DefaultTempBitmapPath(environment));
        EXPECT_EQ(c.requests, environment.ensureRequests);
    }
}

TEST(LoadSettings, CreatesTheBitmapFolderAndStillPrefersAStoredPath) {
    MemoryRegistry registry;
    FakeSettingsEnvironment environment;
    environment.localAppDataFolder = "C:\\Local";
    Settings settings;
    LoadSettings(settings, registry, environment);
    EXPECT_EQ("C:\\Local\\Wallvane\\wallpaper.bmp", settings.TempBitmapPath);
    EXPECT_TRUE(environment.FolderExists("C:\\Local\\Wallvane"));

    registry.Open(RootKey::CurrentUser, kSettingsKey, false)
        ->Set("TempBitmap", kRegSz, {'C', ':', '\\', 'w', '.', 'b', 'm', 'p', 0});
    LoadSettings(settings, registry, environment);
    EXPECT_EQ("C:\\w.bmp", settings.TempBitmapPath);
}

TEST(LoadSettings, FallsBackToTheRootBitmapWhenNoFolderCanBeHad) {
    MemoryRegistry registry;
    FakeSettingsEnvironment environment;
    environment.canCreateFolders = false;
    Settings settings;
    LoadSettings(settings, registry, environment);
    EXPECT_EQ("C:\\wallpaper.bmp", settings.TempBitmapPath);
    EXPECT_EQ("C:\\Work", settings.BackgroundPath);
}

TEST(SaveSettings, AFailedWriteDoesNotStopTheOthers) {
    MemoryRegistry registry;
    registry.RejectWritesTo("TempBitmap");
    Settings settings;
    settings.IntervalMinutes = 7;
    settings.TempBitmapPath = "C:\\t.bmp";
    settings.BackgroundPath = "C:\\Pics";
    settings.MultiMon = true;
    SaveSettings(settings, registry);

    FakeSettingsEnvironment environment;
    Settings loaded;
    LoadSettings(loaded, registry, environment);
    EXPECT_EQ(7, loaded.IntervalMinutes);
    EXPECT_EQ("C:\\Users\\tester\\AppData\\Local\\Wallvane\\wallpaper.bmp", loaded.TempBitmapPath);
    EXPECT_EQ("C:\\Pics", loaded.BackgroundPath);
    EXPECT_TRUE(loaded.MultiMon);
}

TEST(SaveSettings, AReadOnlyKeyStillLoadsButKeepsItsValues) {
    MemoryRegistry registry;
    registry.Open(RootKey::CurrentUser, kSettingsKey, true)
        ->Set("Interval", kRegDword, {30, 0, 0, 0});
    registry.SetReadOnly(RootKey::CurrentUser, "Software\\Kestrow", true);
    FakeSettingsEnvironment environment;
    Settings settings;
    LoadSettings(settings, registry, environment);
    EXPECT_EQ(30, settings.IntervalMinutes);

    settings.IntervalMinutes = 99;
    settings.MultiMon = true;
    SaveSettings(settings, registry);
    Settings loaded;
    LoadSettings(loaded, registry, environment);
    EXPECT_EQ(30, loaded.IntervalMinutes);
    EXPECT_FALSE(loaded.MultiMon);
}

} // namespace
} // namespace wv
