#include "posix_file_search.h"

#include "wildcard.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace wv {
namespace {

std::string ToPosixPath(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

void PosixFileSearch::Search(const std::string& pattern, uint32_t attrSet,
                             const std::function<void(const FoundFile&)>& visit) {
    const std::string posixPattern = ToPosixPath(pattern);
    const size_t split = posixPattern.rfind('/');
    if (split == std::string::npos)
        return;
    const std::string folder = split == 0 ? "/" : posixPattern.substr(0, split);
    const std::string mask = posixPattern.substr(split + 1);
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (!MatchesFileName(mask, name))
            continue;
        bool isFolder = false;
        if (entry->d_type == DT_DIR) {
            isFolder = true;
        } else if (entry->d_type != DT_REG) {
            // A link, or a file system that does not tell the type: ask, and
            // follow links.
            struct stat info {};
            isFolder = stat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        const uint32_t attributes = isFolder ? kAttrDirectory : kAttrArchive;
        if ((attributes & ~attrSet & 0x1E) == 0)
            visit(FoundFile{name, attributes});
    }
}

FolderId PosixFileSearch::FolderIdentity(const std::string& path) {
    struct stat info {};
    if (stat(ToPosixPath(path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return FolderId{};
    return FolderId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

} // namespace wv
