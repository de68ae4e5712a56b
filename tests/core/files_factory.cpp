// The FileSystem contract natively: on the in-memory file system and on the
// POSIX one in a temporary folder.
#include "files_contract.h"
#include "memory_files.h"
#include "posix_files.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

class MemoryFilesEnv : public FilesContractEnv {
public:
    wv::FileSystem& Files() override { return files_; }
    std::string Folder() override {
        files_.AddFolder("C:\\Test");
        return "C:\\Test";
    }
    void MakeFolder(const std::string& path) override { files_.AddFolder(path); }
    std::vector<std::string> List(const std::string& folder) override {
        return files_.List(folder);
    }
    bool OpenIsExclusive() override { return true; }
    bool MakeReadOnly(const std::string& path) override {
        files_.SetReadOnly(path, true);
        return true;
    }

private:
    wv::MemoryFileSystem files_;
};

class PosixFilesEnv : public FilesContractEnv {
public:
    PosixFilesEnv() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wvfiles-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
    }
    ~PosixFilesEnv() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    wv::FileSystem& Files() override { return files_; }
    std::string Folder() override { return folder_; }
    void MakeFolder(const std::string& path) override {
        std::filesystem::create_directory(Native(path));
    }
    std::vector<std::string> List(const std::string& folder) override {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Native(folder)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool OpenIsExclusive() override { return false; }
    bool MakeReadOnly(const std::string&) override { return false; }

private:
    static std::string Native(std::string path) {
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }

    wv::PosixFileSystem files_;
    std::string folder_;
};

std::unique_ptr<FilesContractEnv> MakeMemoryFiles() { return std::make_unique<MemoryFilesEnv>(); }

std::unique_ptr<FilesContractEnv> MakePosixFiles() { return std::make_unique<PosixFilesEnv>(); }

} // namespace

INSTANTIATE_TEST_SUITE_P(Memory, FilesContract, testing::Values(&MakeMemoryFiles));
INSTANTIATE_TEST_SUITE_P(Posix, FilesContract, testing::Values(&MakePosixFiles));
