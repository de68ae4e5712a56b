#include "system_dialog.h"

#include "ansi_text.h"
#include "application.h"

#include <objbase.h>
#include <shlobj.h>

namespace wv {

HWND SystemDialogOwner(Form& front) {
    Form* main = App().MainForm();
    return main != nullptr && main != &front && main->HandleAllocated() ? main->Handle() : nullptr;
}

// The browser speaks UTF-16: its "A" form cuts a UTF-8 path to MAX_PATH bytes, and before 1903
// hands back "?" for what the ANSI code page lacks, where AnsiPath finds the short name.
std::optional<std::string> BrowseForFolder(Form& front, const wchar_t* title) {
    ComApartment com;
    std::optional<std::string> chosen;
    RunSystemDialog(front, [&](HWND owner) {
        BROWSEINFOW info = {};
        info.hwndOwner = owner;
        info.pidlRoot = nullptr;
        wchar_t displayName[MAX_PATH] = {};
        info.pszDisplayName = displayName;
        info.lpszTitle = title;
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        PIDLIST_ABSOLUTE folder = SHBrowseForFolderW(&info);
        if (folder == nullptr) {
            return;
        }
        wchar_t path[MAX_PATH] = {};
        bool ok = SHGetPathFromIDListW(folder, path) != FALSE;
        CoTaskMemFree(folder);
        chosen = ok ? AnsiPath(path) : std::nullopt;
    });
    return chosen;
}

} // namespace wv
