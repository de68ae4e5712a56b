/*
 * Turns a picture's ANSI path into UTF-16 and passes it to the shell's wide calls, which open the
 * file or select it in its folder.
 */
#include "picture_shell.h"

#include "ansi_text.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

namespace wv {

void Win32PictureShell::OpenPicture(const std::string& path) {
    const std::wstring file = WideFromAnsi(path);
    ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Win32PictureShell::ShowInFolder(const std::string& path) {
    const std::wstring file = WideFromAnsi(path);
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(file.c_str());
    if (item != nullptr) {
        // With a count of 0, the item itself is what gets selected, in its parent folder.
        SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
        ILFree(item);
        return;
    }
    const size_t slash = file.find_last_of(L'\\');
    if (slash != std::wstring::npos) {
        const std::wstring folder = file.substr(0, slash);
        ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
}

} // namespace wv
