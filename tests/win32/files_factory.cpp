// The FileSystem contract under Windows, on real files in a scratch folder.
#include "files_contract.h"

#include "scratch_folder.h"
#include "win32_files.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Win32FilesEnv : public FilesContractEnv {
public:
    wv::FileSystem& Files() override { return files_; }
    std::string Folder() override { return folder_.Path(); }
    void MakeFolder(const std::string& path) override { CreateDirectoryA(path.c_str(), nullptr); }
    std::vector<std::string> List(const std::string& folder) override {
        std::vector<std::string> names = wv::ListFolder(folder);
        std::sort(names.begin(), names.end());
        return names;
    }
    bool OpenIsExclusive() override { return true; }
    bool MakeReadOnly(const std::string& path) override {
        return SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY) != 0;
    }
    // What a Wallvane killed during a change leaves: its new file, with the name it was given.
    std::string LeaveLeftover(const std::string& target, int number) override {
        char name[32];
        std::snprintf(name, sizeof name, "~wv%08x.tmp",
                      0x0badf00du + static_cast<unsigned>(number));
        const std::string path = target.substr(0, target.find_last_of('\\') + 1) + name;
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
        DWORD written = 0;
        WriteFile(file, "abc", 3, &written, nullptr);
        CloseHandle(file);
        return name;
    }
    // As CreateReplacing holds its new file: read and write, no sharing.
    std::shared_ptr<void> HoldOpen(const std::string& path) override {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
        return std::shared_ptr<void>(file, [](void* handle) {
            if (handle != INVALID_HANDLE_VALUE)
                CloseHandle(handle);
        });
    }

private:
    wv::ScratchFolder folder_;
    wv::Win32FileSystem files_;
};

std::unique_ptr<FilesContractEnv> MakeWin32Files() { return std::make_unique<Win32FilesEnv>(); }

} // namespace

INSTANTIATE_TEST_SUITE_P(Win32, FilesContract, testing::Values(&MakeWin32Files));
