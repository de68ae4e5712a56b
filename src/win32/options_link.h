#pragma once
// The options dialog as the main window sees it.
#include "options_dialog.h"
#include "options_wnd.h"

namespace wv {

class TOptionsWndLink : public OptionsDialog {
public:
    explicit TOptionsWndLink(TOptionsWnd& window) : window_(window) {}
    void SetRemainingCaption(const std::string& text) override {
        window_.SetRemainingCaption(text);
    }
    void RefreshRemaining() override { window_.RefreshRemaining(); }
    bool Visible() override { return window_.Visible(); }
    HWND Handle() override { return window_.Handle(); }
    int ShowModal() override { return window_.ShowModal(); }
    void CloseAsCancel() override { window_.CloseAsCancel(); }

private:
    TOptionsWnd& window_;
};

} // namespace wv
