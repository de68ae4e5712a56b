// The lock screen's copies over the in-memory files: what is copied, under which names, what is
// kept and removed, and what is left alone.
#include "fake_settings_environment.h"
#include "fake_text_rules.h"
#include "lock_screen_copies.h"
#include "memory_files.h"
#include "remembered_file.h"
#include "wildcard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace wv {
namespace {

constexpr const char* kFolder = "C:\\Users\\tester\\AppData\\Local\\Wallvane\\Lock screen";

// The search as the system's over the in-memory files, the file system's order being the
// listing's.
class FilesSearch : public FileSearch {
public:
    explicit FilesSearch(MemoryFileSystem& files) : files_(files) {}
    void Search(const std::string& pattern, uint32_t attrSet,
                const std::function<void(const FoundFile&)>& visit) override {
        const size_t slash = pattern.find_last_of('\\');
        const std::string folder = pattern.substr(0, slash);
        for (const std::string& name : files_.List(folder)) {
            const uint32_t attributes = files_.IsFolder(folder + "\\" + name) ? kAttrDirectory : 0;
            if ((attributes & ~attrSet & 0x1E) == 0 &&
                MatchesWildcard(pattern.substr(slash + 1), name))
                visit({name, attributes});
        }
    }
    FolderId FolderIdentity(const std::string&) override { return {}; }

private:
    MemoryFileSystem& files_;
};

// Folders made by EnsureFolder are made in the files too.
class FilesEnvironment : public FakeSettingsEnvironment {
public:
    explicit FilesEnvironment(MemoryFileSystem& files) : files_(files) {}
    bool EnsureFolder(const std::string& path) override {
        if (!FakeSettingsEnvironment::EnsureFolder(path))
            return false;
        files_.AddFolder(path);
        return true;
    }

private:
    MemoryFileSystem& files_;
};

std::vector<uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

class LockScreenCopiesTest : public ::testing::Test {
protected:
    LockScreenCopiesTest() {
        settings.LockScreenCopies = true;
        settings.LockScreenFolder = kFolder;
    }

    // The picture number n: C:\Pics\<n>.jpg, holding its own bytes.
    std::string Picture(int n) {
        const std::string path = "C:\\Pics\\" + std::to_string(n) + ".jpg";
        if (!files.Content(path))
            files.AddFile(path, BytesOf("picture " + std::to_string(n)));
        return path;
    }
    std::string CopyOf(const std::string& path) {
        return std::string(kFolder) + "\\" + LockScreenCopies::CopyName(path, text);
    }
    // The names of the files in the folder that are copies, sorted.
    std::vector<std::string> Copies() {
        std::vector<std::string> names;
        for (const std::string& name : files.List(kFolder))
            if (LockScreenCopies::IsCopyName(name) &&
                files.Content(std::string(kFolder) + "\\" + name))
                names.push_back(name);
        return names;
    }
    // The copies' names of the pictures numbered from first to last, sorted as the folder's.
    std::vector<std::string> CopiesOf(int first, int last) {
        std::vector<std::string> names;
        for (int n = first; n <= last; ++n)
            names.push_back(LockScreenCopies::CopyName(Picture(n), text));
        std::sort(names.begin(), names.end());
        return names;
    }
    void Show(LockScreenCopies& copies, int first, int last) {
        for (int n = first; n <= last; ++n)
            copies.PicturesShown({Picture(n)});
    }

