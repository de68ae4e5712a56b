#pragma once
// The system's own dialogs (the folder browser, the file dialogs, message boxes) run from one of
// the program's dialogs: owned by the main window, with the program's visible windows disabled
// meanwhile, and the dialog they were run from brought back to the front afterwards.
#include "form.h"
#include "handles.h"

#include <windows.h>

#include <optional>
#include <string>

namespace wv {

// The main window when it exists and is not front; null otherwise.
HWND SystemDialogOwner(Form& front);

// Runs body(owner) with owner SystemDialogOwner(front) and the thread's visible windows disabled,
// then brings front to the front when it is still visible.
template <typename Body> void RunSystemDialog(Form& front, Body&& body) {
    {
        DisabledWindows disabled;
        body(SystemDialogOwner(front));
    }
    if (front.Visible()) {
        SetForegroundWindow(front.Handle());
    }
}

// The folder chosen in the system's folder browser, titled title, run from front as above; none
// when cancelled, or when no form of the chosen path can be held in the program's code page
// (AnsiPath).
std::optional<std::string> BrowseForFolder(Form& front, const wchar_t* title);

} // namespace wv
