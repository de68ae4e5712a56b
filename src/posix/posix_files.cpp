#include "posix_files.h"

#include "error.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wv {

namespace {

// The hidden name of a new file beside its target: this and the 6 characters mkostemp adds.
constexpr const char* kNewFilePrefix = ".wallvane-";

bool IsNewFileName(const std::string& name) {
    const std::string prefix = kNewFilePrefix;
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) {
                           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                                  (c >= 'A' && c <= 'Z');
                       });
}

std::string SystemPath(const std::string& path) {
    std::string converted = path;
    std::replace(converted.begin(), converted.end(), '\\', '/');
    return converted;
}

class PosixInputFile : public InputFile {
public:
    PosixInputFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~PosixInputFile() override { close(fd_); }
    PosixInputFile(const PosixInputFile&) = delete;
    PosixInputFile& operator=(const PosixInputFile&) = delete;

    uint64_t Size() override { return size_; }
    size_t Read(void* buffer, size_t size) override {
        for (;;) {
            const ssize_t got = read(fd_, buffer, std::min<size_t>(size, SSIZE_MAX));
            if (got >= 0)
                return static_cast<size_t>(got);
            if (errno != EINTR)
                return 0;
        }
    }
    void Rewind() override { Seek(0); }
    void Seek(uint64_t position) override {
        const off_t to = static_cast<off_t>(std::min<uint64_t>(position, INT64_MAX));
        if (lseek(fd_, to, SEEK_SET) != to)
            throw Error("Stream read error");
    }

private:
    int fd_;
    uint64_t size_;
};

class PosixOutputFile : public OutputFile {
public:
    PosixOutputFile(int fd, std::string tempPath, std::string target, std::string shownTarget)
        : fd_(fd), tempPath_(std::move(tempPath)), target_(std::move(target)),
          shownTarget_(std::move(shownTarget)) {}
    ~PosixOutputFile() override {
        if (fd_ >= 0)
            close(fd_);
        if (!committed_)
            unlink(tempPath_.c_str());
    }
    PosixOutputFile(const PosixOutputFile&) = delete;
    PosixOutputFile& operator=(const PosixOutputFile&) = delete;

    void WriteAt(uint64_t offset, const void* data, size_t size) override {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        while (size > 0) {
            if (fd_ < 0 || offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
                throw Error("Stream write error");
            const ssize_t written =
                pwrite(fd_, bytes, std::min<size_t>(size, SSIZE_MAX), static_cast<off_t>(offset));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                throw Error("Stream write error"); // ENOSPC, EIO, EFBIG, ...
            bytes += written;
            offset += static_cast<uint64_t>(written);
            size -= static_cast<size_t>(written);
        }
    }

    // The blocks allocated at once: ext4 otherwise allocates them as it
    // writes the cached pages back, and when a rename replaces an older
    // file it first starts writing back every page of the new one, in the
    // caller's thread (auto_da_alloc); a file whose blocks are allocated
    // has nothing to flush there.
    void Reserve(uint64_t size) override {
        if (fd_ >= 0 && size <= static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
            fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
    }

    void ReadAt(uint64_t offset, void* data, size_t size) override {
        uint8_t* bytes = static_cast<uint8_t*>(data);
        while (size > 0) {
            if (fd_ < 0 || offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
                throw Error("Stream read error");
            const ssize_t got =
                pread(fd_, bytes, std::min<size_t>(size, SSIZE_MAX), static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                throw Error("Stream read error");
            bytes += got;
            offset += static_cast<uint64_t>(got);
            size -= static_cast<size_t>(got);
        }
    }

    void Commit() override {
        if (committed_)
            return;
        const int fd = fd_;
        fd_ = -1;
        // close reports delayed write errors of some file systems (NFS).
        if (close(fd) != 0 && errno != EINTR)
            throw Error("Stream write error");
        if (rename(tempPath_.c_str(), target_.c_str()) != 0)
            throw Error(Format("Cannot create file %s", shownTarget_.c_str()));
        committed_ = true;
    }

private:
    int fd_;
    std::string tempPath_;
    std::string target_;
    std::string shownTarget_;
    bool committed_ = false;
};

} // namespace

std::unique_ptr<InputFile> PosixFileSystem::OpenRead(const std::string& path) {
    const int fd = open(SystemPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        return std::make_unique<PosixInputFile>(fd, static_cast<uint64_t>(info.st_size));
    if (fd >= 0)
        close(fd);
    throw Error(Format("Cannot open file %s", path.c_str()));
}

std::unique_ptr<OutputFile> PosixFileSystem::CreateReplacing(const std::string& path) {
    const std::string target = SystemPath(path);
    const size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string temp = folder + kNewFilePrefix + "XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throw Error(Format("Cannot create file %s", path.c_str()));
    // Marks the file as being written, for RemoveLeftovers in this or another process.
    flock(fd, LOCK_EX | LOCK_NB);
    // mkostemp makes the file private; the bitmap is for everyone to read.
    fchmod(fd, 0644);
    return std::make_unique<PosixOutputFile>(fd, temp, target, path);
}

void PosixFileSystem::RemoveLeftovers(const std::string& path) {
    const std::string target = SystemPath(path);
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos)
        return;
    const std::string folder = target.substr(0, slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        if (IsNewFileName(entry->d_name))
            names.push_back(entry->d_name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        const std::string file = folder + name;
        const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info;
        // A file being written holds its flock: it stays.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(file.c_str());
        close(fd);
    }
}

bool PosixFileSystem::Remove(const std::string& path) {
    struct stat info;
    const std::string file = SystemPath(path);
    return lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && unlink(file.c_str()) == 0;
}

} // namespace wv
