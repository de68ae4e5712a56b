// The FileSystem contract under Windows, on real files in a scratch folder.
#include "files_contract.h"

#include "scratch_folder.h"
#include "win32_files.h"

#include <windows.h>

#include <algorithm>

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

private:
    wv::ScratchFolder folder_;
    wv::Win32FileSystem files_;
};

std::unique_ptr<FilesContractEnv> MakeWin32Files() { return std::make_unique<Win32FilesEnv>(); }

} // namespace

INSTANTIATE_TEST_SUITE_P(Win32, FilesContract, testing::Values(&MakeWin32Files));
