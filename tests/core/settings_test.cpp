// Settings rules that need the in-memory registry's controls or a made-up
// machine: the default temporary bitmap and partly failing stores.
#include "fake_settings_environment.h"
#include "memory_registry.h"
#include "registry.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <type_traits>
#include <variant>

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

TEST(Settings, PauseOnBatteryIsADwordThatIsOffByDefault) {
    MemoryRegistry registry;
    FakeSettingsEnvironment environment;
    Settings settings;
    settings.PauseOnBattery = true;
    LoadSettings(settings, registry, environment);
    EXPECT_FALSE(settings.PauseOnBattery);

    settings.PauseOnBattery = true;
    SaveSettings(settings, registry);
    RegistryValue value;
    ASSERT_TRUE(
        registry.Open(RootKey::CurrentUser, kSettingsKey, false)->Query("PauseOnBattery", value));
    EXPECT_EQ(value.type, kRegDword);
    EXPECT_EQ(value.data, (std::vector<uint8_t>{1, 0, 0, 0}));
    Settings loaded;
    LoadSettings(loaded, registry, environment);
    EXPECT_TRUE(loaded.PauseOnBattery);
}

// Each field as a number (strings aside), to compare with its row's default.
template <typename Field> int32_t AsNumber(const Field& field) {
    return static_cast<int32_t>(field);
}

// The table is where the defaults live: a new Settings has every number, flag and choice at its
// row's default, and loading from an empty store gives every field its row's default, whatever
// it held before.
TEST(Settings, LoadingNothingGivesEachRowsDefault) {
    MemoryRegistry registry;
    FakeSettingsEnvironment environment;
    const Settings fresh;
    Settings settings;
    for (const SettingRow& row : SettingRows()) {
        std::visit(
            [&](auto member) {
                using Field = std::decay_t<decltype(settings.*member)>;
                if constexpr (std::is_same_v<Field, std::string>) {
                    settings.*member = "C:\Elsewhere";
                } else if constexpr (std::is_same_v<Field, std::vector<std::string>>) {
                    EXPECT_TRUE((fresh.*member).empty()) << row.valueName;
                    settings.*member = {"C:\\Elsewhere"};
                } else {
                    EXPECT_EQ(AsNumber(fresh.*member), row.defaultNumber) << row.valueName;
                    // Away from the default, within the row's range.
                    settings.*member = static_cast<Field>(
                        row.defaultNumber == row.range.max ? row.range.min : row.range.max);
                }
            },
            row.member);
    }
    LoadSettings(settings, registry, environment);
    for (const SettingRow& row : SettingRows()) {
        std::visit(
            [&](auto member) {
                using Field = std::decay_t<decltype(settings.*member)>;
                if constexpr (std::is_same_v<Field, std::string>) {
                    FakeSettingsEnvironment same;
                    EXPECT_EQ(settings.*member, row.defaultText(same)) << row.valueName;
                } else if constexpr (std::is_same_v<Field, std::vector<std::string>>) {
                    EXPECT_TRUE((settings.*member).empty()) << row.valueName;
                } else {
                    EXPECT_EQ(AsNumber(settings.*member), row.defaultNumber) << row.valueName;
                }
            },
            row.member);
    }
}

