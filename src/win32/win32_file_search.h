#pragma once
// The system's file search (FindFirstFileW / FindNextFileW / FindClose), names in the
// program's code page.
#include "platform.h"

#include <optional>
#include <string>

namespace wv {

// The name an entry found goes by: its long name, else (a code page that cannot hold the long
// name: Windows before 1903, which ignores the manifest's UTF-8) its short name, which opens
// the same file; nullopt when there is no short name either, so the entry is left out rather
// than failing at every pick.
std::optional<std::string> CatalogueName(const wchar_t* longName, const wchar_t* shortName);

class Win32FileSearch : public FileSearch {
public:
    void Search(const std::string& pattern, uint32_t attrSet,
                const std::function<void(const FoundFile&)>& visit) override;
    // "<volume serial>:<file index>" of the folder path leads to, links and
    // junctions followed; "" when it cannot be opened as a folder.
    FolderId FolderIdentity(const std::string& path) override;
};

} // namespace wv
