#pragma once
// The file search on a POSIX file system, so the scan runs natively (for the
// benchmark). Both "\" and "/" separate path parts. Names match by the same
// rules as on Windows (wildcard.h). A POSIX file system has no hidden, system
// or volume-label bits: an entry is a folder (kAttrDirectory) or a file
// (kAttrArchive); symbolic links are followed. "." and ".." are reported as
// readdir gives them.
#include "platform.h"

namespace wv {

class PosixFileSearch : public FileSearch {
public:
    void Search(const std::string& pattern, uint32_t attrSet,
                const std::function<void(const FoundFile&)>& visit) override;
    // "<device>:<inode>" of the folder path leads to; "" when it is none.
    FolderId FolderIdentity(const std::string& path) override;
};

} // namespace wv