// No repeats, the two hot keys, the shape rule, the other formats, the hot key of the display
// under the pointer, the change on return, the blurred bars and the lock screen's copies: DWORDs
// after the earlier settings, in this order, all off by default but the other formats.
TEST(Settings, TheLaterSettingsAreDwordsWithTheirDefaults) {
    const struct {
        const char* name;
        void (*set)(Settings&);
        bool (*isDefault)(const Settings&);
        std::vector<uint8_t> stored;
    } cases[] = {
        {"NoRepeats",
         [](Settings& s) { s.NoRepeats = true; },
         [](const Settings& s) { return !s.NoRepeats; },
         {1, 0, 0, 0}},
        {"HotKeyNext",
         [](Settings& s) { s.HotKeyNext = 0x34E; },
         [](const Settings& s) { return s.HotKeyNext == 0; },
         {0x4E, 3, 0, 0}},
        {"HotKeyPrevious",
         [](Settings& s) { s.HotKeyPrevious = 0x250; },
         [](const Settings& s) { return s.HotKeyPrevious == 0; },
         {0x50, 2, 0, 0}},
        {"MatchOrientation",
         [](Settings& s) { s.MatchOrientation = true; },
         [](const Settings& s) { return !s.MatchOrientation; },
         {1, 0, 0, 0}},
        {"ImageTypeOther",
         [](Settings& s) { s.ImageTypeOther = false; },
         [](const Settings& s) { return s.ImageTypeOther; },
         {0, 0, 0, 0}},
        {"HotKeyNextDisplay",
         [](Settings& s) { s.HotKeyNextDisplay = 0x644; },
         [](const Settings& s) { return s.HotKeyNextDisplay == 0; },
         {0x44, 6, 0, 0}},
        {"ChangeOnReturn",
         [](Settings& s) { s.ChangeOnReturn = true; },
         [](const Settings& s) { return !s.ChangeOnReturn; },
         {1, 0, 0, 0}},
        {"BlurredBars",
         [](Settings& s) { s.BlurredBars = true; },
         [](const Settings& s) { return !s.BlurredBars; },
         {1, 0, 0, 0}},
        {"LockScreenCopies",
         [](Settings& s) { s.LockScreenCopies = true; },
         [](const Settings& s) { return !s.LockScreenCopies; },
         {1, 0, 0, 0}},
        {"FavouritesPick",
         [](Settings& s) { s.FavouritesPick = FavouritesPreference::Only; },
         [](const Settings& s) { return s.FavouritesPick == FavouritesPreference::AsAnyOther; },
         {2, 0, 0, 0}},
        {"BackgroundPathTime",
         [](Settings& s) { s.BackgroundPathTime = FolderTime::Night; },
         [](const Settings& s) { return s.BackgroundPathTime == FolderTime::Always; },
         {2, 0, 0, 0}},
        {"DayNightRule",
         [](Settings& s) { s.DayNightRule = DayRule::AppMode; },
         [](const Settings& s) { return s.DayNightRule == DayRule::FixedTimes; },
         {2, 0, 0, 0}},
        {"DayStarts",
         [](Settings& s) { s.DayStarts = 390; },
         [](const Settings& s) { return s.DayStarts == 7 * 60; },
         {0x86, 1, 0, 0}},
        {"NightStarts",
         [](Settings& s) { s.NightStarts = 1200; },
         [](const Settings& s) { return s.NightStarts == 19 * 60; },
         {0xB0, 4, 0, 0}},
        {"Latitude",
         [](Settings& s) { s.Latitude = 59913900; },
         [](const Settings& s) { return s.Latitude == 0; },
         {0xAC, 0x36, 0x92, 0x03}},
        {"Longitude",
         [](Settings& s) { s.Longitude = -74006000; },
         [](const Settings& s) { return s.Longitude == 0; },
         {0x10, 0xC2, 0x96, 0xFB}},
    };
    const auto rows = SettingRows();
    const auto rowOf = [&](const char* name) {
        return std::find_if(rows.begin(), rows.end(), [&](const SettingRow& row) {
            return row.valueName == std::string(name);
        });
    };
    auto previous = rowOf("PauseOnBattery");
    ASSERT_NE(previous, rows.end());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto row = rowOf(c.name);
        ASSERT_NE(row, rows.end());
        EXPECT_GT(row, previous) << "in the store's order";
        previous = row;
        MemoryRegistry registry;
        FakeSettingsEnvironment environment;
        Settings settings;
        c.set(settings);
        LoadSettings(settings, registry, environment);
        EXPECT_TRUE(c.isDefault(settings));
        c.set(settings);
        SaveSettings(settings, registry);
        RegistryValue value;
        ASSERT_TRUE(registry.Open(RootKey::CurrentUser, kSettingsKey, false)->Query(c.name, value));
        EXPECT_EQ(value.type, kRegDword);
        EXPECT_EQ(value.data, c.stored);
        Settings loaded;
        LoadSettings(loaded, registry, environment);
        EXPECT_FALSE(c.isDefault(loaded));
    }
}

