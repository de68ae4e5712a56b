// The file search contract runs under Windows against the system's search,
// on real folders made in a temporary folder.
#include "file_search_contract.h"

#include "scratch_folder.h"
#include "win32_file_search.h"

#include <windows.h>

#include <stdexcept>

namespace {

class FolderTree : public ContractFileTree {
public:
    explicit FolderTree(const std::vector<ContractTreeEntry>& entries) {
        for (const ContractTreeEntry& entry : entries) {
            const std::string path = Root() + "\\" + entry.path;
            if (entry.attributes & wv::kAttrDirectory) {
                if (!CreateDirectoryA(path.c_str(), nullptr))
                    throw std::runtime_error("cannot create folder " + path);
            } else {
                const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                FILE_ATTRIBUTE_NORMAL, nullptr);
                if (file == INVALID_HANDLE_VALUE)
                    throw std::runtime_error("cannot create file " + path);
                CloseHandle(file);
            }
            const DWORD extra = entry.attributes & (wv::kAttrHidden | wv::kAttrSystem);
            if (extra != 0) {
                const DWORD current = GetFileAttributesA(path.c_str());
                SetFileAttributesA(path.c_str(), (current & ~FILE_ATTRIBUTE_NORMAL) | extra);
            }
        }
    }
    std::string Root() override { return folder_.Path(); }
    wv::FileSearch& Search() override { return search_; }

private:
    wv::ScratchFolder folder_;
    wv::Win32FileSearch search_;
};

} // namespace

std::unique_ptr<ContractFileTree>
MakeContractFileTree(const std::vector<ContractTreeEntry>& entries) {
    return std::make_unique<FolderTree>(entries);
}
