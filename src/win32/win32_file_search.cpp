#include "win32_file_search.h"

#include "ansi_text.h"
#include "handles.h"
#include "win32_util.h"

#include <windows.h>

namespace wv {

std::optional<std::string> CatalogueName(const wchar_t* longName, const wchar_t* shortName) {
    if (std::optional<std::string> name = AnsiFromWide(longName))
        return name;
    if (*shortName == L'\0')
        return std::nullopt;
    return AnsiFromWide(shortName);
}

void Win32FileSearch::Search(const std::string& pattern, uint32_t attrSet,
                             const std::function<void(const FoundFile&)>& visit) {
    const DWORD excluded = ~attrSet & 0x1E;
    WIN32_FIND_DATAW data{};
    const FindHandle find(NullWhenInvalid(FindFirstFileW(WideFromAnsi(pattern).c_str(), &data)));
    if (!find)
        return;
    do {
        if ((data.dwFileAttributes & excluded) != 0)
            continue;
        if (std::optional<std::string> name =
                CatalogueName(data.cFileName, data.cAlternateFileName))
            visit(FoundFile{*name, data.dwFileAttributes});
    } while (FindNextFileW(find.Get(), &data));
}

FolderId Win32FileSearch::FolderIdentity(const std::string& path) {
    // Backup semantics opens a folder as a handle; no access is needed to
    // read its identity.
    const KernelHandle folder(NullWhenInvalid(
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!folder || !GetFileInformationByHandle(folder.Get(), &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FolderId{};
    return FolderId{info.dwVolumeSerialNumber,
                    uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

} // namespace wv
