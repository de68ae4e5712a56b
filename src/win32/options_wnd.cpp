#include "options_wnd.h"

#include "ansi_text.h"
#include "application.h"
#include "error.h"
#include "interval_text.h"
#include "sign_in_entry.h"
#include "version.h"
#include "web_page.h"
#include "win32_util.h"

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>

#ifndef WALLVANE_WEBSITE
#error "WALLVANE_WEBSITE (the product's web page) must be set by the build"
#endif

namespace wv {

const char* const kWebsiteUrl = WALLVANE_WEBSITE;

namespace {

constexpr const char* kCaption = "Wallvane v" WALLVANE_VERSION_SHORT;
constexpr int kClientWidth = 353;
constexpr int kClientHeight = 396;
constexpr int kFontPoints = 8;
constexpr COLORREF kLinkColour = RGB(0, 0, 255);

// Group-box origins in the client area; the controls inside are placed relative
// to them.
constexpr int kOptionsBoxX = 8, kOptionsBoxY = 8;
constexpr int kBackgroundsX = 8, kBackgroundsY = 180;
constexpr int kImageTypesX = 8, kImageTypesY = 260;

struct ControlSpec {
    int id;
    const char* name;
    const char* className;
    const char* text;
    DWORD style;
    DWORD exStyle;
    int originX, originY; // the group box holding the control, or 0, 0
    int x, y, width, height;
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Labels never wrap: they are sized to their text once it is set.
constexpr DWORD kLabel = kChild | SS_LEFTNOWORDWRAP;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_GROUP | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kButton = kChild | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
constexpr DWORD kCheckBox = kChild | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX;
constexpr DWORD kGroupBox = kChild | WS_GROUP | BS_GROUPBOX;

// Creation order is z-order is tab order: each group box's contents in their
// tab order, then the dialog's own controls in theirs (OK 4, Cancel 5, Random
// 6, Cycled 7). A label with an accelerator comes right before its focus
// control, which is how the dialog manager finds it.
const ControlSpec kControls[] = {
    {IDC_OPTIONSBOX, "OptionsBox", "BUTTON", "General options", kGroupBox, 0, 0, 0, 8, 8, 337, 165},
    {IDC_LABEL1, "Label1", "STATIC", "&Interval (minutes):", kLabel | WS_GROUP, 0, kOptionsBoxX,
     kOptionsBoxY, 16, 24, 90, 13},
    {IDC_INTERVAL, "Interval", "EDIT", "", kEdit, WS_EX_CLIENTEDGE, kOptionsBoxX, kOptionsBoxY, 112,
     20, 33, 21},
    {IDC_LABEL6, "Label6", "STATIC", "&Temporary bitmap:", kLabel | WS_GROUP, 0, kOptionsBoxX,
     kOptionsBoxY, 16, 56, 91, 13},
    {IDC_TEMPORARYBITMAP, "TemporaryBitmap", "EDIT", "C:\\wallpaper.bmp", kEdit | ES_READONLY,
     WS_EX_CLIENTEDGE, kOptionsBoxX, kOptionsBoxY, 112, 52, 129, 21},
    {IDC_TBPATHBROWSER, "TBPathBrowser", "BUTTON", "Browse...", kButton, 0, kOptionsBoxX,
     kOptionsBoxY, 248, 50, 75, 25},
    // Placed where the table says: no UDS_ALIGNRIGHT, which would move it onto
    // the edit. Not a tab stop; the arrow keys in the edit step it.
    {IDC_INTERVALUPDOWN, "IntervalUpDown", UPDOWN_CLASSA, "",
     kChild | WS_GROUP | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, kOptionsBoxX,
     kOptionsBoxY, 145, 20, 15, 21},
    {IDC_OMULTIMON, "OMultiMon", "BUTTON", "Use a different background for each &monitor",
     kCheckBox, 0, kOptionsBoxX, kOptionsBoxY, 16, 84, 233, 17},
    // Under the check box it depends on; the height is that of the open list.
    {IDC_LPICTURESIZE, "LPictureSize", "STATIC", "Picture si&ze:", kLabel | WS_GROUP, 0,
     kOptionsBoxX, kOptionsBoxY, 34, 112, 66, 13},
    {IDC_OPICTURESIZE, "OPictureSize", "COMBOBOX", "",
     kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, kOptionsBoxX, kOptionsBoxY,
     112, 108, 129, 80},
    {IDC_OPAUSEONBATTERY, "OPauseOnBattery", "BUTTON", "Pause while on &battery", kCheckBox, 0,
     kOptionsBoxX, kOptionsBoxY, 16, 136, 233, 17},
    {IDC_REMAINING, "Remaining", "STATIC", "Time remaining: 0:00 ",
     kChild | WS_GROUP | SS_RIGHT | SS_NOPREFIX, 0, kOptionsBoxX, kOptionsBoxY, 222, 24, 103, 13},

    {IDC_BACKGROUNDS, "Backgrounds", "BUTTON", "Backgrounds", kGroupBox, 0, 0, 0, 8, 180, 337, 73},
    {IDC_LABEL3, "Label3", "STATIC", "Image &path:", kLabel | WS_GROUP, 0, kBackgroundsX,
     kBackgroundsY, 16, 24, 59, 13},
    {IDC_BGPATH, "BGPath", "EDIT", "C:\\wallpapers", kEdit | ES_READONLY, WS_EX_CLIENTEDGE,
     kBackgroundsX, kBackgroundsY, 112, 20, 129, 21},
    {IDC_BGPATHBROWSE, "BGPathBrowse", "BUTTON", "Browse...", kButton, 0, kBackgroundsX,
     kBackgroundsY, 248, 18, 75, 25},
    {IDC_BGRDIRS, "BGRDirs", "BUTTON", "&Recurse subdirectories", kCheckBox, 0, kBackgroundsX,
     kBackgroundsY, 112, 48, 137, 17},

    {IDC_IMAGETYPES, "ImageTypes", "BUTTON", "Image types", kGroupBox, 0, 0, 0, 8, 260, 169, 57},
    {IDC_ITBMP, "ITBMP", "BUTTON", "&BMP", kCheckBox, 0, kImageTypesX, kImageTypesY, 16, 24, 49,
     17},
    {IDC_ITJPEG, "ITJPEG", "BUTTON", "&JPG/JPEG", kCheckBox, 0, kImageTypesX, kImageTypesY, 72, 24,
     73, 17},
    // Below BMP: the row above is full. 15 high so that it stays inside the
    // group box's frame.
    {IDC_ITPNG, "ITPNG", "BUTTON", "PN&G", kCheckBox, 0, kImageTypesX, kImageTypesY, 16, 40, 49,
     15},

    {IDC_DISPLAYORDER, "DisplayOrder", "BUTTON", "Display order", kGroupBox, 0, 0, 0, 184, 260, 161,
     57},
    // Shows and changes the sign-in entry; beside the buttons, where the dialog has room.
    {IDC_OSTARTWITHWINDOWS, "OStartWithWindows", "BUTTON", "Start with &Windows", kCheckBox, 0, 0,
     0, 8, 366, 150, 17},
    {IDOK, "ButtonOK", "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 0, 0, 192, 362, 75, 25},
    {IDCANCEL, "ButtonCancel", "BUTTON", "Cancel", kButton, 0, 0, 0, 272, 362, 75, 25},
    // The dialog's only pair of radio buttons: WS_GROUP on the first, none on
    // the second, and the control after them starts the next group.
    {IDC_DORANDOM, "DORandom", "BUTTON", "Ra&ndom",
     kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 0, 0, 200, 284, 65, 17},
    {IDC_DOCYCLED, "DOCycled", "BUTTON", "&Cycled", kChild | BS_AUTORADIOBUTTON, 0, 0, 0, 272, 284,
     57, 17},

    {IDC_LWEBSITE, "LWebsite", "STATIC", "Wallvane", kLabel | WS_GROUP | SS_NOTIFY | SS_NOPREFIX, 0,
     0, 0, 8, 324, 98, 13},
    {IDC_LABEL4, "Label4", "STATIC", "- a wallpaper changer", kLabel | SS_NOPREFIX, 0, 0, 0, 110,
     324, 167, 13},
    {IDC_LABEL5, "Label5", "STATIC", "Changes your desktop picture at the interval you choose.",
     kLabel | SS_NOPREFIX, 0, 0, 0, 8, 340, 288, 13},
};

// Labels are sized to their text: the right-aligned one keeps its right edge, the others
// their left edge.
bool IsLabel(const ControlSpec& spec) { return std::strcmp(spec.className, "STATIC") == 0; }
bool KeepsRightEdge(const ControlSpec& spec) {
    return IsLabel(spec) && (spec.style & SS_TYPEMASK) == SS_RIGHT;
}

const ControlSpec& Spec(int id) {
    for (const ControlSpec& spec : kControls) {
        if (spec.id == id) {
            return spec;
        }
    }
    throw Error("Unknown control");
}

// Builds an empty dialog template (the controls are made by hand, in pixels): a
// fixed dialog frame with caption and close box only. Strings in a template are
// always UTF-16.
std::vector<DWORD> MakeDialogTemplate() {
    std::vector<WORD> words;
    auto pushDword = [&](DWORD value) {
        words.push_back(LOWORD(value));
        words.push_back(HIWORD(value));
    };
    pushDword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    pushDword(0);       // extended style (DS_MODALFRAME adds WS_EX_DLGMODALFRAME)
    words.push_back(0); // no items
    for (int i = 0; i < 4; ++i) {
        words.push_back(0); // x, y, cx, cy: set in pixels once the window exists
    }
    words.push_back(0); // no menu
    words.push_back(0); // the predefined dialog class
    for (const char* c = kCaption; *c != '\0'; ++c) {
        words.push_back(static_cast<unsigned char>(*c));
    }
    words.push_back(0);
    std::vector<DWORD> aligned((words.size() + 1) / 2, 0);
    std::memcpy(aligned.data(), words.data(), words.size() * sizeof(WORD));
    return aligned;
}

// The window's DPI where the system can tell per window, else the screen's.
int WindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr) {
        UINT dpi = getDpiForWindow(window);
        if (dpi != 0) {
            return static_cast<int>(dpi);
        }
    }
    int dpi = GetDeviceCaps(WindowDc().Get(), LOGPIXELSY);
    return dpi > 0 ? dpi : 96;
}

// A static control whose accelerator letter is shown but moves the focus
// nowhere: the dialog manager only looks for accelerators in controls that
// answer DLGC_STATIC.
LRESULT CALLBACK InertLabelProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                DWORD_PTR data) {
    (void)id;
    (void)data;
    if (msg == WM_GETDLGCODE) {
        return 0;
    }
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(window, InertLabelProc, id);
    }
    return DefSubclassProc(window, msg, wParam, lParam);
}

