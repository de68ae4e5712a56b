#include "files_contract.h"

#include "error.h"
#include "file_util.h"

#include <algorithm>
#include <functional>

namespace {

// Runs action and returns the message of the wv::Error it throws; "" when it
// throws none.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const wv::Error& error) {
        return error.what();
    }
    return "";
}

const std::vector<uint8_t> kOld = {'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'};

// size bytes that differ from their neighbours and repeat only after far more than 256.
std::vector<uint8_t> Varied(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

} // namespace

void FilesContract::SetUp() {
    env_ = GetParam()();
    folder_ = env_->Folder();
}

void FilesContract::TearDown() { env_.reset(); }

std::string FilesContract::PathOf(const std::string& name) const { return folder_ + "\\" + name; }

void FilesContract::Put(const std::string& path, const std::vector<uint8_t>& bytes) {
    auto file = Files().CreateReplacing(path);
    file->WriteAt(0, bytes.data(), bytes.size());
    file->Commit();
}

std::vector<uint8_t> FilesContract::Get(const std::string& path) {
    auto file = Files().OpenRead(path);
    return wv::ReadWholeFile(*file);
}

TEST_P(FilesContract, OpeningWhatIsNoFileFailsWithItsPath) {
    env_->MakeFolder(PathOf("Shots.jpg"));
    for (const std::string name : {"missing.jpg", "Shots.jpg"}) {
        const std::string path = PathOf(name);
        EXPECT_EQ(ErrorOf([&] { Files().OpenRead(path); }), "Cannot open file " + path) << name;
    }
}

TEST_P(FilesContract, ReadsAFileWhole) {
    const std::vector<uint8_t> bytes = Varied(300000);
    Put(PathOf("big.jpg"), bytes);
    auto file = Files().OpenRead(PathOf("big.jpg"));
    EXPECT_EQ(file->Size(), bytes.size());
    EXPECT_EQ(wv::ReadWholeFile(*file), bytes);
    uint8_t more = 0;
    EXPECT_EQ(file->Read(&more, 1), 0u);
}

// A system decoder reads a file where its format points: forwards, backwards, past the end.
TEST_P(FilesContract, ReadsFromWhereItIsSought) {
    const std::vector<uint8_t> bytes = Varied(20000);
    Put(PathOf("seek.tif"), bytes);
    auto file = Files().OpenRead(PathOf("seek.tif"));
    for (const uint64_t position : {uint64_t{15000}, uint64_t{3}, uint64_t{19999}, uint64_t{0}}) {
        file->Seek(position);
        uint8_t got[2] = {};
        const size_t expected = std::min<size_t>(2, bytes.size() - position);
        ASSERT_EQ(file->Read(got, 2), expected) << position;
        EXPECT_TRUE(std::equal(got, got + expected, bytes.begin() + position)) << position;
    }
    file->Seek(bytes.size() + 10);
    uint8_t more = 0;
    EXPECT_EQ(file->Read(&more, 1), 0u);
}

TEST_P(FilesContract, CreatingInAMissingFolderFailsWithTheTarget) {
    const std::string path = PathOf("missing\\wallpaper.bmp");
    EXPECT_EQ(ErrorOf([&] { Files().CreateReplacing(path); }), "Cannot create file " + path);
    EXPECT_TRUE(env_->List(folder_).empty());
}

TEST_P(FilesContract, CommitPutsTheWrittenBytesAtTheTarget) {
    // Once into an empty place, once over an existing longer file.
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "replacing" : "new");
        const std::string path = PathOf(existing ? "old.bmp" : "new.bmp");
        if (existing)
            Put(path, std::vector<uint8_t>(5000, 0xAB));
        auto file = Files().CreateReplacing(path);
        // Out of order, with a gap that must read back as zeros.
        file->WriteAt(8, "world", 5);
        file->WriteAt(0, "hello", 5);
        // Nothing of the new file is visible before Commit.
        if (existing)
            EXPECT_EQ(Get(path).size(), 5000u);
        else
            EXPECT_EQ(ErrorOf([&] { Files().OpenRead(path); }), "Cannot open file " + path);
        file->Commit();
        file.reset();
        EXPECT_EQ(Get(path), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', 0, 0, 0, 'w', 'o', 'r',
                                                   'l', 'd'}));
    }
    EXPECT_EQ(env_->List(folder_), (std::vector<std::string>{"new.bmp", "old.bmp"}));
}

