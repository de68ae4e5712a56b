// A folder for each display: the identity a display is known by, its settings in the registry,
// and each display's pick from its own folder with one picture per display.
#include "bmp_fixtures.h"
#include "display_settings.h"
#include "engine_fixture.h"
#include "registry.h"
#include "wallpaper_engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wv {
namespace {

using Texts = std::vector<std::string>;

TEST(DisplaySettings, TheIdentityAndItsKey) {
    const struct {
        const char* name;
        const char* monitorId;
        const char* identity;
        const char* key; // below kSettingsKey\Displays
    } cases[] = {
        {"\\\\.\\DISPLAY1", "\\\\?\\DISPLAY#DEL4065#5&1&0&UID1#{e6f07b5f}",
         "\\\\?\\DISPLAY#DEL4065#5&1&0&UID1#{e6f07b5f}",
         "%5C%5C?%5CDISPLAY#DEL4065#5&1&0&UID1#{e6f07b5f}"},
        {"\\\\.\\DISPLAY2", "", "\\\\.\\DISPLAY2", "%5C%5C.%5CDISPLAY2"},
        {"\\\\.\\DISPLAY3", "MON%5C", "MON%5C", "MON%255C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayDevice device;
        device.name = c.name;
        device.monitorId = c.monitorId;
        EXPECT_EQ(DisplayIdentity(device), c.identity);
        EXPECT_EQ(DisplaySettingsKey(c.identity),
                  std::string(kSettingsKey) + "\\Displays\\" + c.key);
    }
    // Two identities never share a key, though one holds what the other's key escapes to.
    EXPECT_NE(DisplaySettingsKey("A\\B"), DisplaySettingsKey("A%5CB"));
}

TEST(DisplaySettings, AFolderIsTheListsOneElseEveryFolder) {
    FakeTextRules text;
    const Texts folders = {"C:\\Pics", "D:\\Art", "E:\\"};
    const struct {
        const char* stored;
        const char* assigned;
    } cases[] = {
        {"", ""},
        {"D:\\Art", "D:\\Art"},
        {"d:\\ART", "D:\\Art"}, // case ignored, the list's spelling
        {"C:\\Pics", "C:\\Pics"},
        {"E:\\", "E:\\"},
        {"F:\\Gone", ""}, // taken off the list
        {"D:\\Art\\Sub", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssignedFolder({c.stored}, folders, text), c.assigned) << c.stored;
}

TEST(DisplaySettings, ACaptionNamesTheNumberTheSizeAndThePrimary) {
    EXPECT_EQ(DisplayCaption(0, 2560, 1440, true), "1: 2560 x 1440 (primary)");
    EXPECT_EQ(DisplayCaption(1, 1080, 1920, false), "2: 1080 x 1920");
}

TEST(DisplaySettings, StoredInASubkeyPerDisplayAndReadBackFirstSeenAsEveryFolder) {
    MemoryRegistry registry;
    const std::string seen = "\\\\?\\DISPLAY#SEEN#1", fresh = "\\\\?\\DISPLAY#NEW#2";
    SaveDisplaySettings(registry, seen, {"D:\\Art"});
    EXPECT_EQ(LoadDisplaySettings(registry, seen).Folder, "D:\\Art");
    RegistryValue value;
    ASSERT_TRUE(registry.Open(RootKey::CurrentUser, DisplaySettingsKey(seen), false));
    ASSERT_TRUE(registry.Open(RootKey::CurrentUser, DisplaySettingsKey(seen), false)
                    ->Query("Folder", value));
    EXPECT_EQ(value.type, kRegSz);
    EXPECT_EQ(LoadDisplaySettings(registry, fresh).Folder, "");
    EXPECT_FALSE(registry.Open(RootKey::CurrentUser, DisplaySettingsKey(fresh), false))
        << "reading creates nothing";
    EXPECT_EQ(LoadDisplaySettings(registry, fresh).PictureSize, kDialogPictureSize);
    SaveDisplaySettings(registry, seen, {"", static_cast<int32_t>(PictureSizing::Fit)});
    EXPECT_EQ(LoadDisplaySettings(registry, seen).Folder, "");
    EXPECT_EQ(LoadDisplaySettings(registry, seen).PictureSize,
              static_cast<int32_t>(PictureSizing::Fit));
    ASSERT_TRUE(registry.Open(RootKey::CurrentUser, DisplaySettingsKey(seen), false)
                    ->Query("PictureSize", value));
    EXPECT_EQ(value.type, kRegDword);
    EXPECT_EQ(value.data, (std::vector<uint8_t>{2, 0, 0, 0}));
}

TEST(DisplaySettings, ADisplaysOwnSizeTakesThePlaceOfTheDialogsButNotOfSpan) {
    const struct {
        int32_t own;
        PictureSizing dialog, expected;
    } cases[] = {
        {kDialogPictureSize, PictureSizing::Fill, PictureSizing::Fill},
        {0, PictureSizing::Fill, PictureSizing::Centre},
        {1, PictureSizing::Centre, PictureSizing::Fill},
        {2, PictureSizing::Centre, PictureSizing::Fit},
        {3, PictureSizing::Fit, PictureSizing::Fit}, // Span is no display's own
        {99, PictureSizing::Centre, PictureSizing::Centre},
        {1, PictureSizing::Span, PictureSizing::Span},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplaySizing({"", c.own}, c.dialog), c.expected) << c.own;
}

// The dialog lists the displays attached now, by the size of their mode, the primary marked; a
// mirror, a device without flags and one not attached to the desktop are not listed.
TEST(DisplaySettings, TheAttachedDisplaysAreListedInTheirDevicesOrder) {
    FakeDisplays displays;
    displays.AddDisplay(0, 0, 2560, 1440).monitorId = "MON-1";
    FakeDisplays::Device& registryOnly = displays.AddDisplay(2560, 0, 1080, 1920);
    registryOnly.current.reset();
    FakeDisplays::Device mirror;
    mirror.name = "\\\\.\\DISPLAYV1";
    mirror.stateFlags = kDisplayAttachedToDesktop | kDisplayMirroringDriver;
    displays.devices.push_back(mirror);
    FakeDisplays::Device detached;
    detached.name = "\\\\.\\DISPLAY9";
    detached.stateFlags = 0x10;
    detached.current = DisplayMode{0, 0, 800, 600};
    displays.devices.push_back(detached);
    const std::vector<AttachedDisplay> attached = AttachedDisplays(displays);
    ASSERT_EQ(attached.size(), 2u);
    EXPECT_EQ(attached[0].identity, "MON-1");
    EXPECT_EQ(DisplayCaption(0, attached[0].width, attached[0].height, attached[0].primary),
              "1: 2560 x 1440 (primary)");
    EXPECT_EQ(attached[1].identity, "\\\\.\\DISPLAY2");
    EXPECT_EQ(DisplayCaption(1, attached[1].width, attached[1].height, attached[1].primary),
              "2: 1080 x 1920");
}

// Folders A and B of two pictures each (and a third in B), and displays 10 pixels square side
// by side, each known by its monitor.
class DisplayFoldersTest : public ::testing::Test, protected MemoryEngine {
protected:
    DisplayFoldersTest() {
        settings.BackgroundPath = "C:\\A";
        settings.MoreFolders = {"D:\\B"};
        settings.TempBitmapPath = "C:\\Temp\\wallpaper.bmp";
        settings.MultiMon = true;
        files.AddFolder("C:\\Temp");
        for (const char* path :
             {"C:\\A\\a1.bmp", "C:\\A\\a2.bmp", "D:\\B\\b1.bmp", "D:\\B\\b2.bmp", "D:\\B\\b3.bmp"})
            AddFile(path, MakeBmp({}, {0x112233}));
        random.Seed(11);
    }
    void Attach(const Texts& monitors) {
        displays.devices.clear();
        for (size_t i = 0; i < monitors.size(); ++i)
            displays.AddDisplay(static_cast<int32_t>(i) * 10, 0, 10, 10).monitorId = monitors[i];
        displays.FitVirtualScreen();
    }
    void Assign(const std::string& monitor, const std::string& folder) {
        SaveDisplaySettings(registry, monitor, {folder});
    }
    // The folder part of each display's picture over changes, a set per display.
    std::vector<std::set<std::string>> FoldersShown(int changes) {
        std::vector<std::set<std::string>> shown;
        for (int i = 0; i < changes; ++i) {
            engine.ChangeBackground();
            shown.resize(engine.Shown().paths.size());
            for (size_t d = 0; d < engine.Shown().paths.size(); ++d) {
                const std::string& path = engine.Shown().paths[d];
                shown[d].insert(path.substr(0, path.rfind('\\')));
            }
        }
        return shown;
    }
};

// A display gets its own folder back whatever order the displays come in, after an unplug and a
// plug back in; a display seen for the first time takes every folder.
TEST_F(DisplayFoldersTest, AnAssignmentFollowsItsDisplay) {
    using Sets = std::vector<std::set<std::string>>;
    const std::set<std::string> onlyB = {"D:\\B"}, both = {"C:\\A", "D:\\B"};
    Assign("MON-B", "D:\\B");
    Assign("MON-A", ""); // every folder, stored
    const struct {
        const char* label;
        Texts monitors;
        Sets expected;
    } steps[] = {
        {"docked", {"MON-A", "MON-B"}, {both, onlyB}},
        {"docked the other way round", {"MON-B", "MON-A"}, {onlyB, both}},
        {"unplugged", {"MON-A"}, {both}},
        {"plugged in again", {"MON-A", "MON-B"}, {both, onlyB}},
        {"a new display", {"MON-NEW", "MON-B"}, {both, onlyB}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        Attach(step.monitors);
        EXPECT_EQ(FoldersShown(30), step.expected);
    }
    EXPECT_FALSE(registry.Open(RootKey::CurrentUser, DisplaySettingsKey("MON-NEW"), false));
}

// Without a monitor's name the adapter's device name is the identity; a folder no longer in the
// list, one that is away, and Span give every folder; with one folder there is nothing to choose.
TEST_F(DisplayFoldersTest, WhereAnAssignmentGivesWay) {
    const std::set<std::string> onlyB = {"D:\\B"}, both = {"C:\\A", "D:\\B"};
    Attach({"", ""});
    Assign("\\\\.\\DISPLAY2", "D:\\B");
    EXPECT_EQ(FoldersShown(30), (std::vector<std::set<std::string>>{both, onlyB}));

    Assign("\\\\.\\DISPLAY2", "F:\\Elsewhere");
    EXPECT_EQ(FoldersShown(30), (std::vector<std::set<std::string>>{both, both}));

    Assign("\\\\.\\DISPLAY2", "D:\\B");
    folders.Remove("D:\\B");
    EXPECT_EQ(FoldersShown(10), (std::vector<std::set<std::string>>{{"C:\\A"}, {"C:\\A"}}));
    for (const char* path : {"D:\\B\\b1.bmp", "D:\\B\\b2.bmp", "D:\\B\\b3.bmp"})
        AddFile(path, MakeBmp({}, {0x112233}));

    settings.PictureSize = PictureSizing::Span;
    EXPECT_EQ(FoldersShown(30), (std::vector<std::set<std::string>>{both}));
    settings.PictureSize = PictureSizing::Centre;

    settings.BackgroundPath = "D:\\B";
    settings.MoreFolders.clear();
    Assign("\\\\.\\DISPLAY1", "C:\\A"); // no longer in the list
    EXPECT_EQ(FoldersShown(5), (std::vector<std::set<std::string>>{onlyB, onlyB}));
}

// In cycled order a display with a folder goes through that folder's pictures in their order,
// and the display with every folder through all of them, neither taking the other's turn.
TEST_F(DisplayFoldersTest, CycledOrderGoesThroughEachFolderOnItsOwn) {
    settings.OrderRandom = false;
    Attach({"MON-A", "MON-B"});
    Assign("MON-B", "D:\\B");
    engine.Picker().LastIndex = 0; // no random first pick
    const std::vector<Texts> expected = {
        {"C:\\A\\a2.bmp", "D:\\B\\b1.bmp"}, {"D:\\B\\b1.bmp", "D:\\B\\b2.bmp"},
        {"D:\\B\\b2.bmp", "D:\\B\\b3.bmp"}, {"D:\\B\\b3.bmp", "D:\\B\\b1.bmp"},
        {"C:\\A\\a1.bmp", "D:\\B\\b2.bmp"},
    };
    for (const Texts& paths : expected) {
        engine.ChangeBackground();
        EXPECT_EQ(engine.Shown().paths, paths);
    }
    EXPECT_EQ(engine.CurrentImage(), "b2.bmp") << "named within its folder";
}

// With no repeats the round goes through a display's folder on its own: its pictures come once
// each, and when they are all shown only their part of the round starts over.
TEST_F(DisplayFoldersTest, TheRoundOfNoRepeatsWorksPerFolder) {
    settings.NoRepeats = true;
    Attach({"MON-B"});
    Assign("MON-B", "D:\\B");
    engine.ShownInRound() = PathSet::FromLines({"C:\\A\\a1.bmp"});
    std::set<std::string> round;
    for (int i = 0; i < 3; ++i) {
        engine.ChangeBackground();
        round.insert(engine.Shown().paths.at(0));
    }
    EXPECT_EQ(round, (std::set<std::string>{"D:\\B\\b1.bmp", "D:\\B\\b2.bmp", "D:\\B\\b3.bmp"}));
    engine.ChangeBackground();
    EXPECT_EQ(engine.Shown().paths.at(0).rfind("D:\\B\\", 0), 0u);
    EXPECT_TRUE(engine.ShownInRound().Contains("C:\\A\\a1.bmp"))
        << "the other folder's round stays";
    EXPECT_EQ(engine.ShownInRound().Count(), 2u);
}

// Next on This Display: the display under the pointer gets the pick a change would give it
// (from its own folder), every other display keeps its picture; nothing where the pointer is
// over no display, it cannot be had, or the entry is no composition.
TEST_F(DisplayFoldersTest, TheDisplayUnderThePointerAloneGetsANewPicture) {
    Attach({"MON-A", "MON-B", "MON-C"});
    Assign("MON-B", "D:\\B");
    settings.OrderRandom = false;
    engine.Picker().LastIndex = 0;
    engine.ChangeBackground();
    const HistoryEntry first = engine.Shown();
    ASSERT_EQ(first.paths.size(), 3u);
    const struct {
        const char* label;
        std::optional<std::pair<int32_t, int32_t>> pointer;
        int changed; // the display that gets a new picture; -1 none
    } cases[] = {
        {"over the second", std::make_pair(15, 3), 1},
        {"over the first's corner", std::make_pair(0, 0), 0},
        {"over the third's last pixel", std::make_pair(29, 9), 2},
        {"below every display", std::make_pair(5, 10), -1},
        {"left of every display", std::make_pair(-1, 5), -1},
        {"nowhere to be had", std::nullopt, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        displays.pointer = c.pointer;
        engine.ShowAgain(first);
        const bool changed = engine.ChangeDisplayUnderPointer(first);
        EXPECT_EQ(changed, c.changed >= 0);
        if (!changed) {
            EXPECT_EQ(engine.Shown(), first) << "nothing done";
            continue;
        }
        EXPECT_EQ(engine.Shown().layout, first.layout);
        for (size_t d = 0; d < 3; ++d) {
            if (static_cast<int>(d) == c.changed)
                EXPECT_NE(engine.Shown().paths[d], first.paths[d]) << d;
            else
                EXPECT_EQ(engine.Shown().paths[d], first.paths[d]) << d;
        }
        if (c.changed == 1)
            EXPECT_EQ(engine.Shown().paths[1].rfind("D:\\B\\", 0), 0u) << "from its folder";
    }
    displays.pointer = std::make_pair(15, 3);
    EXPECT_FALSE(engine.ChangeDisplayUnderPointer(HistoryEntry{{"C:\\A\\a1.bmp"}, {}}))
        << "one picture on the desktop";
}

} // namespace
} // namespace wv