    MemoryFileSystem files;
    FilesSearch search{files};
    FakeTextRules text;
    FilesEnvironment environment{files};
    Settings settings;
    LockScreenCopies copies{{files, search, text, environment}, settings};
};

TEST_F(LockScreenCopiesTest, EachPictureShownIsCopiedByteForByteIntoTheFolderMadeForIt) {
    EXPECT_FALSE(files.IsFolder(kFolder));
    const std::string big = "C:\\Pics\\big.png";
    std::vector<uint8_t> bigBytes(200000);
    for (size_t i = 0; i < bigBytes.size(); ++i)
        bigBytes[i] = static_cast<uint8_t>(i * 13 + i / 256);
    files.AddFile(big, bigBytes);
    // A composition: one display without a picture, two with one.
    copies.PicturesShown({"", Picture(1), big});
    EXPECT_TRUE(files.IsFolder(kFolder));
    EXPECT_EQ(files.Content(CopyOf(Picture(1))), BytesOf("picture 1"));
    EXPECT_EQ(files.Content(CopyOf(big)), bigBytes);
    EXPECT_EQ(Copies().size(), 2u);
    EXPECT_EQ(files.OpenFiles(), 0);
}

TEST_F(LockScreenCopiesTest, APictureShownAgainIsNotCopiedTwice) {
    copies.PicturesShown({Picture(1)});
    copies.PicturesShown({Picture(2)});
    // Changed since: a second copy would hold the new bytes.
    files.AddFile(Picture(1), BytesOf("edited"));
    copies.PicturesShown({Picture(1)});
    copies.PicturesShown({"C:\\PICS\\1.JPG", Picture(1)});
    EXPECT_EQ(Copies(), CopiesOf(1, 2));
    EXPECT_EQ(files.Content(CopyOf(Picture(1))), BytesOf("picture 1"));
}

// The last 20 distinct pictures shown, a picture shown again counting as shown last.
TEST_F(LockScreenCopiesTest, TheFolderKeepsTheCopiesOfTheLastTwentyDistinctPictures) {
    Show(copies, 1, 20);
    EXPECT_EQ(Copies(), CopiesOf(1, 20));
    Show(copies, 21, 25);
    EXPECT_EQ(Copies(), CopiesOf(6, 25));
    // 6 shown again is the newest: 7 goes first, then 8.
    copies.PicturesShown({Picture(6)});
    Show(copies, 26, 27);
    std::vector<std::string> expected = CopiesOf(9, 27);
    expected.push_back(LockScreenCopies::CopyName(Picture(6), text));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Copies(), expected);
}

// The order is remembered: a later run removes what was shown longest ago, and copies from
// before that it does not know (another folder setting, a lost file) go first.
TEST_F(LockScreenCopiesTest, ALaterRunGoesOnFromTheRememberedOrder) {
    const std::vector<std::string> unknown = {"Wallvane-00000000000000aa.jpg",
                                              "Wallvane-00000000000000BB.png"};
    files.AddFolder(kFolder);
    for (const std::string& name : unknown)
        files.AddFile(std::string(kFolder) + "\\" + name, BytesOf("old"));
    Show(copies, 1, 18);
    EXPECT_EQ(Copies().size(), 20u);
    {
        LockScreenCopies later{{files, search, text, environment}, settings};
        later.PicturesShown({Picture(1)});
        later.PicturesShown({Picture(19)});
        const std::vector<std::string> names = Copies();
        EXPECT_EQ(names.size(), 20u);
        EXPECT_EQ(std::count(names.begin(), names.end(), unknown[0]) +
                      std::count(names.begin(), names.end(), unknown[1]),
                  1);
        later.PicturesShown({Picture(20)});
        later.PicturesShown({Picture(21)});
    }
    std::vector<std::string> expected = CopiesOf(3, 21);
    expected.push_back(LockScreenCopies::CopyName(Picture(1), text));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Copies(), expected);
    // A damaged remembered file costs only the order.
    files.AddFile(RememberedFilePath(environment, LockScreenCopies::kFileName), BytesOf("junk"));
    LockScreenCopies damaged{{files, search, text, environment}, settings};
    damaged.PicturesShown({Picture(22)});
    EXPECT_EQ(Copies().size(), 20u);
    EXPECT_EQ(files.Content(CopyOf(Picture(22))), BytesOf("picture 22"));
}

