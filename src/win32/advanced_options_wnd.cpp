#include "advanced_options_wnd.h"

#include "system_dialog.h"

#include <algorithm>

namespace wv {

namespace {

// The controls that show a setting as it is: FormShow fills each from its setting and OK copies
// each back. A new setting of the dialog is one row here.
const struct {
    int id;
    bool Settings::*setting;
} kCheckBoxes[] = {
    {IDC_OLOCKSCREENCOPIES, &Settings::LockScreenCopies},
};

const struct {
    int id;
    std::string Settings::*setting;
} kTextBoxes[] = {
    {IDC_LOCKSCREENFOLDER, &Settings::LockScreenFolder},
};

} // namespace

TAdvancedOptionsWnd::TAdvancedOptionsWnd(Settings& choices)
    : template_(OptionsControls::DialogTemplate(AdvancedOptionsDialogLayout())),
      controls_(AdvancedOptionsDialogLayout()), choices_(choices) {}

TAdvancedOptionsWnd::~TAdvancedOptionsWnd() {
    // The controls go before the fonts they use (FormDestroy).
    if (HandleAllocated()) {
        DestroyWindow(Handle());
    }
}

void TAdvancedOptionsWnd::CopyChoices(const Settings& from, Settings& into) {
    for (const auto& box : kCheckBoxes)
        into.*box.setting = from.*box.setting;
    for (const auto& box : kTextBoxes)
        into.*box.setting = from.*box.setting;
}

void TAdvancedOptionsWnd::CreateParams(FormParams& params) {
    params.dialogTemplate = reinterpret_cast<const DLGTEMPLATE*>(template_.data());
    params.owner = owner_;
    params.dialogKeys = true;
    params.destroyedWhenHidden = true;
}

void TAdvancedOptionsWnd::FormDestroy() { controls_.ReleaseFonts(); }

HWND TAdvancedOptionsWnd::Control(int id) {
    return HandleAllocated() ? GetDlgItem(Handle(), id) : nullptr;
}

std::string TAdvancedOptionsWnd::ControlText(int id) {
    HWND control = Control(id);
    int length = GetWindowTextLengthA(control);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    int copied = GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

bool TAdvancedOptionsWnd::Checked(int id) {
    return SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TAdvancedOptionsWnd::Dispatch(Message& message) {
    switch (message.msg) {
    case WM_INITDIALOG:
        controls_.Build(Handle());
        controls_.FitLabels(Handle());
        message.result = FALSE; // FormShow decides where the focus goes
        return;
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(message.lParam) == Control(IDC_LOCKSCREENFOLDER) &&
            IsWindowEnabled(Control(IDC_LOCKSCREENFOLDER))) {
            // Read-only, but shown as an ordinary edit: the path is meant to be read.
            HDC dc = reinterpret_cast<HDC>(message.wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            message.result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            return;
        }
        break;
    default:
        break;
    }
    Form::Dispatch(message);
}

void TAdvancedOptionsWnd::FormShow() {
    HWND dialog = Handle();
    // Centred over the window it stands over, else on the primary screen; inside the screen.
    RECT over = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner_ != nullptr) {
        GetWindowRect(owner_, &over);
    }
    RECT window = {};
    GetWindowRect(dialog, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const int x = std::clamp(static_cast<int>(over.left + over.right - width) / 2, 0,
                             std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
    const int y = std::clamp(static_cast<int>(over.top + over.bottom - height) / 2, 0,
                             std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetForegroundWindow(dialog);

    for (const auto& box : kCheckBoxes)
        SendMessageA(Control(box.id), BM_SETCHECK,
                     choices_.*box.setting ? BST_CHECKED : BST_UNCHECKED, 0);
    for (const auto& box : kTextBoxes)
        SetWindowTextA(Control(box.id), (choices_.*box.setting).c_str());
    UpdateLockScreenEnabled();
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(IDOK)), TRUE);
}

bool TAdvancedOptionsWnd::Command(WORD id, WORD code, HWND control) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDOK:
            if (Modal()) {
                ModalResult = mrOk;
            }
            ButtonOKClick();
            return true;
        case IDC_OLOCKSCREENCOPIES:
            UpdateLockScreenEnabled();
            return true;
        case IDC_LOCKSCREENBROWSE:
            LockScreenBrowseClick();
            return true;
        default:
            break;
        }
    }
    return Form::Command(id, code, control);
}

void TAdvancedOptionsWnd::ButtonOKClick() {
    for (const auto& box : kCheckBoxes)
        choices_.*box.setting = Checked(box.id);
    for (const auto& box : kTextBoxes)
        choices_.*box.setting = ControlText(box.id);
}

void TAdvancedOptionsWnd::LockScreenBrowseClick() {
    if (const std::optional<std::string> folder =
            BrowseForFolder(*this, L"Select the folder for the lock screen")) {
        SetWindowTextA(Control(IDC_LOCKSCREENFOLDER), folder->c_str());
    }
}

void TAdvancedOptionsWnd::UpdateLockScreenEnabled() {
    const BOOL enabled = Checked(IDC_OLOCKSCREENCOPIES) ? TRUE : FALSE;
    EnableWindow(Control(IDC_LOCKSCREENFOLDER), enabled);
    EnableWindow(Control(IDC_LOCKSCREENBROWSE), enabled);
}

void TAdvancedOptionsWnd::CloseAsCancel() {
    if (Modal()) {
        ModalResult = mrCancel;
        // Wake the modal loop should it be waiting for a message.
        PostMessageA(Handle(), WM_NULL, 0, 0);
    }
}

} // namespace wv