// The lock screen's folder: a string, by default "Lock screen" inside Wallvane's folder, of which
// only Wallvane's folder is made; none when Wallvane has no folder. A stored folder is kept.
TEST(Settings, TheLockScreenFolderLivesInWallvanesFolderUnlessStored) {
    const struct {
        const char* label;
        std::string appData;
        bool canCreate;
        std::string expected;
    } cases[] = {
        {"app data", "C:\\Local", true, "C:\\Local\\Wallvane\\Lock screen"},
        {"no app data", "", true, ""},
        {"no Wallvane folder", "C:\\Local", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryRegistry registry;
        FakeSettingsEnvironment environment;
        environment.localAppDataFolder = c.appData;
        environment.canCreateFolders = c.canCreate;
        Settings settings;
        LoadSettings(settings, registry, environment);
        EXPECT_EQ(settings.LockScreenFolder, c.expected);
        EXPECT_FALSE(environment.FolderExists(c.expected));

        settings.LockScreenFolder = "D:\\Slides";
        SaveSettings(settings, registry);
        RegistryValue value;
        ASSERT_TRUE(registry.Open(RootKey::CurrentUser, kSettingsKey, false)
                        ->Query("LockScreenFolder", value));
        EXPECT_EQ(value.type, kRegSz);
        Settings loaded;
        LoadSettings(loaded, registry, environment);
        EXPECT_EQ(loaded.LockScreenFolder, "D:\\Slides");
    }
}

// The online pictures' settings: off until the user chooses them, the picture of the day on
// once they are, no feed, a quota of 500 MB, and a folder of their own in Wallvane's data
// folder.
TEST(Settings, TheOnlinePicturesSettingsKeepTheirTypesAndDefaults) {
    MemoryRegistry registry;
    FakeSettingsEnvironment environment;
    Settings settings;
    LoadSettings(settings, registry, environment);
    EXPECT_FALSE(settings.OnlinePictures);
    EXPECT_TRUE(settings.PictureOfTheDay);
    EXPECT_TRUE(settings.Feeds.empty());
    EXPECT_EQ(settings.OnlineQuota, 500);
    EXPECT_EQ(settings.OnlineFolder,
              "C:\\Users\\tester\\AppData\\Local\\Wallvane\\Online pictures");
    environment.localAppDataFolder.clear();
    LoadSettings(settings, registry, environment);
    EXPECT_EQ(settings.OnlineFolder, "");

    settings.OnlinePictures = true;
    settings.PictureOfTheDay = false;
    settings.Feeds = {"https://a.example/feed.xml", "https://b.example/atom"};
    settings.OnlineQuota = 2000;
    settings.OnlineFolder = "D:\\Fetched";
    SaveSettings(settings, registry);
    const struct {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> data;
    } stored[] = {
        {"OnlinePictures", kRegDword, {1, 0, 0, 0}},
        {"PictureOfTheDay", kRegDword, {0, 0, 0, 0}},
        {"OnlineQuota", kRegDword, {0xD0, 0x07, 0, 0}},
    };
    auto key = registry.Open(RootKey::CurrentUser, kSettingsKey, false);
    ASSERT_NE(key, nullptr);
    for (const auto& c : stored) {
        SCOPED_TRACE(c.name);
        RegistryValue value;
        ASSERT_TRUE(key->Query(c.name, value));
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.data, c.data);
    }
    RegistryValue feeds, folder;
    ASSERT_TRUE(key->Query("Feeds", feeds));
    EXPECT_EQ(feeds.type, kRegMultiSz);
    ASSERT_TRUE(key->Query("OnlineFolder", folder));
    EXPECT_EQ(folder.type, kRegSz);
    Settings loaded;
    LoadSettings(loaded, registry, environment);
    EXPECT_TRUE(loaded.OnlinePictures);
    EXPECT_FALSE(loaded.PictureOfTheDay);
    EXPECT_EQ(loaded.Feeds, settings.Feeds);
    EXPECT_EQ(loaded.OnlineQuota, 2000);
    EXPECT_EQ(loaded.OnlineFolder, "D:\\Fetched");
}

