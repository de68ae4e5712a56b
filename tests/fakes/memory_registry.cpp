#include "memory_registry.h"

#include <optional>
#include <vector>

namespace wv {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The lower-cased key names of path; nothing when a name is empty.
std::optional<std::vector<std::string>> SplitPath(const std::string& path) {
    std::vector<std::string> names;
    if (path.empty())
        return names;
    size_t start = 0;
    while (true) {
        const size_t end = path.find('\\', start);
        std::string name = path.substr(start, end == std::string::npos ? end : end - start);
        if (name.empty())
            return std::nullopt;
        names.push_back(Lower(std::move(name)));
        if (end == std::string::npos)
            return names;
        start = end + 1;
    }
}

std::string KeyId(RootKey root, const std::vector<std::string>& names) {
    std::string id = root == RootKey::CurrentUser ? "HKCU" : "HKLM";
    for (const std::string& name : names)
        id += "\\" + name;
    return id;
}

} // namespace

struct MemoryRegistry::Node {
    std::map<std::string, std::shared_ptr<Node>> children; // by lower-case name
    std::map<std::string, RegistryValue> values;           // by lower-case name
    bool deleted = false;

    void MarkDeleted() {
        deleted = true;
        for (auto& child : children)
            child.second->MarkDeleted();
    }
};

class MemoryRegistry::Key : public RegistryKey {
public:
    Key(MemoryRegistry& owner, std::shared_ptr<Node> node, std::string id)
        : owner_(owner), node_(std::move(node)), id_(std::move(id)) {}

    bool Query(const std::string& name, RegistryValue& value) override {
        if (node_->deleted)
            return false;
        const auto found = node_->values.find(Lower(name));
        if (found == node_->values.end())
            return false;
        value = found->second;
        return true;
    }

    bool Set(const std::string& name, uint32_t type, const std::vector<uint8_t>& data) override {
        if (!Writable() || owner_.rejectedValues_.count(Lower(name)) != 0)
            return false;
        node_->values[Lower(name)] = RegistryValue{type, data};
        return true;
    }

    bool Delete(const std::string& name) override {
        return Writable() && node_->values.erase(Lower(name)) != 0;
    }

    void Flush() override { ++owner_.flushCount_; }

private:
    bool Writable() const { return !node_->deleted && !owner_.Blocked(id_, owner_.readOnly_); }

    MemoryRegistry& owner_;
    std::shared_ptr<Node> node_;
    std::string id_;
};

MemoryRegistry::MemoryRegistry()
    : currentUser_(std::make_shared<Node>()), localMachine_(std::make_shared<Node>()) {}

MemoryRegistry::~MemoryRegistry() = default;

std::shared_ptr<MemoryRegistry::Node> MemoryRegistry::RootNode(RootKey root) const {
    return root == RootKey::CurrentUser ? currentUser_ : localMachine_;
}

bool MemoryRegistry::Blocked(const std::string& keyId, const std::set<std::string>& marks) const {
    for (const std::string& mark : marks) {
        if (keyId == mark || keyId.compare(0, mark.size() + 1, mark + "\\") == 0)
            return true;
    }
    return false;
}

std::unique_ptr<RegistryKey> MemoryRegistry::Open(RootKey root, const std::string& path,
                                                  bool create) {
    const auto names = SplitPath(path);
    if (!names)
        return nullptr;
    const std::string id = KeyId(root, *names);
    if (Blocked(id, unopenable_))
        return nullptr;
    std::shared_ptr<Node> node = RootNode(root);
    for (const std::string& name : *names) {
        auto found = node->children.find(name);
        if (found == node->children.end()) {
            if (!create)
                return nullptr;
            found = node->children.emplace(name, std::make_shared<Node>()).first;
        }
        node = found->second;
    }
    return std::make_unique<Key>(*this, node, id);
}

void MemoryRegistry::SetUnopenable(RootKey root, const std::string& path, bool on) {
    const auto names = SplitPath(path);
    if (!names)
        return;
    if (on)
        unopenable_.insert(KeyId(root, *names));
    else
        unopenable_.erase(KeyId(root, *names));
}

void MemoryRegistry::SetReadOnly(RootKey root, const std::string& path, bool on) {
    const auto names = SplitPath(path);
    if (!names)
        return;
    if (on)
        readOnly_.insert(KeyId(root, *names));
    else
        readOnly_.erase(KeyId(root, *names));
}

void MemoryRegistry::RejectWritesTo(const std::string& valueName) {
    rejectedValues_.insert(Lower(valueName));
}

void MemoryRegistry::DeleteTree(RootKey root, const std::string& path) {
    const auto names = SplitPath(path);
    if (!names || names->empty())
        return;
    std::shared_ptr<Node> parent = RootNode(root);
    for (size_t i = 0; i + 1 < names->size(); ++i) {
        const auto found = parent->children.find((*names)[i]);
        if (found == parent->children.end())
            return;
        parent = found->second;
    }
    const auto found = parent->children.find(names->back());
    if (found == parent->children.end())
        return;
    found->second->MarkDeleted();
    parent->children.erase(found);
}

bool MemoryRegistry::KeyExists(RootKey root, const std::string& path) const {
    const auto names = SplitPath(path);
    if (!names)
        return false;
    std::shared_ptr<Node> node = RootNode(root);
    for (const std::string& name : *names) {
        const auto found = node->children.find(name);
        if (found == node->children.end())
            return false;
        node = found->second;
    }
    return true;
}

} // namespace wv
