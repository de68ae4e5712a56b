#include "files_contract.h"

#include "error.h"
#include "file_util.h"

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
    std::vector<uint8_t> bytes(300000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    Put(PathOf("big.jpg"), bytes);
    auto file = Files().OpenRead(PathOf("big.jpg"));
    EXPECT_EQ(file->Size(), bytes.size());
    EXPECT_EQ(wv::ReadWholeFile(*file), bytes);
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
