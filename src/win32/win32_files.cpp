#include "win32_files.h"

#include "error.h"
#include "handles.h"
#include "win32_util.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace wv {

namespace {

// The name of a new file beside its target: "~wv", 8 lower-case hex digits, ".tmp".
constexpr const char* kNewFileFormat = "~wv%08lx.tmp";
constexpr const char* kNewFilePattern = "~wv*.tmp";

// ReadFile and WriteFile take at most a DWORD of bytes; stay well below.
constexpr size_t kMaxTransfer = size_t{1} << 30;

class Win32InputFile : public InputFile {
public:
    Win32InputFile(KernelHandle handle, uint64_t size) : handle_(std::move(handle)), size_(size) {}

    uint64_t Size() override { return size_; }
    size_t Read(void* buffer, size_t size) override {
        DWORD got = 0;
        if (!ReadFile(handle_.Get(), buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got,
                      nullptr))
            return 0;
        return got;
    }
    void Rewind() override { Seek(0); }
    void Seek(uint64_t position) override {
        LARGE_INTEGER to;
        to.QuadPart = static_cast<LONGLONG>(std::min<uint64_t>(position, INT64_MAX));
        if (!SetFilePointerEx(handle_.Get(), to, nullptr, FILE_BEGIN))
            throw Error("Stream read error");
    }

private:
    KernelHandle handle_;
    uint64_t size_;
};

class Win32OutputFile : public OutputFile {
public:
    Win32OutputFile(KernelHandle handle, std::string tempPath, std::string target)
        : handle_(std::move(handle)), tempPath_(std::move(tempPath)), target_(std::move(target)) {}
    ~Win32OutputFile() override {
        if (!committed_) {
            handle_.Reset();
            DeleteFileA(tempPath_.c_str());
        }
    }
    Win32OutputFile(const Win32OutputFile&) = delete;
    Win32OutputFile& operator=(const Win32OutputFile&) = delete;

    // Each transfer names its offset (a synchronous handle takes it from the
    // OVERLAPPED structure), so a write or read at a place is one call.
    void WriteAt(uint64_t offset, const void* data, size_t size) override {
        if (!handle_)
            throw Error("Stream write error");
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            const DWORD piece = static_cast<DWORD>(std::min(size, kMaxTransfer));
            OVERLAPPED at = At(offset);
            DWORD written = 0;
            if (!WriteFile(handle_.Get(), bytes, piece, &written, &at) || written != piece)
                throw Error("Stream write error"); // a full disk
            bytes += piece;
            offset += piece;
            size -= piece;
        }
    }

    void ReadAt(uint64_t offset, void* data, size_t size) override {
        if (!handle_)
            throw Error("Stream read error");
        char* bytes = static_cast<char*>(data);
        while (size > 0) {
            const DWORD piece = static_cast<DWORD>(std::min(size, kMaxTransfer));
            OVERLAPPED at = At(offset);
            DWORD got = 0;
            if (!ReadFile(handle_.Get(), bytes, piece, &got, &at) || got != piece)
                throw Error("Stream read error");
            bytes += piece;
            offset += piece;
            size -= piece;
        }
    }

    void Commit() override {
        if (committed_)
            return;
        // The move needs the file closed: it is held with no sharing.
        const bool closed = CloseHandle(handle_.Release()) != 0;
        if (!closed)
            throw Error("Stream write error");
        // A read-only target is refused here rather than left to the move:
        // not every file system underneath the Windows API refuses it.
        const DWORD attributes = GetFileAttributesA(target_.c_str());
        const bool readOnly =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
        if (readOnly || !MoveFileExA(tempPath_.c_str(), target_.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            throw Error(Format("Cannot create file %s", target_.c_str()));
        committed_ = true;
    }

private:
    static OVERLAPPED At(uint64_t offset) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        return at;
    }

    KernelHandle handle_;
    std::string tempPath_;
    std::string target_;
    bool committed_ = false;
};

} // namespace

std::unique_ptr<InputFile> Win32FileSystem::OpenRead(const std::string& path) {
    KernelHandle handle(NullWhenInvalid(CreateFileA(
        path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    LARGE_INTEGER size;
    if (!handle || !GetFileSizeEx(handle.Get(), &size))
        throw Error(Format("Cannot open file %s", path.c_str()));
    return std::make_unique<Win32InputFile>(std::move(handle),
                                            static_cast<uint64_t>(size.QuadPart));
}

std::unique_ptr<OutputFile> Win32FileSystem::CreateReplacing(const std::string& path) {
    return CreateBeside(path, FILE_ATTRIBUTE_NORMAL);
}

std::unique_ptr<OutputFile> Win32FileSystem::CreateScratch(const std::string& path) {
    return CreateBeside(path, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
}

std::unique_ptr<OutputFile> Win32FileSystem::CreateBeside(const std::string& path,
                                                          unsigned long flags) {
    // Beside the target, so that the final move stays on one volume; a short
    // name, so that a target near the length limit still has room for it.
    const size_t end = path.find_last_of("\\/:");
    const std::string prefix = end == std::string::npos ? std::string() : path.substr(0, end + 1);
    // Files may be started from several threads at once (a composition's pictures).
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, kNewFileFormat,
                      static_cast<unsigned long>(GetTickCount() * 2654435761u ^
                                                 GetCurrentProcessId() << 16 ^ ++counter));
        const std::string temp = prefix + name;
        KernelHandle handle(NullWhenInvalid(CreateFileA(temp.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                        0, nullptr, CREATE_NEW, flags, nullptr)));
        if (handle)
            return std::make_unique<Win32OutputFile>(std::move(handle), temp, path);
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    throw Error(Format("Cannot create file %s", path.c_str()));
}

bool IsNewFileName(const std::string& name) {
    if (name.size() != 15 || name.compare(0, 3, "~wv") != 0 || name.compare(11, 4, ".tmp") != 0)
        return false;
    return std::all_of(name.begin() + 3, name.begin() + 11,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void Win32FileSystem::RemoveLeftovers(const std::string& path) {
    const size_t end = path.find_last_of("\\/:");
    if (end == std::string::npos)
        return;
    const std::string prefix = path.substr(0, end + 1);
    // The names first, then the deletions: the search is not disturbed by its own removals.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((prefix + kNewFilePattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // The pattern also matches short names: the long name must be one of ours.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
                0 &&
            IsNewFileName(found.cFileName))
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // A file another run is writing is held with no sharing: its deletion fails and it stays.
    for (const std::string& name : names)
        DeleteFileA((prefix + name).c_str());
}

bool Win32FileSystem::Remove(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           DeleteFileA(path.c_str()) != 0;
}

} // namespace wv
