// What a change shows and remembers: the entry it records for the history, an entry shown
// again, the pictures left out of every scan, and the round of no repeats.
#include "bmp_fixtures.h"
#include "catalogue.h"
#include "engine_fixture.h"
#include "wallpaper_engine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace wv {
namespace {

using Texts = std::vector<std::string>;

constexpr const char* kRoot = "C:\\Pics";
constexpr const char* kTempBitmap = "C:\\Temp\\wallpaper.bmp";

std::string PathOf(const std::string& name) { return std::string(kRoot) + "\\" + name; }

// Bitmaps (shown as they are on one display, drawn on several) named a.bmp, b.bmp, ... in
// kRoot, and the temporary bitmap's folder.
void AddPictures(MemoryEngine& world, int count, char first = 'a') {
    world.settings.BackgroundPath = kRoot;
    world.settings.TempBitmapPath = kTempBitmap;
    world.files.AddFolder("C:\\Temp");
    for (int i = 0; i < count; ++i)
        world.AddFile(PathOf(std::string(1, static_cast<char>(first + i)) + ".bmp"),
                      MakeBmp({}, {0x112233}));
}

// Displays 10 pixels square side by side, each with its own picture.
void AddDisplays(MemoryEngine& world, int count) {
    for (int i = 0; i < count; ++i)
        world.displays.AddDisplay(i * 10, 0, 10, 10);
    world.displays.FitVirtualScreen();
    world.settings.MultiMon = true;
}

class ShownPicturesTest : public ::testing::Test, protected MemoryEngine {
protected:
    ShownPicturesTest() {
        random.Seed(7);
        AddPictures(0);
    }

