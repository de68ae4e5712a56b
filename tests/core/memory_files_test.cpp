// The in-memory file system's test controls, which other tests rely on to
// stand for busy files and full disks. Its ordinary behaviour is the
// FileSystem contract (files_contract.cpp).
#include "error.h"
#include "file_util.h"
#include "memory_files.h"

#include <gtest/gtest.h>

#include <functional>

namespace wv {
namespace {

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

const std::vector<uint8_t> kBytes = {1, 2, 3, 4, 5, 6, 7, 8};

void Replace(MemoryFileSystem& files, const std::string& path) {
    auto out = files.CreateReplacing(path);
    out->WriteAt(0, "new", 3);
    out->Commit();
}

TEST(MemoryFileSystem, ALockedFileCanBeNeitherOpenedNorReplaced) {
    MemoryFileSystem files;
    files.AddFile("C:\\Pics\\a.jpg", kBytes);
    files.SetLocked("c:/pics/A.JPG", true);
    EXPECT_EQ(ErrorOf([&] { files.OpenRead("C:\\Pics\\a.jpg"); }),
              "Cannot open file C:\\Pics\\a.jpg");
    EXPECT_EQ(ErrorOf([&] { Replace(files, "C:\\Pics\\a.jpg"); }),
              "Cannot create file C:\\Pics\\a.jpg");
    files.SetLocked("C:\\Pics\\a.jpg", false);
    EXPECT_EQ(ReadWholeFile(*files.OpenRead("C:\\PICS\\a.jpg")), kBytes);
    EXPECT_EQ(files.OpenFiles(), 0);
}

TEST(MemoryFileSystem, CreationCanBeMadeToFail) {
    MemoryFileSystem files;
    files.SetCreateFails(true);
    EXPECT_EQ(ErrorOf([&] { files.CreateReplacing("C:\\wallpaper.bmp"); }),
              "Cannot create file C:\\wallpaper.bmp");
    files.SetCreateFails(false);
    Replace(files, "C:\\wallpaper.bmp");
    EXPECT_EQ(files.Content("C:\\wallpaper.bmp")->size(), 3u);
}

TEST(MemoryFileSystem, AFullDiskKeepsWhatFitsAndFails) {
    MemoryFileSystem files;
    files.AddFile("C:\\wallpaper.bmp", kBytes);
    files.SetWriteLimit(5);
    auto out = files.CreateReplacing("C:\\wallpaper.bmp");
    out->WriteAt(0, "abc", 3);
    EXPECT_EQ(ErrorOf([&] { out->WriteAt(3, "defg", 4); }), "Stream write error");
    EXPECT_EQ(files.OpenFiles(), 1);
    out->Commit();
    EXPECT_EQ(*files.Content("C:\\wallpaper.bmp"), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e'}));
    EXPECT_EQ(files.OpenFiles(), 0);
}

TEST(MemoryFileSystem, AShrinkingFileFailsTheWholeRead) {
    MemoryFileSystem files;
    files.AddFile("C:\\a.jpg", kBytes);
    files.SetReadLimit("C:\\a.jpg", 3);
    auto in = files.OpenRead("C:\\a.jpg");
    EXPECT_EQ(in->Size(), kBytes.size());
    EXPECT_EQ(ErrorOf([&] { ReadWholeFile(*in); }), "Stream read error");
    EXPECT_EQ(files.OpenFiles(), 1);
    in.reset();
    EXPECT_EQ(files.OpenFiles(), 0);
}

} // namespace
} // namespace wv
