#pragma once
// An in-memory folder tree searched the way the system's file search does it:
// entries come in the order they were added (the file system's order), names
// match the pattern without regard to (ASCII) case by their long or their
// short 8.3 name, the attribute-set rule skips entries, and every folder but a
// drive root starts with "." and "..". Paths use "\"; repeated separators
// count as one, as the system reads them. Folders may be links that lead to
// another folder, as symbolic links and junctions do.
#include "platform.h"

#include <memory>
#include <string>
#include <vector>

namespace wv {

class MemoryFileSearch : public FileSearch {
public:
    MemoryFileSearch();
    ~MemoryFileSearch() override;

    // Adds a folder ("C:\Pics\Sub"), and the missing folders above it as plain
    // folders. attributes are those beyond kAttrDirectory, e.g. kAttrHidden.
    void AddFolder(const std::string& path, uint32_t attributes = 0);
    // Adds a file, creating the missing folders above it.
    void AddFile(const std::string& path, uint32_t attributes = kAttrArchive);
    // Adds a folder entry at path that leads to the folder at target (which
    // may be added later, or never: then the link leads nowhere).
    void AddLink(const std::string& path, const std::string& target);
    // Removes the entry at path (links on the way followed) with everything below it.
    void Remove(const std::string& path);

    void Search(const std::string& pattern, uint32_t attrSet,
                const std::function<void(const FoundFile&)>& visit) override;
    // "mem:<n>" for the folder path leads to; "" when it leads to no folder.
    FolderId FolderIdentity(const std::string& path) override;

    // How many searches have been started since construction.
    int SearchCount() const { return searchCount_; }

private:
    struct Node;
    Node* Resolve(const std::string& path, int linksLeft);
    Node* Follow(Node* node, int linksLeft);
    Node* Insert(const std::string& path, uint32_t attributes, bool folder);

    std::unique_ptr<Node> root_;
    int nextId_ = 0;
    int searchCount_ = 0;
};

} // namespace wv