    void AddPictures(int count, char first = 'a') { wv::AddPictures(*this, count, first); }
    void AddDisplays(int count) { wv::AddDisplays(*this, count); }
    // The pictures of one change.
    Texts Change() {
        engine.ChangeBackground();
        return engine.Shown().paths;
    }
};

TEST_F(ShownPicturesTest, AChangeRecordsWhatItShowed) {
    folders.AddFolder(kRoot);
    EXPECT_EQ(Change(), Texts{}) << "an empty folder shows nothing";
    AddPictures(3);
    settings.OrderRandom = false;
    const Texts one = Change();
    EXPECT_EQ(one, Texts{PathOf(engine.CurrentImage())});
    EXPECT_FALSE(engine.Shown().Composed());

    displays.AddDisplay(-1280, 0, 1280, 1024);
    displays.AddDisplay(0, 0, 1920, 1080);
    displays.FitVirtualScreen();
    settings.MultiMon = true;
    engine.Picker().LastIndex = 2;
    Change();
    EXPECT_EQ(engine.Shown().paths, (Texts{PathOf("a.bmp"), PathOf("b.bmp")}));
    EXPECT_EQ(engine.Shown().layout,
              (std::vector<DisplayPlace>{{-1280, 0, 1280, 1024}, {0, 0, 1920, 1080}}));

    // A change that fails shows nothing.
    files.SetCreateFails(true);
    EXPECT_NE(ChangeMessage(), "");
    EXPECT_TRUE(engine.Shown().Empty());
}

TEST_F(ShownPicturesTest, AnEntryShownAgainIsDecodedAfreshAndTheNamesFollowIt) {
    AddPictures(4);
    settings.OrderRandom = false;
    engine.Picker().LastIndex = -1;
    for (int i = 0; i < 3; ++i)
        Change();

    engine.ShowAgain({{PathOf("b.bmp")}, {}});
    EXPECT_EQ(desktop.wallpapers.back(), PathOf("b.bmp"));
    EXPECT_EQ(engine.CurrentImage(), "b.bmp");
    EXPECT_EQ(engine.Picker().LastIndex, 1);
    EXPECT_EQ(engine.Shown(), (HistoryEntry{{PathOf("b.bmp")}, {}}));
    // The sorted order goes on from the picture shown.
    EXPECT_EQ(Change(), Texts{PathOf("c.bmp")});

    // A picture outside the folder is named by its path; the order stays where it stood.
    AddFile("D:\\Old\\x.bmp", MakeBmp({}, {0}));
    engine.ShowAgain({{"D:\\Old\\x.bmp"}, {}});
    EXPECT_EQ(engine.CurrentImage(), "D:\\Old\\x.bmp");
    EXPECT_EQ(engine.Picker().LastIndex, 2);
}

// Going forward through the history to an entry of this run's changes takes its picture's index
// as its change left it, without scanning the folder again; an index that does not name the
// picture there (an entry read from the file has none) sends the engine back to the scan.
TEST_F(ShownPicturesTest, AnEntryShownAgainKeepsItsIndexWithoutAScan) {
    AddPictures(4);
    settings.OrderRandom = false;
    engine.Picker().LastIndex = 0;
    Change();
    const HistoryEntry second = engine.Shown(); // b.bmp
    Change();
    Change(); // d.bmp
    ASSERT_EQ(second.paths, Texts{PathOf("b.bmp")});
    const auto withIndex = [&](int32_t index) {
        HistoryEntry entry = second;
        entry.lastIndex = index;
        return entry;
    };
    const struct {
        const char* label;
        HistoryEntry entry;
        bool scans;
    } cases[] = {
        {"as its change recorded it", second, false},
        {"read from the file", HistoryEntry{second.paths, {}}, true},
        {"an index of another picture", withIndex(2), true},
        {"an index past the catalogue", withIndex(40), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        engine.Picker().LastIndex = 3;
        search.searches.clear();
        engine.ShowAgain(c.entry);
        EXPECT_EQ(engine.Picker().LastIndex, 1);
        EXPECT_EQ(engine.CurrentImage(), "b.bmp");
        EXPECT_EQ(search.searches.empty(), !c.scans);
    }
    // A composition's entry names the index of its last display's picture.
    AddDisplays(2);
    engine.Picker().LastIndex = 1;
    Change(); // c.bmp, d.bmp
    const HistoryEntry composed = engine.Shown();
    Change();
    search.searches.clear();
    engine.ShowAgain(composed);
    EXPECT_EQ(engine.Picker().LastIndex, 3);
    EXPECT_TRUE(search.searches.empty());
}

TEST_F(ShownPicturesTest, ACompositionShownAgainGivesEachDisplayItsPicture) {
    AddPictures(3);
    struct Case {
        const char* name;
        HistoryEntry entry;
        Texts shown; // for the displays at x 0, 10 and 20
    };
    const Case cases[] = {
        {"the same layout",
         {{PathOf("c.bmp"), PathOf("a.bmp"), PathOf("b.bmp")},
          {{0, 0, 10, 10}, {10, 0, 10, 10}, {20, 0, 10, 10}}},
         {PathOf("c.bmp"), PathOf("a.bmp"), PathOf("b.bmp")}},
        {"displays in another order",
         {{PathOf("c.bmp"), PathOf("a.bmp"), PathOf("b.bmp")},
          {{20, 0, 10, 10}, {0, 0, 10, 10}, {10, 0, 10, 10}}},
         {PathOf("a.bmp"), PathOf("b.bmp"), PathOf("c.bmp")}},
        {"fewer displays then: by order",
         {{PathOf("b.bmp"), PathOf("c.bmp")}, {{0, 0, 30, 10}, {30, 0, 10, 10}}},
         {PathOf("b.bmp"), PathOf("c.bmp"), PathOf("b.bmp")}},
        {"a display without a picture: the desktop colour",
         {{PathOf("c.bmp"), PathOf("a.bmp"), ""},
          {{0, 0, 10, 10}, {10, 0, 10, 10}, {20, 0, 10, 10}}},
         {PathOf("c.bmp"), PathOf("a.bmp"), ""}},
    };
    AddDisplays(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.ShowAgain(c.entry);
        EXPECT_EQ(engine.Shown().paths, c.shown);
        EXPECT_EQ(engine.Shown().layout.size(), 3u);
        EXPECT_EQ(desktop.wallpapers.back(), kTempBitmap);
        const std::string last =
            c.entry.paths.back().empty() ? c.entry.paths[1] : c.entry.paths.back();
        EXPECT_EQ(engine.CurrentImage(), last.substr(8)) << "the last display with a picture";
    }
}

TEST_F(ShownPicturesTest, ExcludedPicturesAreLeftOutUntilTheirFileIsGone) {
    AddPictures(3);
    engine.Excluded().Add(PathOf("b.bmp"));
    engine.Excluded().Add("D:\\Elsewhere\\z.bmp");
    AddFile("D:\\Elsewhere\\z.bmp", MakeBmp({}, {0}));
    EXPECT_EQ(Scan(), (Texts{"a.bmp", "c.bmp"}));
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(Change(), Texts{PathOf("b.bmp")});
    EXPECT_EQ(engine.Excluded().Count(), 2u);

    // Renamed: another picture, in the catalogue; the excluded path has gone and leaves the list.
    RemoveFile(PathOf("b.bmp"));
    AddFile(PathOf("b2.bmp"), MakeBmp({}, {0}));
    EXPECT_EQ(Scan(), (Texts{"a.bmp", "b2.bmp", "c.bmp"}));
    EXPECT_EQ(engine.Excluded().Count(), 2u) << "dropped at a change, not at any scan";
    Change();
    EXPECT_EQ(engine.Excluded().Lines(), Texts{"D:\\Elsewhere\\z.bmp"});
}

// A folder that is not there for a change (a USB disk, a share not reachable yet) proves none of
// its excluded pictures gone: they stay excluded, also when it comes back. Only a picture whose
// folder is there and holds it no more leaves the list.
TEST_F(ShownPicturesTest, ExcludedPicturesOutliveAChangeWhileTheirFolderIsAway) {
    const std::string sub = PathOf("Sub");
    const std::string inRoot = PathOf("b.bmp"), inSub = sub + "\\s.bmp";
    const struct {
        const char* name;
        bool recurse;
        std::vector<std::string> away; // removed for one change, then back
        Texts kept;                    // the excluded paths after that change, sorted
    } cases[] = {
        {"the whole folder away", true, {kRoot}, {inSub, inRoot}},
        {"the whole folder away, no sub-folders", false, {kRoot}, {inSub, inRoot}},
        {"a sub-folder away", true, {sub}, {inSub, inRoot}},
        {"a sub-folder away, an excluded picture gone", true, {sub, inRoot}, {inSub}},
        {"a picture gone from a sub-folder not scanned", false, {inSub}, {inRoot}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryEngine world;
        world.random.Seed(7);
        world.settings.RecurseDirs = c.recurse;
        const auto present = [&] {
            wv::AddPictures(world, 3);
            world.AddFile(inSub, MakeBmp({}, {0}));
            world.AddFile(sub + "\\t.bmp", MakeBmp({}, {0}));
        };
        present();
        world.engine.Excluded().Add(inRoot);
        world.engine.Excluded().Add(inSub);
        for (const std::string& path : c.away)
            world.RemoveFile(path);
        world.engine.ChangeBackground();
        EXPECT_EQ(world.engine.Excluded().Lines(), c.kept);

        // Back again: what stayed excluded is not shown.
        present();
        for (int i = 0; i < 10; ++i) {
            world.engine.ChangeBackground();
            for (const std::string& path : c.kept)
                EXPECT_NE(world.engine.Shown().paths, Texts{path}) << i;
        }
        EXPECT_EQ(world.engine.Excluded().Lines(), c.kept);
    }
}

// With NoRepeats, every picture once in random order before any again; pictures coming and
// going during the round.
TEST_F(ShownPicturesTest, TheRoundOfNoRepeats) {
    settings.NoRepeats = true;
    AddPictures(5);
    std::set<std::string> round;
    for (int i = 0; i < 3; ++i)
        round.insert(Change().front());
    EXPECT_EQ(round.size(), 3u);
    EXPECT_EQ(engine.ShownInRound().Count(), 3u);

    // A new picture joins the round; a shown picture that goes leaves it; the rest follow.
    AddPictures(1, 'f');
    const std::string gone = *round.begin();
    RemoveFile(gone);
    round.erase(gone);
    for (int i = 0; i < 3; ++i)
        round.insert(Change().front());
    EXPECT_EQ(round.size(), 5u);
    EXPECT_TRUE(round.count(PathOf("f.bmp")));
    EXPECT_FALSE(engine.ShownInRound().Contains(gone));
    EXPECT_EQ(engine.ShownInRound().Count(), 5u);

    // A folder that is not there for a while takes nothing from the round.
    settings.BackgroundPath = "E:\\Gone";
    EXPECT_EQ(Change(), Texts{});
    EXPECT_EQ(engine.ShownInRound().Count(), 5u);
    settings.BackgroundPath = kRoot;

    // The next change starts a new round.
    const std::string next = Change().front();
    EXPECT_EQ(engine.ShownInRound().Lines(), Texts{next});

    // A round remembered from an earlier run goes on.
    engine.ShownInRound() =
        PathSet::FromLines({PathOf("a.bmp"), PathOf("c.bmp"), PathOf("d.bmp"), PathOf("e.bmp")});
    EXPECT_EQ(Change(), Texts{PathOf("f.bmp")});
}

// Off, or in sorted order, the round plays no part: the pick is the plain one (in random order
// with the picture showing drawn again).
TEST_F(ShownPicturesTest, WithoutNoRepeatsThePickIsUnchanged) {
    AddPictures(5);
    for (const bool noRepeatsInSortedOrder : {false, true}) {
        settings.NoRepeats = noRepeatsInSortedOrder;
        settings.OrderRandom = !noRepeatsInSortedOrder;
        random.Seed(3);
        CRandom expected;
        expected.Seed(3);
        engine.Picker().LastIndex = -1;
        int32_t last = -1;
        for (int i = 0; i < 12; ++i) {
            Change();
            if (settings.OrderRandom) {
                int32_t draw;
                do {
                    draw = RandomIndex(expected, 5) % 5;
                } while (draw == last);
                last = draw;
            } else {
                last = last == -1 ? RandomIndex(expected, 5) % 5 : (last + 1) % 5;
            }
            EXPECT_EQ(engine.Picker().LastIndex, last) << i;
        }
        EXPECT_EQ(engine.ShownInRound().Count(), 0u);
    }
}

// In random order a change never gives a display the picture it shows while the folder has
// another: a draw of the picture showing is drawn again, every other draw is the plain one.
TEST(ChangeInRandomOrder, AChangeGivesEachDisplayAnotherPicture) {
    struct Case {
        int pictures, displays;
        bool matchShape;
    };
    const Case cases[] = {{1, 0, false}, {2, 0, false}, {3, 0, false}, {100, 0, false},
                          {2, 2, false}, {3, 2, false}, {2, 0, true},  {3, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictures) + " pictures, " + std::to_string(c.displays) +
                     " displays" + (c.matchShape ? ", shapes matched" : ""));
        MemoryEngine world;
        world.settings.BackgroundPath = kRoot;
        world.settings.TempBitmapPath = kTempBitmap;
        world.settings.MatchOrientation = c.matchShape;
        world.files.AddFolder("C:\\Temp");
        Texts names;
        for (int i = 0; i < c.pictures; ++i) {
            names.push_back("p" + std::to_string(100 + i) + ".bmp");
            world.AddFile(PathOf(names.back()), MakeBmp({}, {0x112233}));
        }
        if (c.displays > 0)
            AddDisplays(world, c.displays);
        world.random.Seed(1);
        CRandom plain;
        plain.Seed(1);
        Texts before;
        for (int change = 0; change < 30; ++change) {
            world.engine.ChangeBackground();
            const Texts shown = world.engine.Shown().paths;
            ASSERT_EQ(shown.size(), static_cast<size_t>(std::max(c.displays, 1))) << change;
            for (size_t display = 0; display < shown.size(); ++display) {
                // The draws the engine should have made: the plain ones, a draw of the
                // picture showing drawn again.
                const std::string showing = before.empty() ? "" : before[display];
                std::string expected;
                do {
                    expected = PathOf(
                        names[static_cast<size_t>(RandomIndex(plain, names.size()) % c.pictures)]);
                } while (c.pictures > 1 && expected == showing);
                EXPECT_EQ(shown[display], expected)
                    << "change " << change << " display " << display;
                if (c.pictures > 1)
                    EXPECT_NE(shown[display], showing) << "change " << change;
            }
            if (change == 0 && c.pictures == 100)
                EXPECT_EQ(shown.front(), PathOf("p130.bmp")) << "seeded with 1: 130 modulo 100";
            before = shown;
        }
    }
}

TEST_F(ShownPicturesTest, NoPictureTwiceInOneCompositionWhileThereAreEnough) {
    struct Case {
        int pictures, displays;
    };
    const Case cases[] = {{4, 3}, {3, 3}, {5, 2}, {7, 4}};
    settings.NoRepeats = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictures) + " pictures, " + std::to_string(c.displays) +
                     " displays");
        MemoryEngine world;
        world.settings.NoRepeats = true;
        wv::AddPictures(world, c.pictures);
        wv::AddDisplays(world, c.displays);
        for (int change = 0; change < 10; ++change) {
            world.engine.ChangeBackground();
            const Texts shown = world.engine.Shown().paths;
            EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(),
                      static_cast<size_t>(c.displays))
                << change;
        }
    }
    // Fewer pictures than displays: each appears, some twice.
    AddPictures(2);
    AddDisplays(3);
    const Texts shown = Change();
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 2u);
}

} // namespace
} // namespace wv
