#pragma once
// The FileSystem on POSIX systems, for the native tests and benchmarks. Paths
// may use "\" as separator; messages name the path as given.
// Unlike Windows, an open file can be opened again and replaced, and root may
// replace read-only files.
#include "platform.h"

namespace wv {

class PosixFileSystem : public FileSystem {
public:
    std::unique_ptr<InputFile> OpenRead(const std::string& path) override;
    // The new file is written under a unique hidden name in the target's
    // folder and renamed over the target on Commit.
    // It holds an exclusive flock while it is open.
    std::unique_ptr<OutputFile> CreateReplacing(const std::string& path) override;
    // Removes the hidden names CreateReplacing gives (".wallvane-" and 6 characters) that no
    // process holds an flock on.
    void RemoveLeftovers(const std::string& path) override;
    // unlink(2) of a regular file; root may remove a read-only one.
    bool Remove(const std::string& path) override;
};

} // namespace wv
