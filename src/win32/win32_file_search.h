#pragma once
// The system's file search (FindFirstFileA / FindNextFileA / FindClose).
#include "platform.h"

namespace wv {

class Win32FileSearch : public FileSearch {
public:
    void Search(const std::string& pattern, uint32_t attrSet,
                const std::function<void(const FoundFile&)>& visit) override;
    // "<volume serial>:<file index>" of the folder path leads to, links and
    // junctions followed; "" when it cannot be opened as a folder.
    std::string FolderIdentity(const std::string& path) override;
};

} // namespace wv
