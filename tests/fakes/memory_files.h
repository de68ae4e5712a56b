#pragma once
// An in-memory FileSystem that behaves like the Win32 one where the program
// can tell: paths ignore (ASCII) case and take "\" or "/" as separator; a file
// open for reading is held with no sharing, so it can be neither opened again
// nor replaced until it is closed; a new file appears at its path only on
// Commit. Folders exist when added, when a file or folder was added below
// them, or when they are a root ("C:" or the empty path).
// Tests can also make opening, creating, writing and reading fail the way a
// busy file, a read-only file or a full disk would.
#include "platform.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wv {

class MemoryFileSystem : public FileSystem {
public:
    MemoryFileSystem();
    ~MemoryFileSystem() override;

    std::unique_ptr<InputFile> OpenRead(const std::string& path) override;
    std::unique_ptr<OutputFile> CreateReplacing(const std::string& path) override;
    // New files are not kept under a name of their own before Commit, so only files put
    // there (AddFile) are leftovers: named as the Win32 file system names its new files ("~wv",
    // 8 lower-case hex digits, ".tmp"), neither locked nor open for reading.
    void RemoveLeftovers(const std::string& path) override;

    // Puts a file (replacing one there), adding the folders on its way.
    void AddFile(const std::string& path, std::vector<uint8_t> bytes);
    void AddFolder(const std::string& path);
    // As FileSystem::Remove for a file; for tests, also removes a folder with everything below
    // it.
    bool Remove(const std::string& path) override;
    // The bytes of the file at path; nullopt for a folder or nothing.
    std::optional<std::vector<uint8_t>> Content(const std::string& path) const;
    bool IsFolder(const std::string& path) const;
    // Names (no folder part) of the files and folders directly in folder,
    // sorted as the paths' lower-case forms.
    std::vector<std::string> List(const std::string& folder) const;
    // Files open now: readers not yet destroyed and uncommitted new files.
    int OpenFiles() const;
    // The bytes handed to the writes of new files so far, each write's whole size.
    uint64_t BytesWritten() const;

    // Test controls, in force until switched off again.
    // Another program holds the file open with no sharing: it cannot be
    // opened, and a new file cannot replace it.
    // Both apply to a file that exists.
    void SetLocked(const std::string& path, bool on);
    // Read-only attribute: the file can be read but not replaced.
    void SetReadOnly(const std::string& path, bool on);
    // Every CreateReplacing fails, as in a folder without write permission.
    void SetCreateFails(bool on);
    // A full disk: a new file cannot grow beyond this many bytes; the write
    // that would pass the limit stores what fits and fails.
    void SetWriteLimit(std::optional<uint64_t> bytes);
    // A passing fault: the write that is number-th from now on (counted from
    // 1, to any new file) fails and stores nothing; the writes around it
    // succeed.
    void SetFailingWrite(std::optional<uint64_t> number);
    // The file shrinks while being read: Size() still tells its whole length
    // but reads end after this many bytes.
    void SetReadLimit(const std::string& path, std::optional<uint64_t> bytes);

    // Shared with the open files, so that they may outlive the file system.
    struct State;

private:
    std::shared_ptr<State> state_;
};

// A file over bytes held in memory, outside any file system. With a read
// limit, Size() tells all the bytes but reads end after the limit.
class BytesInputFile : public InputFile {
public:
    explicit BytesInputFile(std::vector<uint8_t> bytes,
                            std::optional<uint64_t> readLimit = std::nullopt);

    uint64_t Size() override;
    size_t Read(void* buffer, size_t size) override;
    void Rewind() override;
    void Seek(uint64_t position) override;

private:
    std::vector<uint8_t> bytes_;
    uint64_t limit_;
    uint64_t position_ = 0;
};

} // namespace wv
