#include "memory_file_search.h"

#include "wildcard.h"

#include <strings.h>

namespace wv {
namespace {

// Links followed while resolving one path before giving up, as the system
// gives up on a chain of links that leads round in a circle.
constexpr int kMaxLinks = 32;

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : path + "\\") {
        if (c != '\\') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    return parts;
}

} // namespace

struct MemoryFileSearch::Node {
    std::string name;
    uint32_t attributes = 0;
    bool folder = false;
    std::string linkTarget; // non-empty for a link
    int id = 0;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    Node* Child(const std::string& childName) const {
        for (const auto& child : children)
            if (strcasecmp(child->name.c_str(), childName.c_str()) == 0)
                return child.get();
        return nullptr;
    }
};

MemoryFileSearch::MemoryFileSearch() : root_(std::make_unique<Node>()) {
    root_->folder = true;
    root_->attributes = kAttrDirectory;
}

MemoryFileSearch::~MemoryFileSearch() = default;

MemoryFileSearch::Node* MemoryFileSearch::Insert(const std::string& path, uint32_t attributes,
                                                 bool folder) {
    const std::vector<std::string> parts = SplitPath(path);
    Node* node = root_.get();
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        Node* child = node->Child(parts[i]);
        if (!child) {
            auto created = std::make_unique<Node>();
            created->name = parts[i];
            created->folder = !last || folder;
            created->attributes = created->folder ? kAttrDirectory : 0;
            created->id = ++nextId_;
            created->parent = node;
            child = created.get();
            node->children.push_back(std::move(created));
        }
        if (last) {
            child->folder = folder;
            child->attributes = attributes | (folder ? kAttrDirectory : 0);
            return child;
        }
        node = Follow(child, kMaxLinks);
        if (!node)
            return nullptr;
    }
    return nullptr;
}

void MemoryFileSearch::AddFolder(const std::string& path, uint32_t attributes) {
    Insert(path, attributes, true);
}

void MemoryFileSearch::AddFile(const std::string& path, uint32_t attributes) {
    Insert(path, attributes & ~static_cast<uint32_t>(kAttrDirectory), false);
}

void MemoryFileSearch::AddLink(const std::string& path, const std::string& target) {
    constexpr uint32_t kAttrReparsePoint = 0x400;
    if (Node* link = Insert(path, kAttrReparsePoint, true))
        link->linkTarget = target;
}

MemoryFileSearch::Node* MemoryFileSearch::Follow(Node* node, int linksLeft) {
    while (node && !node->linkTarget.empty()) {
        if (--linksLeft < 0)
            return nullptr;
        node = Resolve(node->linkTarget, linksLeft);
    }
    return node;
}

MemoryFileSearch::Node* MemoryFileSearch::Resolve(const std::string& path, int linksLeft) {
    const std::vector<std::string> parts = SplitPath(path);
    if (parts.empty())
        return nullptr;
    Node* node = root_.get();
    for (const std::string& part : parts) {
        if (!node->folder)
            return nullptr;
        node = Follow(node->Child(part), linksLeft);
        if (!node)
            return nullptr;
    }
    return node;
}

void MemoryFileSearch::Remove(const std::string& path) {
    const size_t split = path.rfind('\\');
    Node* folder = split == std::string::npos ? nullptr : Resolve(path.substr(0, split), kMaxLinks);
    if (!folder)
        return;
    const std::string name = path.substr(split + 1);
    std::erase_if(folder->children, [&](const std::unique_ptr<Node>& child) {
        return strcasecmp(child->name.c_str(), name.c_str()) == 0;
    });
}

void MemoryFileSearch::Search(const std::string& pattern, uint32_t attrSet,
                              const std::function<void(const FoundFile&)>& visit) {
    ++searchCount_;
    const size_t split = pattern.rfind('\\');
    if (split == std::string::npos)
        return;
    const std::string mask = pattern.substr(split + 1);
    Node* folder = Resolve(pattern.substr(0, split), kMaxLinks);
    if (!folder || !folder->folder)
        return;

    const auto offer = [&](const std::string& name, uint32_t attributes) {
        if ((attributes & ~attrSet & 0x1E) == 0 && MatchesFileName(mask, name))
            visit(FoundFile{name, attributes});
    };
    // A drive root ("C:") hangs directly below the tree's root and has no
    // "." and "..".
    if (folder->parent != root_.get()) {
        offer(".", kAttrDirectory);
        offer("..", kAttrDirectory);
    }
    // By index: visit may add entries (never remove them).
    for (size_t i = 0; i < folder->children.size(); ++i) {
        const Node& child = *folder->children[i];
        offer(child.name, child.attributes);
    }
}

FolderId MemoryFileSearch::FolderIdentity(const std::string& path) {
    Node* node = Resolve(path, kMaxLinks);
    if (!node || !node->folder)
        return FolderId{};
    // The root's id is 0, and index 0 means unknown.
    return FolderId{1, static_cast<uint64_t>(node->id) + 1};
}

} // namespace wv
