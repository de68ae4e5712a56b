// The history and the sets of paths as lines, and the small files they are remembered in.
#include "fake_settings_environment.h"
#include "history.h"
#include "memory_files.h"
#include "path_set.h"
#include "remembered_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wv {
namespace {

using Texts = std::vector<std::string>;

HistoryEntry Single(int number) { return {{"C:\\P\\" + std::to_string(number) + ".jpg"}, {}}; }

TEST(History, KeepsTheNewestHundredAndTheOneShowing) {
    History history;
    EXPECT_EQ(history.Showing(), nullptr);
    EXPECT_TRUE(history.Lines().empty());
    for (int i = 1; i <= 105; ++i)
        history.Record(Single(i));
    EXPECT_EQ(history.Count(), History::kLimit);
    EXPECT_EQ(history.At(0), Single(6));
    EXPECT_EQ(*history.Showing(), Single(105));
    const auto any = [](const HistoryEntry&) { return true; };
    EXPECT_EQ(history.Later(any), std::nullopt);
    EXPECT_EQ(history.Earlier(any), 98u);
    history.ShowAt(0);
    EXPECT_EQ(history.Earlier(any), std::nullopt);
    EXPECT_EQ(history.Later([](const HistoryEntry& e) { return e != Single(7); }), 2u);
    // Recording goes on at the newest end, whatever shows.
    history.Record(Single(106));
    EXPECT_EQ(history.At(0), Single(7));
    EXPECT_EQ(*history.Showing(), Single(106));
}

TEST(History, LinesDescribeEveryEntry) {
    History history;
    history.Record(Single(1));
    history.Record(
        {{"C:\\P\\ä ö.jpg", "D:\\東京 ß ✓.png"}, {{-1280, -24, 1280, 1024}, {0, 0, 3840, 2160}}});
    history.Record(Single(3));
    history.ShowAt(1);
    const Texts lines = history.Lines();
    EXPECT_EQ(lines, (Texts{"showing 1", "picture\tC:\\P\\1.jpg",
                            "composed\t-1280 -24 1280 1024\tC:\\P\\ä ö.jpg\t0 0 3840 "
                            "2160\tD:\\東京 ß ✓.png",
                            "picture\tC:\\P\\3.jpg"}));
    const History read = History::FromLines(lines);
    EXPECT_EQ(read.Lines(), lines);
    EXPECT_EQ(read.Showing()->layout[0], (DisplayPlace{-1280, -24, 1280, 1024}));
}

// A display that a composition gave no picture (the folder had none for it then) shows the
// desktop colour; its entry says so in a line the reader takes back.
TEST(History, ADisplayWithoutAPictureIsRememberedAsSuch) {
    History history;
    const HistoryEntry composed = {{"C:\\P\\a.jpg", ""},
                                   {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}};
    history.Record(composed);
    const Texts lines = history.Lines();
    EXPECT_EQ(lines, (Texts{"showing 0", "composed\t0 0 1920 1080\tC:\\P\\a.jpg\t1920 0 1280 "
                                         "1024\t" +
                                             std::string(History::kNoPicture)}));
    const History read = History::FromLines(lines);
    ASSERT_EQ(read.Count(), 1u);
    EXPECT_EQ(read.At(0), composed);
    EXPECT_EQ(
        History::FromLines({"showing 0", "picture\t" + std::string(History::kNoPicture)}).Count(),
        0u)
        << "one picture on the desktop is always a picture";
}

// A damaged line costs only itself: the other entries are kept, the one showing stays the one
// showing (the one before it when it is the damaged one, else the first); without a usable
// first line, the newest shows.
TEST(History, ADamagedLineCostsOnlyItself) {
    const std::string a = "picture\tC:\\a.jpg", b = "picture\tC:\\b.jpg", c = "picture\tC:\\c.jpg";
    const struct {
        Texts lines, read;
    } cases[] = {
        {{"showing 0"}, {}},
        {{"showing 1", a}, {"showing 0", a}},
        {{"showing -1", a, b}, {"showing 1", a, b}},
        {{"showing 0 ", a, b}, {"showing 1", a, b}},
        {{"showing x", a, b}, {"showing 1", a, b}},
        {{a, b}, {"showing 1", a, b}},
        {{"showing 0", "picture\tC:\\a.jpg\tC:\\b.jpg"}, {}},
        {{"showing 0", "composed"}, {}},
        {{"showing 0", "composed\t0 0 1 1\tC:\\a.jpg\t0 0 1 1"}, {}},
        {{"showing 0", "composed\t0 0 1 x\tC:\\a.jpg"}, {}},
        {{"showing 0", "composed\t0 0 1 1 1\tC:\\a.jpg"}, {}},
        {{"showing 0", "composed\t0 0 -1 1\tC:\\a.jpg"}, {}},
        {{"showing 0", a, ""}, {"showing 0", a}},
        {{"showing 2", a, "composed\t0 0 1 1\t", c}, {"showing 1", a, c}},
        {{"showing 1", a, "picture", c}, {"showing 0", a, c}},
        {{"showing 0", "picture", b, c}, {"showing 0", b, c}},
        {{"showing 2", a, b, "photo\tC:\\c.jpg"}, {"showing 1", a, b}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.lines));
        EXPECT_EQ(History::FromLines(c.lines).Lines(), c.read);
    }
    // More entries than are kept: the newest are.
    Texts tooMany{"showing " + std::to_string(History::kLimit)};
    for (size_t i = 0; i <= History::kLimit; ++i)
        tooMany.push_back("picture\tC:\\" + std::to_string(i) + ".jpg");
    const History read = History::FromLines(tooMany);
    ASSERT_EQ(read.Count(), History::kLimit);
    EXPECT_EQ(read.At(0), (HistoryEntry{{"C:\\1.jpg"}, {}}));
    EXPECT_EQ(read.Showing(), &read.At(History::kLimit - 1));
}