// Room reserved for a file, more or less than it gets, changes nothing that
// can be read.
TEST_P(FilesContract, AReservedFileIsAsLongAsWhatIsWritten) {
    const std::vector<uint8_t> bytes = Varied(3000);
    for (const uint64_t reserved : {uint64_t{0}, uint64_t{1000}, uint64_t{1} << 20}) {
        SCOPED_TRACE(reserved);
        const std::string path = PathOf("reserved.bmp");
        auto file = Files().CreateReplacing(path);
        file->Reserve(reserved);
        file->WriteAt(0, bytes.data(), bytes.size());
        std::vector<uint8_t> back(bytes.size());
        file->ReadAt(0, back.data(), back.size());
        EXPECT_EQ(back, bytes);
        file->Commit();
        file.reset();
        EXPECT_EQ(Get(path), bytes);
    }
}

TEST_P(FilesContract, AFileBeingWrittenReadsBackWhatItHolds) {
    auto file = Files().CreateReplacing(PathOf("new.bmp"));
    file->WriteAt(0, "hello world", 11);
    file->WriteAt(6, "earth", 5);
    char back[6] = {};
    file->ReadAt(6, back, 5);
    EXPECT_STREQ(back, "earth");
    file->ReadAt(0, back, 5);
    EXPECT_STREQ(back, "hello");
    EXPECT_EQ(ErrorOf([&] { file->ReadAt(9, back, 5); }), "Stream read error");
}

TEST_P(FilesContract, AnUncommittedFileLeavesNoTrace) {
    Put(PathOf("old.bmp"), kOld);
    for (const std::string name : {"old.bmp", "new.bmp"}) {
        auto file = Files().CreateReplacing(PathOf(name));
        file->WriteAt(0, "new", 3);
    }
    EXPECT_EQ(Get(PathOf("old.bmp")), kOld);
    EXPECT_EQ(env_->List(folder_), std::vector<std::string>{"old.bmp"});
}

// A scratch file beside the target reads back what it holds and goes with
// its object, the target untouched.
TEST_P(FilesContract, AScratchFileGoesWhenItIsDone) {
    Put(PathOf("old.bmp"), kOld);
    {
        auto file = Files().CreateScratch(PathOf("old.bmp"));
        file->WriteAt(4, "turn", 4);
        file->WriteAt(0, "half", 4);
        char back[9] = {};
        file->ReadAt(0, back, 8);
        EXPECT_STREQ(back, "halfturn");
    }
    EXPECT_EQ(Get(PathOf("old.bmp")), kOld);
    EXPECT_EQ(env_->List(folder_), std::vector<std::string>{"old.bmp"});
}

TEST_P(FilesContract, AFolderAtTheTargetCannotBeReplaced) {
    const std::string path = PathOf("wallpaper.bmp");
    env_->MakeFolder(path);
    // The folder may be noticed when the file is started or when it is committed.
    EXPECT_EQ(ErrorOf([&] {
                  auto file = Files().CreateReplacing(path);
                  file->WriteAt(0, "new", 3);
                  file->Commit();
              }),
              "Cannot create file " + path);
    EXPECT_EQ(env_->List(folder_), std::vector<std::string>{"wallpaper.bmp"});
    EXPECT_TRUE(env_->List(path).empty());
}

TEST_P(FilesContract, AFileOpenForReadingIsHeldExclusively) {
    if (!env_->OpenIsExclusive())
        GTEST_SKIP() << "files are shared on this system";
    const std::string path = PathOf("wallpaper.bmp");
    Put(path, kOld);
    {
        auto reader = Files().OpenRead(path);
        EXPECT_EQ(ErrorOf([&] { Files().OpenRead(path); }), "Cannot open file " + path);
        EXPECT_EQ(ErrorOf([&] {
                      auto file = Files().CreateReplacing(path);
                      file->WriteAt(0, "new", 3);
                      file->Commit();
                  }),
                  "Cannot create file " + path);
        EXPECT_EQ(wv::ReadWholeFile(*reader), kOld);
    }
    EXPECT_EQ(Get(path), kOld);
    EXPECT_EQ(env_->List(folder_), std::vector<std::string>{"wallpaper.bmp"});
}