// Without a folder of Wallvane's to remember the order in, the run still keeps it.
TEST_F(LockScreenCopiesTest, WithoutWallvanesFolderTheOrderIsKeptForTheRun) {
    environment.localAppDataFolder = "";
    settings.LockScreenFolder = "D:\\Slides";
    for (int n = 1; n <= 21; ++n)
        copies.PicturesShown({Picture(n)});
    std::vector<std::string> expected;
    for (int n = 2; n <= 21; ++n)
        expected.push_back(LockScreenCopies::CopyName(Picture(n), text));
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> names = files.List("D:\\Slides");
    EXPECT_EQ(names, expected);
}

// The remembered order that cannot be written for a while (a backup holds the file) is still the
// run's: the newest copies are not taken for ones it does not know.
TEST_F(LockScreenCopiesTest, AnOrderThatCannotBeWrittenIsStillKept) {
    Show(copies, 1, 19);
    const std::string orderFile = RememberedFilePath(environment, LockScreenCopies::kFileName);
    ASSERT_TRUE(files.Content(orderFile));
    files.SetLocked(orderFile, true);
    Show(copies, 20, 22);
    EXPECT_EQ(Copies(), CopiesOf(3, 22));
    files.SetLocked(orderFile, false);
    Show(copies, 23, 23);
    EXPECT_EQ(Copies(), CopiesOf(4, 23));
}

TEST_F(LockScreenCopiesTest, NothingElseInTheFolderIsTouched) {
    const std::vector<std::string> others = {"notes.txt",
                                             "wallpaper.jpg",
                                             "Wallvane-notes.jpg",
                                             "Wallvane-0123456789abcdeg.jpg",
                                             "Wallvane-0123456789abcdef0.jpg",
                                             "Wallvane-0123456789abcdef.tar.gz",
                                             "Wallvane-0123456789abcdef.",
                                             "xWallvane-0123456789abcdef.jpg"};
    files.AddFolder(kFolder);
    for (const std::string& name : others)
        files.AddFile(std::string(kFolder) + "\\" + name, BytesOf(name));
    // A folder under a copy's name.
    files.AddFolder(std::string(kFolder) + "\\Wallvane-0123456789abcdef.jpg");
    Show(copies, 1, 30);
    EXPECT_EQ(Copies(), CopiesOf(11, 30));
    for (const std::string& name : others)
        EXPECT_EQ(files.Content(std::string(kFolder) + "\\" + name), BytesOf(name)) << name;
    EXPECT_TRUE(files.IsFolder(std::string(kFolder) + "\\Wallvane-0123456789abcdef.jpg"));
}

// With the folder one of the picture folders too, its own pictures (copies or not) are not
// copied again; those of a folder below it are.
TEST_F(LockScreenCopiesTest, APictureOfTheFolderItselfIsNotCopied) {
    files.AddFolder(kFolder);
    const std::string own = std::string(kFolder) + "\\holiday.jpg";
    const std::string below = std::string(kFolder) + "\\Sub\\beach.jpg";
    files.AddFile(own, BytesOf("holiday"));
    files.AddFile(below, BytesOf("beach"));
    copies.PicturesShown({Picture(1)});
    const std::string copy = CopyOf(Picture(1));
    copies.PicturesShown({own, copy});
    EXPECT_EQ(Copies(), CopiesOf(1, 1));
    copies.PicturesShown({below});
    EXPECT_EQ(Copies().size(), 2u);
    EXPECT_EQ(files.Content(CopyOf(below)), BytesOf("beach"));
    EXPECT_EQ(files.Content(own), BytesOf("holiday"));
}