// The full path of the running program, in UTF-8 whatever the code page (the sign-in entry is
// read and written through the wide registry functions); empty when it cannot be had.
std::string ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::string();
        }
        if (length < path.size()) {
            path.resize(length);
            return Utf8FromWide(path).value_or(std::string());
        }
        path.resize(path.size() * 2);
    }
}

void OpenWithShell(const std::string& url) {
    ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

// COM for the shell's folder browser, initialised for the call and released
// afterwards.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

} // namespace

const std::vector<OptionsControlLayout>& OptionsLayout() {
    static const std::vector<OptionsControlLayout> layout = [] {
        std::vector<OptionsControlLayout> result;
        for (const ControlSpec& spec : kControls) {
            result.push_back({spec.id, spec.name, spec.originX + spec.x, spec.originY + spec.y,
                              spec.width, spec.height, IsLabel(spec), KeepsRightEdge(spec)});
        }
        return result;
    }();
    return layout;
}

TOptionsWnd::TOptionsWnd(Settings& settings, OptionsEvents& events)
    : PageOpener(OpenWithShell), template_(MakeDialogTemplate()), settings_(settings),
      events_(events) {}

TOptionsWnd::~TOptionsWnd() {
    // The controls go before the fonts they use (FormDestroy).
    if (HandleAllocated()) {
        DestroyWindow(Handle());
    }
}