TEST(PathSet, LinesAreThePathsSortedAndAnEmptyLineIsDamage) {
    PathSet set = PathSet::FromLines({"C:\\b.jpg", "C:\\a.jpg", "C:\\b.jpg"});
    EXPECT_EQ(set.Lines(), (Texts{"C:\\a.jpg", "C:\\b.jpg"}));
    EXPECT_TRUE(set.Contains("C:\\a.jpg"));
    EXPECT_FALSE(set.Contains("c:\\A.jpg")) << "another path is another picture";
    set.RemoveIf([](const std::string& path) { return path == "C:\\a.jpg"; });
    EXPECT_EQ(set.Lines(), Texts{"C:\\b.jpg"});
    EXPECT_EQ(PathSet::FromLines({"C:\\a.jpg", ""}).Count(), 0u);
}

class RememberedFileTest : public ::testing::Test {
protected:
    RememberedFileTest() { files.AddFolder(kFolder); }

    static constexpr const char* kFolder = "C:\\Users\\tester\\AppData\\Local\\Wallvane";
    static constexpr const char* kPath = "C:\\Users\\tester\\AppData\\Local\\Wallvane\\f.txt";

    void Put(const std::string& text) {
        files.AddFile(kPath, std::vector<uint8_t>(text.begin(), text.end()));
    }
    Texts Read() { return ReadRememberedLines(files, kPath, "Head 1"); }

    MemoryFileSystem files;
};

TEST_F(RememberedFileTest, LivesBesideTheDefaultTemporaryBitmap) {
    FakeSettingsEnvironment environment;
    EXPECT_EQ(RememberedFilePath(environment, "f.txt"), kPath);
    EXPECT_TRUE(environment.FolderExists(kFolder));
    environment.canCreateFolders = false;
    environment.existingFolders.clear();
    EXPECT_EQ(RememberedFilePath(environment, "f.txt"), "");
    environment.localAppDataFolder.clear();
    EXPECT_EQ(RememberedFilePath(environment, "f.txt"), "");
}

TEST_F(RememberedFileTest, WrittenWholeAndReadBack) {
    EXPECT_TRUE(WriteRememberedLines(files, kPath, "Head 1", {"C:\\Fotos – Łódź\\a.jpg", "b"}));
    const auto content = files.Content(kPath);
    ASSERT_TRUE(content);
    EXPECT_EQ(std::string(content->begin(), content->end()),
              "Head 1\nC:\\Fotos – Łódź\\a.jpg\nb\n");
    EXPECT_EQ(Read(), (Texts{"C:\\Fotos – Łódź\\a.jpg", "b"}));
    // A write that fails half-way leaves the file as it was, and says so.
    files.SetWriteLimit(8);
    EXPECT_FALSE(WriteRememberedLines(files, kPath, "Head 1", {"c"}));
    files.SetWriteLimit(std::nullopt);
    EXPECT_EQ(Read(), (Texts{"C:\\Fotos – Łódź\\a.jpg", "b"}));
    EXPECT_EQ(files.OpenFiles(), 0);
    // No path, nothing written or read: nothing is left to write.
    EXPECT_TRUE(WriteRememberedLines(files, "", "Head 1", {"c"}));
    EXPECT_EQ(ReadRememberedLines(files, "", "Head 1"), Texts{});
}

TEST_F(RememberedFileTest, ADamagedOrMissingFileReadsAsNothing) {
    EXPECT_EQ(Read(), Texts{});
    const char* const damaged[] = {"", "Head 2\na\n", "Head 1", "Head 1\na", "a\nHead 1\n"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        Put(text);
        EXPECT_EQ(Read(), Texts{});
    }
    Put("Head 1\n");
    EXPECT_EQ(Read(), Texts{});
    files.SetLocked(kPath, true);
    EXPECT_EQ(Read(), Texts{});
    files.SetLocked(kPath, false);
    Put("Head 1\n" + std::string(kRememberedFileLimit, 'a') + "\n");
    EXPECT_EQ(Read(), Texts{});
    Put("Head 1\nabc\n");
    files.SetReadLimit(kPath, 9);
    EXPECT_EQ(Read(), Texts{});
}

} // namespace
} // namespace wv