// At start the program removes what changes cut off in earlier runs left beside the temporary
// bitmap: only the new files of CreateReplacing's naming, only in that folder.
TEST_P(FilesContract, LeftoversBesideTheTargetAreRemovedAndNothingElse) {
    const std::string target = PathOf("wallpaper.bmp");
    Put(target, kOld);
    const std::string first = env_->LeaveLeftover(target, 1);
    const std::string second = env_->LeaveLeftover(target, 2);
    ASSERT_NE(first, second);
    // Names near those of any implementation, and a leftover in a folder below.
    std::vector<std::string> others = {"wallpaper.bmp",
                                       "wallpaper.tmp",
                                       "notes.txt",
                                       "~wv.tmp",
                                       "~wvnotes1.tmp",
                                       "~wv0badf00.tmp",
                                       "~wv0badf00d0.tmp",
                                       "x~wv0badf00d.tmp",
                                       "~wv0badf00d.tmp.bmp",
                                       ".wallvane-",
                                       ".wallvane-abc",
                                       "wallvane-abcdef",
                                       "sub"};
    for (const std::string& name : others)
        if (name != "wallpaper.bmp" && name != "sub")
            Put(PathOf(name), kOld);
    env_->MakeFolder(PathOf("sub"));
    const std::string below = env_->LeaveLeftover(PathOf("sub\\wallpaper.bmp"), 3);
    std::vector<std::string> before = others;
    before.push_back(first);
    before.push_back(second);
    std::sort(before.begin(), before.end());
    ASSERT_EQ(env_->List(folder_), before);

    Files().RemoveLeftovers(target);
    std::sort(others.begin(), others.end());
    EXPECT_EQ(env_->List(folder_), others);
    EXPECT_EQ(Get(target), kOld);
    EXPECT_EQ(env_->List(PathOf("sub")), std::vector<std::string>{below});
    // The same with the target gone, and nothing to do again.
    const std::string third = env_->LeaveLeftover(target, 4);
    Files().RemoveLeftovers(PathOf("missing.bmp"));
    Files().RemoveLeftovers(PathOf("missing.bmp"));
    EXPECT_EQ(env_->List(folder_), others) << third;
    // A folder that is not there, a path without a folder part: nothing happens.
    Files().RemoveLeftovers(PathOf("missing\\wallpaper.bmp"));
    Files().RemoveLeftovers("wallpaper.bmp");
}

TEST_P(FilesContract, ALeftoverHeldOpenStays) {
    const std::string target = PathOf("wallpaper.bmp");
    const std::string name = env_->LeaveLeftover(target, 1);
    std::shared_ptr<void> holder = env_->HoldOpen(PathOf(name));
    Files().RemoveLeftovers(target);
    EXPECT_EQ(env_->List(folder_), std::vector<std::string>{name});
    holder.reset();
    Files().RemoveLeftovers(target);
    EXPECT_TRUE(env_->List(folder_).empty());
}

// Another run writing the same target (the same temporary bitmap for two users) keeps its file.
TEST_P(FilesContract, AFileBeingWrittenIsNoLeftover) {
    const std::string target = PathOf("wallpaper.bmp");
    auto file = Files().CreateReplacing(target);
    file->WriteAt(0, "new", 3);
    Files().RemoveLeftovers(target);
    file->Commit();
    file.reset();
    EXPECT_EQ(Get(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(env_->List(folder_), std::vector<std::string>{"wallpaper.bmp"});
}

TEST_P(FilesContract, AReadOnlyTargetCannotBeReplaced) {
    const std::string path = PathOf("wallpaper.bmp");
    Put(path, kOld);
    if (!env_->MakeReadOnly(path))
        GTEST_SKIP() << "no read-only files on this system";
    EXPECT_EQ(ErrorOf([&] {
                  auto file = Files().CreateReplacing(path);
                  file->WriteAt(0, "new", 3);
                  file->Commit();
              }),
              "Cannot create file " + path);
    EXPECT_EQ(Get(path), kOld);
    EXPECT_EQ(env_->List(folder_), std::vector<std::string>{"wallpaper.bmp"});
}

// The quota of the fetched pictures removes files one by one; a file it cannot remove stays.
TEST_P(FilesContract, RemoveTakesOneFileAndReportsWhetherItWent) {
    const std::string path = PathOf("a.jpg");
    Put(path, kOld);
    Put(PathOf("b.jpg"), kOld);
    EXPECT_TRUE(Files().Remove(path));
    EXPECT_EQ(env_->List(folder_), std::vector<std::string>{"b.jpg"});
    EXPECT_FALSE(Files().Remove(path));
    EXPECT_FALSE(Files().Remove(PathOf("missing\\a.jpg")));
    // A file another program holds open stays where open files are held exclusively.
    if (env_->OpenIsExclusive()) {
        std::shared_ptr<void> holder = env_->HoldOpen(PathOf("b.jpg"));
        EXPECT_FALSE(Files().Remove(PathOf("b.jpg")));
        EXPECT_EQ(env_->List(folder_), std::vector<std::string>{"b.jpg"});
    }
    if (env_->MakeReadOnly(PathOf("b.jpg"))) {
        EXPECT_FALSE(Files().Remove(PathOf("b.jpg")));
        EXPECT_EQ(env_->List(folder_), std::vector<std::string>{"b.jpg"});
    }
}
