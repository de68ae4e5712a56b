// Pictures from several folders: the catalogue of the list, the picks over it, and what is
// remembered of a folder that is away for a while.
#include "bmp_fixtures.h"
#include "catalogue.h"
#include "engine_fixture.h"
#include "file_name.h"
#include "wallpaper_engine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace wv {
namespace {

using Texts = std::vector<std::string>;

constexpr const char* kTempBitmap = "C:\\Temp\\wallpaper.bmp";

class PictureFoldersTest : public ::testing::Test, protected MemoryEngine {
protected:
    PictureFoldersTest() {
        settings.TempBitmapPath = kTempBitmap;
        files.AddFolder("C:\\Temp");
        random.Seed(5);
    }

    void AddPicture(const std::string& path) { AddFile(path, MakeBmp({}, {0x112233})); }
    void UseFolders(const Texts& folders) {
        settings.BackgroundPath = folders.front();
        settings.MoreFolders.assign(folders.begin() + 1, folders.end());
    }
    // The full paths of the catalogue of every folder, in its order.
    Texts Catalogued() {
        Catalogue catalogue(text);
        engine.ScanFolders(catalogue);
        Texts paths;
        for (size_t i = 0; i < catalogue.Count(); ++i)
            paths.push_back(PathOf(catalogue, i, settings.BackgroundPath));
        return paths;
    }
    std::string Change() {
        engine.ChangeBackground();
        return engine.Shown().paths.empty() ? std::string() : engine.Shown().paths.front();
    }
};

// The fetched pictures' folder is the last of the list while the online pictures are on, and
// not part of it while they are off; a folder the user listed already is not listed twice.
TEST_F(PictureFoldersTest, TheOnlineFolderEndsTheListWhileOnlinePicturesAreOn) {
    for (const char* path : {"C:\\A\\a.bmp", "C:\\Online\\0123456789abcdef.jpg"})
        AddPicture(path);
    const struct {
        const char* label;
        bool on;
        Texts listed;
        Texts folders;
    } cases[] = {
        {"off", false, {"C:\\A"}, {"C:\\A"}},
        {"on", true, {"C:\\A"}, {"C:\\A", "C:\\Online"}},
        {"on, listed already", true, {"c:\\online", "C:\\A"}, {"c:\\online", "C:\\A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        UseFolders(c.listed);
        settings.OnlinePictures = c.on;
        settings.OnlineFolder = "C:\\Online";
        EXPECT_EQ(PictureFolders(settings), c.folders);
    }
    settings.OnlineFolder.clear();
    EXPECT_EQ(PictureFolders(settings), (Texts{"c:\\online", "C:\\A"}));
    UseFolders({"C:\\A"});
    settings.OnlineFolder = "C:\\Online";
    EXPECT_EQ(Catalogued(), (Texts{"C:\\A\\a.bmp", "C:\\Online\\0123456789abcdef.jpg"}));
}

// Each folder sorted within itself, the folders in the list's order, a picture that two folders
// of the list reach taken once, with the first of them; a folder that is away adds nothing.
TEST_F(PictureFoldersTest, TheCatalogueTakesEveryFolderOnceInTheListsOrder) {
    for (const char* path : {"C:\\A\\b.bmp", "C:\\A\\a.bmp", "C:\\A\\Sub\\d.bmp",
                             "C:\\A\\Sub\\c.bmp", "D:\\B\\f.bmp", "D:\\B\\E.bmp"})
        AddPicture(path);
    folders.AddLink("D:\\Link", "C:\\A\\Sub");
    struct Case {
        const char* label;
        Texts folders;
        bool recurse;
        // By identity only: a link is the same folder under another path.
        bool needsIdentity;
        Texts expected;
    };
    const Case cases[] = {
        {"two folders",
         {"C:\\A", "D:\\B"},
         false,
         false,
         {"C:\\A\\a.bmp", "C:\\A\\b.bmp", "D:\\B\\E.bmp", "D:\\B\\f.bmp"}},
        {"the other order",
         {"D:\\B", "C:\\A"},
         false,
         false,
         {"D:\\B\\E.bmp", "D:\\B\\f.bmp", "C:\\A\\a.bmp", "C:\\A\\b.bmp"}},
        {"a folder inside the first",
         {"C:\\A", "C:\\A\\Sub"},
         true,
         false,
         {"C:\\A\\a.bmp", "C:\\A\\b.bmp", "C:\\A\\Sub\\c.bmp", "C:\\A\\Sub\\d.bmp"}},
        {"a folder inside the first, not recursing",
         {"C:\\A", "C:\\A\\Sub"},
         false,
         false,
         {"C:\\A\\a.bmp", "C:\\A\\b.bmp", "C:\\A\\Sub\\c.bmp", "C:\\A\\Sub\\d.bmp"}},
        {"the folder inside first",
         {"C:\\A\\Sub", "C:\\A"},
         true,
         false,
         {"C:\\A\\Sub\\c.bmp", "C:\\A\\Sub\\d.bmp", "C:\\A\\a.bmp", "C:\\A\\b.bmp"}},
        {"one folder twice, spelt otherwise",
         {"C:\\A", "c:\\a\\", "C:\\\\A"},
         false,
         false,
         {"C:\\A\\a.bmp", "C:\\A\\b.bmp"}},
        {"a link to a folder of the list",
         {"C:\\A\\Sub", "D:\\Link"},
         false,
         true,
         {"C:\\A\\Sub\\c.bmp", "C:\\A\\Sub\\d.bmp"}},
        {"a link into the first's tree",
         {"C:\\A", "D:\\Link"},
         true,
         true,
         {"C:\\A\\a.bmp", "C:\\A\\b.bmp", "C:\\A\\Sub\\c.bmp", "C:\\A\\Sub\\d.bmp"}},
        {"a folder away between two",
         {"C:\\A", "E:\\Away", "D:\\B"},
         false,
         false,
         {"C:\\A\\a.bmp", "C:\\A\\b.bmp", "D:\\B\\E.bmp", "D:\\B\\f.bmp"}},
        {"the first folder away",
         {"E:\\Away", "D:\\B"},
         false,
         false,
         {"D:\\B\\E.bmp", "D:\\B\\f.bmp"}},
    };
    for (const bool withIdentity : {true, false}) {
        search.withIdentity = withIdentity;
        for (const Case& c : cases) {
            if (c.needsIdentity && !withIdentity)
                continue;
            SCOPED_TRACE(std::string(c.label) + (withIdentity ? "" : ", no identities"));
            UseFolders(c.folders);
            settings.RecurseDirs = c.recurse;
            EXPECT_EQ(Catalogued(), c.expected);
        }
    }
}

// Cycled order goes through the folders in the list's order; the tip names a picture within
// its folder, and a picture shown again is followed in its own folder.
TEST_F(PictureFoldersTest, CycledOrderGoesThroughTheFoldersInTurn) {
    for (const char* path : {"C:\\A\\a.bmp", "C:\\A\\b.bmp", "D:\\B\\c.bmp"})
        AddPicture(path);
    UseFolders({"C:\\A", "D:\\B"});
    settings.OrderRandom = false;
    engine.Picker().LastIndex = 0;
    const struct {
        const char* shown;
        const char* tip;
    } expected[] = {{"C:\\A\\b.bmp", "b.bmp"},
                    {"D:\\B\\c.bmp", "c.bmp"},
                    {"C:\\A\\a.bmp", "a.bmp"},
                    {"C:\\A\\b.bmp", "b.bmp"}};
    for (const auto& e : expected) {
        EXPECT_EQ(Change(), e.shown);
        EXPECT_EQ(engine.CurrentImage(), e.tip);
    }
    engine.ShowAgain(HistoryEntry{{"D:\\B\\c.bmp"}, {}});
    EXPECT_EQ(engine.CurrentImage(), "c.bmp");
    EXPECT_EQ(engine.Picker().LastIndex, 2);
    EXPECT_EQ(Change(), "C:\\A\\a.bmp");
}

// Random order draws over every folder's pictures; with no repeats each of them comes once in a
// round.
TEST_F(PictureFoldersTest, RandomOrderDrawsOverEveryFolder) {
    const Texts all = {"C:\\A\\a.bmp", "C:\\A\\b.bmp", "D:\\B\\c.bmp", "D:\\B\\d.bmp",
                       "F:\\C\\e.bmp"};
    for (const std::string& path : all)
        AddPicture(path);
    UseFolders({"C:\\A", "D:\\B", "F:\\C"});
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i)
        seen.insert(Change());
    EXPECT_EQ(seen, std::set<std::string>(all.begin(), all.end()));

    settings.NoRepeats = true;
    engine.ShownInRound().Clear();
    std::set<std::string> round;
    for (size_t i = 0; i < all.size(); ++i)
        round.insert(Change());
    EXPECT_EQ(round, std::set<std::string>(all.begin(), all.end()));
}

// A folder that is away (a disk unplugged) is simply absent from the change: the pictures of the
// round, the favourites and the pictures never to show that lie in it stay remembered for when it
// is back. In a folder that is there, a picture that is gone leaves both, and a new one joins the
// catalogue.
TEST_F(PictureFoldersTest, AFolderAwayKeepsWhatIsRememberedOfIt) {
    for (const char* path : {"C:\\A\\a.bmp", "C:\\A\\b.bmp", "C:\\A\\gone.bmp", "E:\\USB\\c.bmp",
                             "E:\\USB\\d.bmp", "E:\\USB\\never.bmp"})
        AddPicture(path);
    for (const bool usbFirst : {false, true}) {
        SCOPED_TRACE(usbFirst ? "the away folder first" : "the away folder second");
        UseFolders(usbFirst ? Texts{"E:\\USB", "C:\\A"} : Texts{"C:\\A", "E:\\USB"});
        settings.NoRepeats = true;
        engine.Excluded() = PathSet::FromLines({"C:\\A\\gone.bmp", "E:\\USB\\never.bmp"});
        engine.ShownInRound() = PathSet::FromLines({"C:\\A\\gone.bmp", "E:\\USB\\c.bmp"});
        engine.Favourites() =
            PathSet::FromLines({"C:\\A\\a.bmp", "C:\\A\\gone.bmp", "E:\\USB\\d.bmp"});

        folders.Remove("E:\\USB");
        RemoveFile("C:\\A\\gone.bmp");
        AddPicture("C:\\A\\new.bmp");
        EXPECT_EQ(Catalogued(), (Texts{"C:\\A\\a.bmp", "C:\\A\\b.bmp", "C:\\A\\new.bmp"}));
        Change();
        EXPECT_EQ(engine.Excluded().Lines(), Texts{"E:\\USB\\never.bmp"});
        EXPECT_TRUE(engine.ShownInRound().Contains("E:\\USB\\c.bmp"));
        EXPECT_FALSE(engine.ShownInRound().Contains("C:\\A\\gone.bmp"));
        EXPECT_EQ(engine.Favourites().Lines(), (Texts{"C:\\A\\a.bmp", "E:\\USB\\d.bmp"}));

        // Back: what it remembered still holds.
        for (const char* path : {"E:\\USB\\c.bmp", "E:\\USB\\d.bmp", "E:\\USB\\never.bmp"})
            AddPicture(path);
        RemoveFile("C:\\A\\new.bmp");
        std::set<std::string> shown;
        for (int i = 0; i < 12; ++i)
            shown.insert(Change());
        EXPECT_EQ(shown.count("E:\\USB\\never.bmp"), 0u);
        EXPECT_EQ(shown.size(), 4u);
        EXPECT_EQ(engine.Excluded().Lines(), Texts{"E:\\USB\\never.bmp"});
        AddPicture("C:\\A\\gone.bmp");
    }
}

// The catalogue of each part of the day: its own folders and those for always. What is
// remembered of the other part's pictures stays while their folders are not scanned.
TEST_F(PictureFoldersTest, TheCatalogueIsTheFoldersOfThePartOfTheDay) {
    for (const char* path : {"C:\\All\\a.bmp", "D:\\Day\\d.bmp", "D:\\Day\\e.bmp",
                             "N:\\Night\\n.bmp", "N:\\Night\\o.bmp"})
        AddPicture(path);
    UseFolders({"D:\\Day", "C:\\All", "N:\\Night"});
    settings.BackgroundPathTime = FolderTime::Day;
    settings.MoreFoldersTimes = {"Always", "Night"};
    settings.NoRepeats = true;
    engine.Part = DayPart::Day;
    EXPECT_EQ(Catalogued(), (Texts{"D:\\Day\\d.bmp", "D:\\Day\\e.bmp", "C:\\All\\a.bmp"}));
    engine.Part = DayPart::Night;
    EXPECT_EQ(Catalogued(), (Texts{"C:\\All\\a.bmp", "N:\\Night\\n.bmp", "N:\\Night\\o.bmp"}));

    engine.Excluded() = PathSet::FromLines({"D:\\Day\\e.bmp"});
    engine.ShownInRound() = PathSet::FromLines({"D:\\Day\\d.bmp"});
    // The night's round, short of its end (which starts every round over).
    std::set<std::string> shown = {Change(), Change()};
    EXPECT_EQ(shown.size(), 2u);
    for (const std::string& path : shown)
        EXPECT_NE(path.rfind("D:\\", 0), 0u) << path;
    EXPECT_EQ(engine.Excluded().Lines(), Texts{"D:\\Day\\e.bmp"});
    EXPECT_TRUE(engine.ShownInRound().Contains("D:\\Day\\d.bmp"));
    // Random order, many draws: only the night's pictures and those for always.
    settings.NoRepeats = false;
    for (int i = 0; i < 12; ++i)
        shown.insert(Change());
    EXPECT_EQ(shown,
              (std::set<std::string>{"C:\\All\\a.bmp", "N:\\Night\\n.bmp", "N:\\Night\\o.bmp"}));
}

// A picture that no folder of the list holds any more (its folder taken off the list) is
// forgotten as a gone picture is: once its folder is there without it (a favourite that is
// still there stays).
TEST_F(PictureFoldersTest, AFolderTakenOffTheListIsForgottenWhenItsPicturesAreGone) {
    AddPicture("C:\\A\\a.bmp");
    AddPicture("E:\\Old\\other.bmp");
    UseFolders({"C:\\A"});
    settings.NoRepeats = true;
    engine.Excluded() = PathSet::FromLines({"E:\\Old\\x.bmp"});
    engine.ShownInRound() = PathSet::FromLines({"E:\\Old\\y.bmp"});
    engine.Favourites() = PathSet::FromLines({"E:\\Old\\z.bmp", "E:\\Old\\other.bmp"});
    Change();
    EXPECT_EQ(engine.Excluded().Count(), 0u);
    EXPECT_EQ(engine.Favourites().Lines(), Texts{"E:\\Old\\other.bmp"}) << "still there";
    EXPECT_FALSE(engine.ShownInRound().Contains("E:\\Old\\y.bmp"));
}

TEST(NameInFolders, NamesAPictureWithinTheFirstFolderThatHoldsIt) {
    const Texts folders = {"C:\\A\\Sub", "C:\\A", "D:\\"};
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\A\\Sub\\x.jpg", "x.jpg"},
        {"C:\\A\\y.jpg", "y.jpg"},
        {"C:\\A\\Other\\z.jpg", "Other\\z.jpg"},
        {"D:\\\\w.jpg", "w.jpg"},
        {"E:\\v.jpg", "E:\\v.jpg"},
        {"C:\\AB\\u.jpg", "C:\\AB\\u.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameInFolders(c.path, folders), c.name) << c.path;
}

} // namespace
} // namespace wv
