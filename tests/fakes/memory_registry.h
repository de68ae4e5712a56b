#pragma once
// An in-memory registry that behaves like the Windows one where the program
// can tell: key paths and value names ignore (ASCII) case, missing keys are
// created on the way only when asked, and deleting a key invalidates the
// handles still open on it.
// Tests can also make keys fail the way a key with a restrictive ACL would.
#include "platform.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace wv {

class MemoryRegistry : public Registry {
public:
    // Keys opened here must not outlive the registry.
    MemoryRegistry();
    ~MemoryRegistry() override;

    // A path is key names separated by "\"; "" is the root itself. An empty
    // key name (a leading, doubled or trailing "\") makes the open fail.
    std::unique_ptr<RegistryKey> Open(RootKey root, const std::string& path, bool create) override;

    // Test controls. Both apply to the key at path and everything below it,
    // also to keys created there later, until switched off again.
    // Unopenable: Open fails, with or without create (access denied).
    void SetUnopenable(RootKey root, const std::string& path, bool on);
    // Read-only: Open succeeds; Set and Delete fail, also on handles opened before.
    void SetReadOnly(RootKey root, const std::string& path, bool on);
    // Every Set of a value with this name (case ignored) fails, in any key.
    void RejectWritesTo(const std::string& valueName);

    // Removes the key at path with everything below it; handles open on those
    // keys fail from then on. Nothing happens when the key does not exist.
    void DeleteTree(RootKey root, const std::string& path);
    bool KeyExists(RootKey root, const std::string& path) const;
    // The number of Flush calls on any key since construction.
    int FlushCount() const { return flushCount_; }

private:
    struct Node;
    class Key;
    std::shared_ptr<Node> RootNode(RootKey root) const;
    bool Blocked(const std::string& keyId, const std::set<std::string>& marks) const;

    std::shared_ptr<Node> currentUser_;
    std::shared_ptr<Node> localMachine_;
    std::set<std::string> unopenable_; // "root|lower-case path"
    std::set<std::string> readOnly_;
    std::set<std::string> rejectedValues_; // lower-case names
    int flushCount_ = 0;
};

} // namespace wv
