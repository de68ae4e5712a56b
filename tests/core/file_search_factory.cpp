// The file search contract runs natively against the in-memory tree.
#include "file_search_contract.h"

#include "memory_file_search.h"

namespace {

class MemoryTree : public ContractFileTree {
public:
    explicit MemoryTree(const std::vector<ContractTreeEntry>& entries) {
        search_.AddFolder(Root());
        for (const ContractTreeEntry& entry : entries) {
            const std::string path = Root() + "\\" + entry.path;
            if (entry.attributes & wv::kAttrDirectory)
                search_.AddFolder(path,
                                  entry.attributes & ~static_cast<uint32_t>(wv::kAttrDirectory));
            else
                search_.AddFile(path, entry.attributes | wv::kAttrArchive);
        }
    }
    std::string Root() override { return "C:\\Tree"; }
    wv::FileSearch& Search() override { return search_; }

private:
    wv::MemoryFileSearch search_;
};

} // namespace

std::unique_ptr<ContractFileTree>
MakeContractFileTree(const std::vector<ContractTreeEntry>& entries) {
    return std::make_unique<MemoryTree>(entries);
}