// A stored FavouritesPick that names no choice (a hand-edited value) reads as the default.
TEST(Settings, FavouritesPickReadsOnlyTheNumbersItNames) {
    const struct {
        uint32_t stored;
        FavouritesPreference read;
    } cases[] = {
        {0, FavouritesPreference::AsAnyOther},
        {1, FavouritesPreference::MoreOften},
        {2, FavouritesPreference::Only},
        {3, FavouritesPreference::AsAnyOther},
        {0xFFFFFFFF, FavouritesPreference::AsAnyOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        MemoryRegistry registry;
        FakeSettingsEnvironment environment;
        TSafeRegistry(registry, kSettingsKey, true)
            .SafeWriteInteger("FavouritesPick", static_cast<int32_t>(c.stored));
        Settings settings;
        settings.FavouritesPick = FavouritesPreference::MoreOften;
        LoadSettings(settings, registry, environment);
        EXPECT_EQ(settings.FavouritesPick, c.read);
    }
}

TEST(AcceptDialogEntries, KeepsWhatTheDialogShowedForWhatItRefuses) {
    struct Case {
        const char* typed;
        int32_t expected; // the dialog showed 30
        bool bmp, jpeg, png, other;
        bool allTicked; // every picture type ticked afterwards
    };
    const Case cases[] = {
        {"15", 15, true, false, false, false, false},
        {"1", 1, false, true, false, false, false},
        {"1440", 1440, false, false, true, false, false},
        {" 7 minutes", 7, true, true, true, true, true},
        {"0", 30, true, false, false, false, false},
        {"1441", 30, true, false, false, false, false},
        {"-5", 30, true, false, false, false, false},
        {"", 30, true, false, false, false, false},
        {"abc", 30, true, false, false, false, false},
        {"99999999999", 30, true, false, false, false, false},
        // No type ticked: all of them are.
        {"20", 20, false, false, false, false, true},
        // The other formats alone are a type ticked.
        {"20", 20, false, false, false, true, false},
    };
    Settings shown;
    shown.IntervalMinutes = 30;
    shown.BackgroundPath = "C:\\Shown";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Settings entered = shown;
        entered.BackgroundPath = "C:\\Entered";
        entered.MultiMon = true;
        entered.ImageTypeBMP = c.bmp;
        entered.ImageTypeJPEG = c.jpeg;
        entered.ImageTypePNG = c.png;
        entered.ImageTypeOther = c.other;
        const Settings accepted = AcceptDialogEntries(shown, entered, c.typed);
        EXPECT_EQ(accepted.IntervalMinutes, c.expected);
        EXPECT_EQ(accepted.ImageTypeBMP, c.allTicked || c.bmp);
        EXPECT_EQ(accepted.ImageTypeJPEG, c.allTicked || c.jpeg);
        EXPECT_EQ(accepted.ImageTypePNG, c.allTicked || c.png);
        EXPECT_EQ(accepted.ImageTypeOther, c.allTicked || c.other);
        EXPECT_EQ(accepted.BackgroundPath, "C:\\Entered");
        EXPECT_TRUE(accepted.MultiMon);
    }
}

TEST(SettingRows, NameEveryValueOnceAndKeepTheirDefaultsInRange) {
    std::set<std::string> names;
    for (const SettingRow& row : SettingRows()) {
        SCOPED_TRACE(row.valueName);
        EXPECT_TRUE(names.insert(row.valueName).second);
        EXPECT_NE(row.valueName, std::string(kResetTileValue));
        if (std::holds_alternative<std::string Settings::*>(row.member)) {
            EXPECT_NE(row.defaultText, nullptr);
        } else {
            EXPECT_GE(row.defaultNumber, row.range.min);
            EXPECT_LE(row.defaultNumber, row.range.max);
        }
    }
}

} // namespace
} // namespace wv
