#pragma once
// What the main window needs of the options dialog: its label, and showing and closing it.
#include <windows.h>

#include <string>

namespace wv {

class OptionsDialog {
public:
    virtual ~OptionsDialog() = default;
    // The Remaining label's text; set also while the dialog is hidden.
    virtual void SetRemainingCaption(const std::string& text) = 0;
    // Repaints the label at once.
    virtual void RefreshRemaining() = 0;
    virtual bool Visible() = 0;
    virtual HWND Handle() = 0;
    // Shows the dialog modally; returns when it has closed.
    virtual int ShowModal() = 0;
    // Closes the open dialog as if cancelled: nothing is saved.
    virtual void CloseAsCancel() = 0;
};

} // namespace wv
