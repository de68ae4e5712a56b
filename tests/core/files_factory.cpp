// The FileSystem contract natively: on the in-memory file system and on the
// POSIX one in a temporary folder.
#include "files_contract.h"
#include "memory_files.h"
#include "posix_files.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    std::string LeaveLeftover(const std::string& target, int number) override {
        char name[32];
        std::snprintf(name, sizeof name, "~wv%08x.tmp",
                      0x0badf00du + static_cast<unsigned>(number));
        files_.AddFile(target.substr(0, target.find_last_of('\\') + 1) + name, {1, 2, 3});
        return name;
    }
    std::shared_ptr<void> HoldOpen(const std::string& path) override {
        files_.SetLocked(path, true);
        return std::shared_ptr<void>(static_cast<void*>(nullptr),
                                     [this, path](void*) { files_.SetLocked(path, false); });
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
    std::string LeaveLeftover(const std::string& target, int number) override {
        const std::string name = ".wallvane-lEft0" + std::to_string(number % 10);
        const std::string path = Native(target.substr(0, target.find_last_of('\\') + 1) + name);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, "abc", 3) != 3)
            throw std::runtime_error("cannot leave " + path);
        close(fd);
        return name;
    }
    std::shared_ptr<void> HoldOpen(const std::string& path) override {
        const int fd = open(Native(path).c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0)
            throw std::runtime_error("cannot hold " + path);
        return std::shared_ptr<void>(static_cast<void*>(nullptr), [fd](void*) { close(fd); });
    }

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