// Switched off, or with no folder to be had, nothing happens; a picture that cannot be read, a
// copy that cannot be written or removed fails quietly, and the next change goes on.
TEST_F(LockScreenCopiesTest, WhatCannotBeDoneIsLeftQuietly) {
    settings.LockScreenCopies = false;
    copies.PicturesShown({Picture(1)});
    EXPECT_FALSE(files.IsFolder(kFolder));
    settings.LockScreenCopies = true;
    settings.LockScreenFolder = "";
    copies.PicturesShown({Picture(1)});
    environment.canCreateFolders = false;
    settings.LockScreenFolder = "D:\\Missing";
    copies.PicturesShown({Picture(1)});
    EXPECT_TRUE(files.List("D:").empty());
    EXPECT_TRUE(environment.ensureRequests.size() == 1u);

    environment.canCreateFolders = true;
    settings.LockScreenFolder = std::string(kFolder) + "\\";
    copies.PicturesShown({"C:\\Pics\\missing.jpg", Picture(1)});
    EXPECT_EQ(Copies(), CopiesOf(1, 1));
    files.SetReadLimit(Picture(2), 3);
    files.SetLocked(Picture(3), true);
    copies.PicturesShown({Picture(2), Picture(3)});
    EXPECT_EQ(Copies(), CopiesOf(1, 1)) << "a short read or a locked picture makes no copy";
    files.SetReadLimit(Picture(2), std::nullopt);
    files.SetLocked(Picture(3), false);
    files.SetCreateFails(true);
    copies.PicturesShown({Picture(2)});
    files.SetCreateFails(false);
    EXPECT_EQ(Copies(), CopiesOf(1, 1));
    EXPECT_EQ(files.OpenFiles(), 0);

    // The oldest copy held open stays, and goes at the change after it is closed.
    files.SetLocked(CopyOf(Picture(1)), true);
    Show(copies, 2, 21);
    EXPECT_EQ(Copies(), CopiesOf(1, 21));
    files.SetLocked(CopyOf(Picture(1)), false);
    copies.PicturesShown({Picture(21)});
    EXPECT_EQ(Copies(), CopiesOf(2, 21));
}

TEST(LockScreenCopyName, NamesEachPathOnceWhateverItsCase) {
    FakeTextRules text;
    const std::string name = LockScreenCopies::CopyName("C:\\Pics\\Sea.JPG", text);
    EXPECT_EQ(name.size(), std::string("Wallvane-0123456789abcdef.jpg").size());
    EXPECT_EQ(name.compare(0, 9, "Wallvane-"), 0);
    EXPECT_EQ(name.substr(name.size() - 4), ".jpg");
    EXPECT_TRUE(LockScreenCopies::IsCopyName(name));
    EXPECT_EQ(LockScreenCopies::CopyName("c:\\pics\\sea.jpg", text), name);
    for (const char* other : {"C:\\Pics\\Sea.png", "C:\\Pics\\Sea2.JPG", "D:\\Pics\\Sea.JPG",
                              "C:\\Pics\\Sub\\Sea.JPG"}) {
        EXPECT_NE(LockScreenCopies::CopyName(other, text).substr(0, 25), name.substr(0, 25))
            << other;
    }
    const std::string bare = LockScreenCopies::CopyName("C:\\Pics.d\\README", text);
    EXPECT_EQ(bare.size(), 25u) << bare;
    EXPECT_TRUE(LockScreenCopies::IsCopyName(bare));

    const struct {
        const char* name;
        bool copy;
    } names[] = {
        {"Wallvane-0123456789abcdef.jpg", true},
        {"Wallvane-0123456789ABCDEF.jpeg", true},
        {"Wallvane-0123456789abcdef", true},
        {"Wallvane-0123456789abcde.jpg", false},
        {"Wallvane-0123456789abcdeg.jpg", false},
        {"Wallvane-0123456789abcdef0.jpg", false},
        {"Wallvane-0123456789abcdef.", false},
        {"Wallvane-0123456789abcdef.tar.gz", false},
        {"wallvane-0123456789abcdef.jpg", false},
        {"Wallvane 0123456789abcdef.jpg", false},
        {"notes.txt", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(LockScreenCopies::IsCopyName(n.name), n.copy) << n.name;
}

} // namespace
} // namespace wv