void TOptionsWnd::CreateParams(FormParams& params) {
    params.dialogTemplate = reinterpret_cast<const DLGTEMPLATE*>(template_.data());
    params.dialogKeys = true;
    params.destroyedWhenHidden = true;
}

void TOptionsWnd::FormDestroy() {
    font_.Reset();
    linkFont_.Reset();
}

void TOptionsWnd::Dispatch(Message& message) {
    switch (message.msg) {
    case WM_INITDIALOG:
        BuildControls();
        message.result = FALSE; // FormShow decides where the focus goes
        return;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(message.wParam);
        int id = GetDlgCtrlID(reinterpret_cast<HWND>(message.lParam));
        if (id == IDC_LWEBSITE) {
            SetTextColor(dc, kLinkColour);
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            message.result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
            return;
        }
        if (id == IDC_TEMPORARYBITMAP || id == IDC_BGPATH) {
            // Read-only, but shown as ordinary edits: the paths are meant to be read.
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            message.result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            return;
        }
        break;
    }
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(message.wParam) == Control(IDC_LWEBSITE)) {
            SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
            message.result = TRUE;
            return;
        }
        break;
    default:
        break;
    }
    Form::Dispatch(message);
}

int TOptionsWnd::Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }

void TOptionsWnd::BuildControls() {
    HWND dialog = Handle();
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    dpi_ = WindowDpi(dialog);

    font_.Reset(CreateFontA(-MulDiv(kFontPoints, dpi_, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma"));
    linkFont_.Reset(CreateFontA(-MulDiv(kFontPoints, dpi_, 72), 0, 0, 0, FW_NORMAL, FALSE, TRUE,
                                FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma"));
    SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);

    RECT frame = {0, 0, Scale(kClientWidth), Scale(kClientHeight)};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    for (const ControlSpec& spec : kControls) {
        HWND control = CreateWindowExA(
            spec.exStyle, spec.className, spec.text, spec.style, Scale(spec.originX + spec.x),
            Scale(spec.originY + spec.y), Scale(spec.width), Scale(spec.height), dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance, nullptr);
        if (control == nullptr) {
            throw Error(std::string("Cannot create control ") + spec.name);
        }
        HFONT font = spec.id == IDC_LWEBSITE ? linkFont_.Get() : font_.Get();
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    SetWindowSubclass(Control(IDC_LABEL3), InertLabelProc, 0, 0);

    HWND upDown = Control(IDC_INTERVALUPDOWN);
    SendMessageA(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Control(IDC_INTERVAL)), 0);
    // The control picks a width of its own when created; it gets the one of the layout.
    const ControlSpec& upDownSpec = Spec(IDC_INTERVALUPDOWN);
    SetWindowPos(upDown, nullptr, Scale(upDownSpec.originX + upDownSpec.x),
                 Scale(upDownSpec.originY + upDownSpec.y), Scale(upDownSpec.width),
                 Scale(upDownSpec.height), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(upDown, UDM_SETRANGE32, kIntervalRange.min, kIntervalRange.max);
    SendMessageA(upDown, UDM_SETPOS32, 0, kDefaultIntervalMinutes);
    // Setting the position may have rewritten the edit.
    SetControlText(IDC_INTERVAL, std::to_string(kDefaultIntervalMinutes));

    // In the order of their numbers in the settings.
    for (const char* size : {"Centre", "Fill", "Fit"}) {
        SendMessageA(Control(IDC_OPICTURESIZE), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
    }
    SendMessageA(Control(IDC_OPICTURESIZE), CB_SETCURSEL, 0, 0);
    UpdatePictureSizeEnabled();

    SetChecked(IDC_DORANDOM, true);
    UpdateRadioTabStops();
    SetControlText(IDC_REMAINING, remainingCaption_);
    for (const ControlSpec& spec : kControls) {
        if (IsLabel(spec)) {
            FitLabelToText(spec.id, KeepsRightEdge(spec));
        }
    }
}

HWND TOptionsWnd::Control(int id) { return HandleAllocated() ? GetDlgItem(Handle(), id) : nullptr; }

std::string TOptionsWnd::ControlText(int id) {
    HWND control = Control(id);
    int length = GetWindowTextLengthA(control);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    int copied = GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

void TOptionsWnd::SetControlText(int id, const std::string& text) {
    SetWindowTextA(Control(id), text.c_str());
}

bool TOptionsWnd::Checked(int id) {
    return SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TOptionsWnd::SetChecked(int id, bool checked) {
    SendMessageA(Control(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TOptionsWnd::UpdateRadioTabStops() {
    for (int id : {IDC_DORANDOM, IDC_DOCYCLED}) {
        HWND radio = Control(id);
        LONG_PTR style = GetWindowLongPtrA(radio, GWL_STYLE);
        style = Checked(id) ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
        SetWindowLongPtrA(radio, GWL_STYLE, style);
    }
}

void TOptionsWnd::UpdatePictureSizeEnabled() {
    const BOOL enabled = Checked(IDC_OMULTIMON) ? TRUE : FALSE;
    EnableWindow(Control(IDC_LPICTURESIZE), enabled);
    EnableWindow(Control(IDC_OPICTURESIZE), enabled);
}

void TOptionsWnd::FitLabelToText(int id, bool rightAligned) {
    HWND label = Control(id);
    if (label == nullptr) {
        return;
    }
    const ControlSpec& spec = Spec(id);
    std::string text = ControlText(id);
    RECT bounds = {};
    {
        WindowDc dc(label);
        SelectedObject font(dc.Get(),
                            reinterpret_cast<HGDIOBJ>(SendMessageA(label, WM_GETFONT, 0, 0)));
        // Measured as the label draws it: the "&" of an accelerator takes no room.
        UINT format = DT_CALCRECT | DT_SINGLELINE;
        if ((spec.style & SS_NOPREFIX) != 0) {
            format |= DT_NOPREFIX;
        }
        DrawTextA(dc.Get(), text.c_str(), static_cast<int>(text.size()), &bounds, format);
    }
    const int width = bounds.right - bounds.left;

    int left = Scale(spec.originX + spec.x);
    if (rightAligned) {
        left = Scale(spec.originX + spec.x + spec.width) - width;
    }
    SetWindowPos(label, nullptr, left, Scale(spec.originY + spec.y), width, Scale(spec.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TOptionsWnd::SetRemainingCaption(const std::string& text) {
    remainingCaption_ = text;
    if (Control(IDC_REMAINING) == nullptr) {
        return; // applied when the controls are made
    }
    SetControlText(IDC_REMAINING, text);
    FitLabelToText(IDC_REMAINING, true);
}

void TOptionsWnd::RefreshRemaining() {
    if (!HandleAllocated()) {
        return;
    }
    // Paints what the caption change invalidated: the label, and the part of the
    // dialog it uncovered when it shrank.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TOptionsWnd::CloseAsCancel() {
    if (Modal()) {
        ModalResult = mrCancel;
        // Wake the modal loop should it be waiting for a message.
        PostMessageA(Handle(), WM_NULL, 0, 0);
    } else if (Visible()) {
        Hide();
    }
}

void TOptionsWnd::FormShow() {
    HWND dialog = Handle();
    // Centred on the primary screen.
    RECT window = {};
    GetWindowRect(dialog, &window);
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    SetForegroundWindow(dialog);
    events_.DialogShown();
    SetControlText(IDC_INTERVAL, std::to_string(settings_.IntervalMinutes));
    SetControlText(IDC_TEMPORARYBITMAP, settings_.TempBitmapPath);
    SetControlText(IDC_BGPATH, settings_.BackgroundPath);
    SetChecked(IDC_BGRDIRS, settings_.RecurseDirs);
    SetChecked(IDC_ITBMP, settings_.ImageTypeBMP);
    SetChecked(IDC_ITJPEG, settings_.ImageTypeJPEG);
    SetChecked(IDC_ITPNG, settings_.ImageTypePNG);
    SetChecked(IDC_OMULTIMON, settings_.MultiMon);
    SetChecked(IDC_OPAUSEONBATTERY, settings_.PauseOnBattery);
    SendMessageA(Control(IDC_OPICTURESIZE), CB_SETCURSEL,
                 static_cast<WPARAM>(settings_.PictureSize), 0);
    UpdatePictureSizeEnabled();
    SetChecked(IDC_DORANDOM, settings_.OrderRandom);
    SetChecked(IDC_DOCYCLED, !settings_.OrderRandom);
    signInShown_ = StartsAtSignIn(signInRegistry_, ProgramPath());
    SetChecked(IDC_OSTARTWITHWINDOWS, signInShown_);
    UpdateRadioTabStops();
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(IDOK)), TRUE);
}

bool TOptionsWnd::Command(WORD id, WORD code, HWND control) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDOK:
            // The result comes first, so the dialog closes even when saving fails.
            if (Modal()) {
                ModalResult = mrOk;
            }
            ButtonOKClick();
            return true;
        case IDC_BGPATHBROWSE:
            BGPathBrowseClick();
            return true;
        case IDC_TBPATHBROWSER:
            TBPathBrowserClick();
            return true;
        case IDC_DORANDOM:
        case IDC_DOCYCLED:
            UpdateRadioTabStops();
            return true;
        case IDC_OMULTIMON:
            UpdatePictureSizeEnabled();
            return true;
        default:
            break;
        }
    }
    if (id == IDC_LWEBSITE && code == STN_CLICKED) {
        LWebsiteClick();
        return true;
    }
    return Form::Command(id, code, control);
}

void TOptionsWnd::ButtonOKClick() {
    Settings entered = settings_;
    entered.TempBitmapPath = ControlText(IDC_TEMPORARYBITMAP);
    entered.BackgroundPath = ControlText(IDC_BGPATH);
    entered.RecurseDirs = Checked(IDC_BGRDIRS);
    entered.ImageTypeBMP = Checked(IDC_ITBMP);
    entered.ImageTypeJPEG = Checked(IDC_ITJPEG);
    entered.ImageTypePNG = Checked(IDC_ITPNG);
    entered.OrderRandom = Checked(IDC_DORANDOM);
    entered.MultiMon = Checked(IDC_OMULTIMON);
    entered.PauseOnBattery = Checked(IDC_OPAUSEONBATTERY);
    entered.PictureSize = PictureSizingFromNumber(
        static_cast<int32_t>(SendMessageA(Control(IDC_OPICTURESIZE), CB_GETCURSEL, 0, 0)));
    const std::string typedInterval = ControlText(IDC_INTERVAL);
    settings_ = AcceptDialogEntries(settings_, entered, typedInterval);
    // What was refused shows as kept, should the dialog be seen again before it is next filled.
    if (ReadLeadingNumber(typedInterval) != settings_.IntervalMinutes)
        SetControlText(IDC_INTERVAL, std::to_string(settings_.IntervalMinutes));
    SetChecked(IDC_ITBMP, settings_.ImageTypeBMP);
    SetChecked(IDC_ITJPEG, settings_.ImageTypeJPEG);
    SetChecked(IDC_ITPNG, settings_.ImageTypePNG);
    events_.DialogConfirmed();
    // Not a setting: the entry itself records the choice. It is written or deleted only when the
    // box was changed: an entry the box showed as it is stays byte for byte (an installer's
    // value, a short or differently cased path to the same program). A refusal is as silent as
    // the settings'.
    const bool startAtSignIn = Checked(IDC_OSTARTWITHWINDOWS);
    const std::string programPath = ProgramPath();
    if (startAtSignIn != signInShown_ && !programPath.empty()) {
        SetStartAtSignIn(signInRegistry_, programPath, startAtSignIn);
    }
}

HWND TOptionsWnd::SystemDialogOwner() {
    Form* main = App().MainForm();
    return main != nullptr && main != this && main->HandleAllocated() ? main->Handle() : nullptr;
}

template <typename Body> void TOptionsWnd::RunSystemDialog(Body&& body) {
    {
        DisabledWindows disabled;
        body(SystemDialogOwner());
    }
    if (Visible()) {
        SetForegroundWindow(Handle());
    }
}

// The dialogs below speak UTF-16: their "A" forms cut a UTF-8 path to MAX_PATH bytes, and
// before 1903 hand back "?" for what the ANSI code page lacks, where AnsiPath finds the short
// name. A choice no form of which can be held leaves the edit as it was.
void TOptionsWnd::BGPathBrowseClick() {
    ComScope com;
    RunSystemDialog([&](HWND owner) {
        BROWSEINFOW info = {};
        info.hwndOwner = owner;
        info.pidlRoot = nullptr;
        wchar_t displayName[MAX_PATH] = {};
        info.pszDisplayName = displayName;
        info.lpszTitle = L"Select background path";
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        PIDLIST_ABSOLUTE folder = SHBrowseForFolderW(&info);
        if (folder == nullptr) {
            return;
        }
        wchar_t path[MAX_PATH] = {};
        bool ok = SHGetPathFromIDListW(folder, path) != FALSE;
        CoTaskMemFree(folder);
        std::optional<std::string> ansi = ok ? AnsiPath(path) : std::nullopt;
        if (ansi) {
            SetControlText(IDC_BGPATH, *ansi);
        }
    });
}

void TOptionsWnd::TBPathBrowserClick() {
    RunSystemDialog([&](HWND owner) {
        // Room for long paths; the edit's text is cut to fit.
        std::wstring file = WideFromAnsi(ControlText(IDC_TEMPORARYBITMAP));
        file.resize(32768, L'\0');
        file.back() = L'\0';
        OPENFILENAMEW dialog = {};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = owner;
        dialog.lpstrFilter = L"Bitmap (*.bmp)\0*.bmp\0";
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = file.data();
        dialog.nMaxFile = static_cast<DWORD>(file.size());
        dialog.lpstrDefExt = L"bmp";
        // Without OFN_NOCHANGEDIR: a confirmed choice moves the working directory,
        // which is the image folder's default until one is saved.
        dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
        if (!GetSaveFileNameW(&dialog)) {
            return;
        }
        std::optional<std::string> ansi = AnsiPath(file.c_str());
        if (ansi) {
            SetControlText(IDC_TEMPORARYBITMAP, *ansi);
        }
    });
}

void TOptionsWnd::LWebsiteClick() { OpenWebPage(kWebsiteUrl); }

void TOptionsWnd::OpenWebPage(const std::string& url) {
    wv::OpenWebPage(registry_, url, PageOpener ? PageOpener : OpenWithShell);
}

} // namespace wv
