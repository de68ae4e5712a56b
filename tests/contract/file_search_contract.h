#pragma once
// The one suite every FileSearch implementation passes. Each test binary
// defines MakeContractFileTree for its own implementation: natively an
// in-memory tree, under Windows real folders in a temporary folder.
#include "platform.h"

#include <memory>
#include <string>
#include <vector>

// One entry of a tree to build: a path below the tree's root ("Sub\c.jpg"),
// and its attributes: kAttrDirectory makes a folder, kAttrHidden and
// kAttrSystem are set as given. Folders come before what they hold.
struct ContractTreeEntry {
    std::string path;
    uint32_t attributes = 0;
};

// A folder tree made for one test, removed when the object goes.
class ContractFileTree {
public:
    virtual ~ContractFileTree() = default;
    // The tree's root folder, without a final separator.
    virtual std::string Root() = 0;
    // The search to test; it sees the tree.
    virtual wv::FileSearch& Search() = 0;
};

std::unique_ptr<ContractFileTree>
MakeContractFileTree(const std::vector<ContractTreeEntry>& entries);
