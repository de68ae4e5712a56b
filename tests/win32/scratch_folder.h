#pragma once
// A folder of its own for one test, in the system's temporary folder, removed
// with everything in it (hidden, system and read-only entries too) when the
// object goes.
#include <string>
#include <vector>

namespace wv {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's full path, without a final separator.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Deletes path with everything below it; nothing happens when it is missing.
void RemoveTree(const std::string& path);

// The names in a folder, "." and ".." left out, in the order the system finds them; empty when
// the folder cannot be read.
std::vector<std::string> ListFolder(const std::string& folder);

} // namespace wv
