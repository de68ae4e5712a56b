#pragma once
#include "platform.h"

namespace wv {

// Files through the Windows API. A file is opened for reading with no sharing
// (CreateFile, GENERIC_READ, share 0, OPEN_EXISTING), so a folder or a file
// another program holds cannot be opened. A new file is written under a
// unique temporary name in the target's folder and moved over the target on
// Commit (MoveFileEx, replacing, write-through); a read-only or busy target
// fails there and keeps its content. An uncommitted file is deleted; one left by a process
// that ended while writing it ("~wv" + 8 hex digits + ".tmp") is removed by RemoveLeftovers,
// which cannot delete it while it is open (it is held with no sharing).
class Win32FileSystem : public FileSystem {
public:
    std::unique_ptr<InputFile> OpenRead(const std::string& path) override;
    std::unique_ptr<OutputFile> CreateReplacing(const std::string& path) override;
    // Named as CreateReplacing's, but a temporary file (FILE_ATTRIBUTE_TEMPORARY,
    // which the cache keeps rather than writes) that the system deletes when
    // it is closed, also when the process ends.
    std::unique_ptr<OutputFile> CreateScratch(const std::string& path) override;
    void RemoveLeftovers(const std::string& path) override;
    // DeleteFile, which fails for a read-only file and one open with no delete sharing.
    bool Remove(const std::string& path) override;

private:
    // A new file of CreateReplacing's naming beside path, made with flags
    // (CreateFile's attributes and flags).
    static std::unique_ptr<OutputFile> CreateBeside(const std::string& path, unsigned long flags);
};

// True for a name CreateReplacing gives its new files: "~wv", 8 lower-case hex digits, ".tmp".
bool IsNewFileName(const std::string& name);

} // namespace wv
