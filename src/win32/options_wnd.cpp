#include "options_wnd.h"

#include "ansi_text.h"
#include "application.h"
#include "command_line.h"
#include "display_settings.h"
#include "error.h"
#include "handles.h"
#include "hot_key_name.h"
#include "interval_text.h"
#include "sign_in_entry.h"
#include "system_dialog.h"
#include "version.h"
#include "web_page.h"

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <variant>

#ifndef WALLVANE_WEBSITE
#error "WALLVANE_WEBSITE (the product's web page) must be set by the build"
#endif

namespace wv {

const char* const kWebsiteUrl = WALLVANE_WEBSITE;

namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);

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

} // namespace

TOptionsWnd::TOptionsWnd(Settings& settings, OptionsEvents& events, Registry& registry)
    : PageOpener(OpenWithShell), template_(OptionsControls::DialogTemplate()), settings_(settings),
      events_(events), registry_(registry) {}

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
    // On a display of another scaling the dialog is drawn sharp at that display's DPI, not
    // stretched by the system: its controls follow WM_DPICHANGED (OptionsControls).
    params.perMonitorDpi = true;
}

void TOptionsWnd::FormDestroy() { controls_.ReleaseFonts(); }

bool TOptionsWnd::InitDialog() {
    BuildControls();
    return false;
}

HBRUSH TOptionsWnd::CtlColorStatic(HDC dc, HWND control) {
    const int id = GetDlgCtrlID(control);
    if (id == IDC_LWEBSITE) {
        SetTextColor(dc, kLinkColour);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    if (id == IDC_TEMPORARYBITMAP || id == IDC_BGPATH) {
        // Read-only, but shown as ordinary edits: the paths are meant to be read.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW);
    }
    return nullptr;
}

bool TOptionsWnd::CursorOver(HWND window) {
    if (window != Control(IDC_LWEBSITE)) {
        return false;
    }
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
    return true;
}

void TOptionsWnd::BuildControls() {
    HWND dialog = Handle();
    controls_.Build(dialog);

    HWND upDown = Control(IDC_INTERVALUPDOWN);
    SendMessageA(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Control(IDC_INTERVAL)), 0);
    // The control picks a width of its own when created; it gets the one of the layout.
    controls_.Place(dialog, IDC_INTERVALUPDOWN);
    SendMessageA(upDown, UDM_SETRANGE32, kIntervalRange.min, kIntervalRange.max);
    SendMessageA(upDown, UDM_SETPOS32, 0, kDefaultIntervalMinutes);
    // Setting the position may have rewritten the edit.
    SetControlText(IDC_INTERVAL, std::to_string(kDefaultIntervalMinutes));

    // In the order of their numbers in the settings.
    for (const char* size : {"Centre", "Fill", "Fit", "Span"}) {
        SendMessageA(Control(IDC_OPICTURESIZE), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
    }
    SendMessageA(Control(IDC_OPICTURESIZE), CB_SETCURSEL, 0, 0);
    UpdatePictureSizeEnabled();

    SetChecked(IDC_DORANDOM, true);
    SetChecked(IDC_BARSCOLOUR, true);
    UpdateNoRepeatsEnabled();
    UpdateRadioTabStops();
    SetControlText(IDC_REMAINING, remainingCaption_);
    controls_.FitLabels(dialog);
}

void TOptionsWnd::UpdateRadioTabStops() {
    for (int id : {IDC_DORANDOM, IDC_DOCYCLED, IDC_BARSCOLOUR, IDC_BARSBLURRED}) {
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
    // One picture over every display has no display of its own to choose for.
    const bool span = SendMessageA(Control(IDC_OPICTURESIZE), CB_GETCURSEL, 0, 0) ==
                      static_cast<LRESULT>(PictureSizing::Span);
    const BOOL perDisplay = enabled && !span && !displays_.empty() ? TRUE : FALSE;
    for (const int id : {IDC_DISPLAYCHOICE, IDC_DISPLAYFOLDER, IDC_DISPLAYSIZE})
        EnableWindow(Control(id), perDisplay);
    UpdateBarsEnabled();
}

void TOptionsWnd::ShowDisplays() {
    displays_ = AttachedDisplays(displaysApi_);
    choices_.clear();
    HWND choice = Control(IDC_DISPLAYCHOICE);
    SendMessageA(choice, CB_RESETCONTENT, 0, 0);
    const std::vector<std::string> folders = DialogFolders();
    for (size_t i = 0; i < displays_.size(); ++i) {
        const std::string caption =
            DisplayCaption(i, displays_[i].width, displays_[i].height, displays_[i].primary);
        SendMessageA(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption.c_str()));
        DisplaySettings stored = LoadDisplaySettings(registry_, displays_[i].identity);
        stored.Folder = AssignedFolder(stored, folders, text_);
        choices_.push_back(stored);
    }
    HWND sizes = Control(IDC_DISPLAYSIZE);
    SendMessageA(sizes, CB_RESETCONTENT, 0, 0);
    // "Default" first, then the sizes a display can have of its own, in their numbers' order.
    for (const char* size : {"Default", "Centre", "Fill", "Fit"})
        SendMessageA(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
    SendMessageA(choice, CB_SETCURSEL, 0, 0);
    ShowDisplayChoice(0);
    UpdatePictureSizeEnabled();
}

void TOptionsWnd::ShowDisplayChoice(size_t display) {
    shownDisplay_ = display;
    const DisplaySettings shown = display < choices_.size() ? choices_[display] : DisplaySettings();
    ShowDisplayFolder(shown.Folder);
    // A stored number that names no size of a display's own shows as "Default".
    const int32_t own = shown.PictureSize;
    const bool named = own >= static_cast<int32_t>(PictureSizing::Centre) &&
                       own <= static_cast<int32_t>(PictureSizing::Fit);
    SendMessageA(Control(IDC_DISPLAYSIZE), CB_SETCURSEL, named ? static_cast<WPARAM>(own) + 1 : 0,
                 0);
}

void TOptionsWnd::KeepDisplayChoice() {
    if (shownDisplay_ >= choices_.size())
        return;
    const LRESULT size = SendMessageA(Control(IDC_DISPLAYSIZE), CB_GETCURSEL, 0, 0);
    choices_[shownDisplay_] = {DisplayFolder(),
                               size > 0 ? static_cast<int32_t>(size - 1) : kDialogPictureSize};
}

std::vector<std::string> TOptionsWnd::DialogFolders() {
    std::vector<std::string> folders = {ControlText(IDC_BGPATH)};
    for (std::string& folder : ListedFolders())
        folders.push_back(std::move(folder));
    return folders;
}

void TOptionsWnd::ShowDisplayFolder(const std::string& folder) {
    HWND list = Control(IDC_DISPLAYFOLDER);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kAllFolders));
    WPARAM selected = 0;
    const std::vector<std::string> folders = DialogFolders();
    for (size_t i = 0; i < folders.size(); ++i) {
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folders[i].c_str()));
        if (selected == 0 && !folder.empty() && lstrcmpiA(folders[i].c_str(), folder.c_str()) == 0)
            selected = i + 1;
    }
    SendMessageA(list, CB_SETCURSEL, selected, 0);
}

std::string TOptionsWnd::DisplayFolder() {
    HWND list = Control(IDC_DISPLAYFOLDER);
    const LRESULT selected = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (selected <= 0)
        return {};
    const LRESULT length = SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
    if (length == CB_ERR)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

void TOptionsWnd::UpdateDisplayFolders() {
    KeepDisplayChoice();
    if (shownDisplay_ < choices_.size())
        ShowDisplayFolder(choices_[shownDisplay_].Folder);
}

void TOptionsWnd::UpdateBarsEnabled() {
    // Fill and Span always cover their displays: only Centre and Fit leave bars, the one picture
    // size's or a display's own.
    const auto leavesBars = [](PictureSizing size) {
        return size == PictureSizing::Centre || size == PictureSizing::Fit;
    };
    const auto size = PictureSizingFromNumber(
        static_cast<int32_t>(SendMessageA(Control(IDC_OPICTURESIZE), CB_GETCURSEL, 0, 0)));
    const bool anyDisplay =
        size != PictureSizing::Span &&
        std::any_of(choices_.begin(), choices_.end(), [&](const DisplaySettings& display) {
            return leavesBars(DisplaySizing(display, size));
        });
    const BOOL enabled = Checked(IDC_OMULTIMON) && (leavesBars(size) || anyDisplay) ? TRUE : FALSE;
    for (int id : {IDC_LBARS, IDC_BARSCOLOUR, IDC_BARSBLURRED}) {
        EnableWindow(Control(id), enabled);
    }
}

void TOptionsWnd::UpdateNoRepeatsEnabled() {
    EnableWindow(Control(IDC_ONOREPEATS), Checked(IDC_DORANDOM) ? TRUE : FALSE);
}

void TOptionsWnd::ShowExcludedCount() {
    const size_t count = events_.ExcludedCount();
    SetControlText(IDC_LEXCLUDED, "&Excluded pictures: " + std::to_string(count));
    controls_.FitLabel(Handle(), IDC_LEXCLUDED);
    EnableWindow(Control(IDC_BRINGBACK), count > 0 ? TRUE : FALSE);
}

void TOptionsWnd::BringBackClick() {
    events_.BringAllBack();
    ShowExcludedCount();
}

void TOptionsWnd::SetRemainingCaption(const std::string& text) {
    remainingCaption_ = text;
    if (Control(IDC_REMAINING) == nullptr) {
        return; // applied when the controls are made
    }
    SetControlText(IDC_REMAINING, text);
    controls_.FitLabel(Handle(), IDC_REMAINING);
}

void TOptionsWnd::RefreshRemaining() {
    if (!HandleAllocated()) {
        return;
    }
    // Paints what the caption change invalidated: the label, and the part of the
    // dialog it uncovered when it shrank.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TOptionsWnd::AdvancedClick() {
    // The day and night marks are shown for the folders as the dialog holds them now, each
    // keeping its mark through the list's changes.
    const std::vector<std::string> listed = ListedFolders();
    advanced_.MoreFoldersTimes = MarksFollowingFolders(advanced_, listed);
    advanced_.MoreFolders = listed;
    advanced_.BackgroundPath = ControlText(IDC_BGPATH);
    advancedWnd_.SetOwner(Handle());
    advancedWnd_.ShowModal();
}

void TOptionsWnd::CloseAsCancel() {
    advancedWnd_.CloseAsCancel();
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
    advanced_ = settings_;
    SetControlText(IDC_INTERVAL, std::to_string(settings_.IntervalMinutes));
    ShowBound(*this, OptionsLayout(), settings_);
    SendMessageA(Control(IDC_OPICTURESIZE), CB_SETCURSEL,
                 static_cast<WPARAM>(settings_.PictureSize), 0);
    SetChecked(IDC_BARSCOLOUR, !settings_.BlurredBars);
    SetChecked(IDC_BARSBLURRED, settings_.BlurredBars);
    UpdatePictureSizeEnabled();
    SetChecked(IDC_DORANDOM, settings_.OrderRandom);
    SetChecked(IDC_DOCYCLED, !settings_.OrderRandom);
    UpdateNoRepeatsEnabled();
    ShowExcludedCount();
    ShowMoreFolders(settings_.MoreFolders);
    ShowDisplays();
    SendMessageA(Control(IDC_HOTKEYNEXT), HKM_SETHOTKEY, static_cast<WPARAM>(settings_.HotKeyNext),
                 0);
    SendMessageA(Control(IDC_HOTKEYPREVIOUS), HKM_SETHOTKEY,
                 static_cast<WPARAM>(settings_.HotKeyPrevious), 0);
    SendMessageA(Control(IDC_HOTKEYNEXTDISPLAY), HKM_SETHOTKEY,
                 static_cast<WPARAM>(settings_.HotKeyNextDisplay), 0);
    signInShown_ = StartsAtSignIn(signInRegistry_, ProgramPath());
    SetChecked(IDC_OSTARTWITHWINDOWS, signInShown_);
    UpdateRadioTabStops();
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(IDOK)), TRUE);
}

bool TOptionsWnd::Command(WORD id, WORD code, HWND control) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDOK:
            if (!HotKeysDiffer()) {
                return true;
            }
            // The result comes first, so the dialog closes even when saving fails.
            if (Modal()) {
                ModalResult = mrOk;
            }
            ButtonOKClick();
            return true;
        case IDC_BGPATHBROWSE:
            BGPathBrowseClick();
            return true;
        case IDC_BGADD:
            BGAddClick();
            return true;
        case IDC_BGREMOVE:
            BGRemoveClick();
            return true;
        case IDC_TBPATHBROWSER:
            TBPathBrowserClick();
            return true;
        case IDC_DORANDOM:
        case IDC_DOCYCLED:
            UpdateRadioTabStops();
            UpdateNoRepeatsEnabled();
            return true;
        case IDC_BARSCOLOUR:
        case IDC_BARSBLURRED:
            UpdateRadioTabStops();
            return true;
        case IDC_BRINGBACK:
            BringBackClick();
            return true;
        case IDC_ADVANCED:
            AdvancedClick();
            return true;
        case IDC_OMULTIMON:
            UpdatePictureSizeEnabled();
            return true;
        default:
            break;
        }
    }
    if (id == IDC_DISPLAYCHOICE && code == CBN_SELCHANGE) {
        KeepDisplayChoice();
        const LRESULT chosen = SendMessageA(Control(IDC_DISPLAYCHOICE), CB_GETCURSEL, 0, 0);
        ShowDisplayChoice(chosen == CB_ERR ? 0 : static_cast<size_t>(chosen));
        return true;
    }
    if (id == IDC_OPICTURESIZE && code == CBN_SELCHANGE) {
        UpdatePictureSizeEnabled();
        return true;
    }
    if (id == IDC_DISPLAYSIZE && code == CBN_SELCHANGE) {
        KeepDisplayChoice();
        UpdateBarsEnabled();
        return true;
    }
    if (id == IDC_BGMOREFOLDERS && code == LBN_SELCHANGE) {
        UpdateRemoveEnabled();
        return true;
    }
    if (id == IDC_LWEBSITE && code == STN_CLICKED) {
        LWebsiteClick();
        return true;
    }
    return Form::Command(id, code, control);
}

void TOptionsWnd::ButtonOKClick() {
    Settings entered = settings_;
    TAdvancedOptionsWnd::CopyChoices(advanced_, entered);
    ReadBound(*this, OptionsLayout(), entered);
    entered.OrderRandom = Checked(IDC_DORANDOM);
    entered.MoreFolders = ListedFolders();
    // The marks as the advanced options last had them, following their folders since.
    entered.MoreFoldersTimes = MarksFollowingFolders(advanced_, entered.MoreFolders);
    entered.BlurredBars = Checked(IDC_BARSBLURRED);
    entered.HotKeyNext = HotKeySetting(IDC_HOTKEYNEXT);
    entered.HotKeyPrevious = HotKeySetting(IDC_HOTKEYPREVIOUS);
    entered.HotKeyNextDisplay = HotKeySetting(IDC_HOTKEYNEXTDISPLAY);
    entered.PictureSize = PictureSizingFromNumber(
        static_cast<int32_t>(SendMessageA(Control(IDC_OPICTURESIZE), CB_GETCURSEL, 0, 0)));
    const std::string typedInterval = ControlText(IDC_INTERVAL);
    settings_ = AcceptDialogEntries(settings_, entered, typedInterval);
    // What was refused shows as kept, should the dialog be seen again before it is next filled.
    if (ReadLeadingNumber(typedInterval) != settings_.IntervalMinutes)
        SetControlText(IDC_INTERVAL, std::to_string(settings_.IntervalMinutes));
    ShowCheckBoxes();
    events_.DialogConfirmed();
    // Each display listed keeps what was chosen for it, under its own identity; a folder taken
    // off the list meanwhile is every folder.
    KeepDisplayChoice();
    const std::vector<std::string> folders = DialogFolders();
    for (size_t i = 0; i < displays_.size() && i < choices_.size(); ++i) {
        DisplaySettings chosen = choices_[i];
        chosen.Folder = AssignedFolder(chosen, folders, text_);
        SaveDisplaySettings(registry_, displays_[i].identity, chosen);
    }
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

void TOptionsWnd::ShowCheckBoxes() {
    ForEachBound<bool Settings::*>(OptionsLayout(),
                                   [&](int id, auto member) { SetChecked(id, settings_.*member); });
}

int32_t TOptionsWnd::HotKeySetting(int id) {
    return static_cast<int32_t>(LOWORD(SendMessageA(Control(id), HKM_GETHOTKEY, 0, 0)));
}

bool TOptionsWnd::HotKeysDiffer() {
    // The rows as the dialog labels them, in its order.
    static const struct {
        int id;
        const char* label;
    } rows[] = {
        {IDC_HOTKEYNEXT, "Next picture"},
        {IDC_HOTKEYPREVIOUS, "Previous picture"},
        {IDC_HOTKEYNEXTDISPLAY, "Next picture on the display under the pointer"},
    };
    for (size_t second = 1; second < std::size(rows); ++second) {
        const int32_t key = HotKeySetting(rows[second].id);
        for (size_t first = 0; first < second; ++first) {
            // Named as the earlier row has it, which keeps it.
            const int32_t earlier = HotKeySetting(rows[first].id);
            if (!SameHotKey(earlier, key)) {
                continue;
            }
            RunSystemDialog(*this, [&](HWND) {
                App().ShowMessageBox(std::string(rows[first].label) + " and " + rows[second].label +
                                         " cannot both have the hot key " + HotKeyName(earlier) +
                                         ": choose another for one of them.",
                                     App().Title, MB_OK | MB_ICONEXCLAMATION);
            });
            SendMessageA(Handle(), WM_NEXTDLGCTL,
                         reinterpret_cast<WPARAM>(Control(rows[second].id)), TRUE);
            return false;
        }
    }
    return true;
}

// The dialogs below speak UTF-16: their "A" forms cut a UTF-8 path to MAX_PATH bytes, and
// before 1903 hand back "?" for what the ANSI code page lacks, where AnsiPath finds the short
// name. A choice no form of which can be held leaves the edit as it was.
void TOptionsWnd::BGPathBrowseClick() {
    if (const std::optional<std::string> folder = BrowseForFolder()) {
        SetControlText(IDC_BGPATH, *folder);
        UpdateDisplayFolders();
    }
}

void TOptionsWnd::BGAddClick() {
    const std::optional<std::string> folder = BrowseForFolder();
    if (!folder)
        return;
    std::vector<std::string> folders = ListedFolders();
    // A folder the list holds already is chosen there instead of listed twice.
    auto listed = std::find_if(folders.begin(), folders.end(), [&](const std::string& other) {
        return lstrcmpiA(other.c_str(), folder->c_str()) == 0;
    });
    if (listed == folders.end()) {
        folders.push_back(*folder);
        listed = folders.end() - 1;
    }
    const auto selected = static_cast<size_t>(listed - folders.begin());
    ShowMoreFolders(folders);
    SendMessageA(Control(IDC_BGMOREFOLDERS), LB_SETCURSEL, selected, 0);
    UpdateRemoveEnabled();
    UpdateDisplayFolders();
}

void TOptionsWnd::BGRemoveClick() {
    HWND list = Control(IDC_BGMOREFOLDERS);
    const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR)
        return;
    SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
    // The folder that took its place, else the one before, stays chosen for the next removal.
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    if (count > 0)
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(std::min(selected, count - 1)), 0);
    UpdateRemoveEnabled();
    UpdateDisplayFolders();
}

std::vector<std::string> TOptionsWnd::ListedFolders() {
    HWND list = Control(IDC_BGMOREFOLDERS);
    std::vector<std::string> folders;
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length == LB_ERR)
            continue;
        std::string text(static_cast<size_t>(length) + 1, '\0');
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        folders.push_back(text);
    }
    return folders;
}

void TOptionsWnd::ShowMoreFolders(const std::vector<std::string>& folders) {
    HWND list = Control(IDC_BGMOREFOLDERS);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // Wide enough to scroll to the end of the longest path.
    HDC dc = GetDC(list);
    const HGDIOBJ font =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (const std::string& folder : folders) {
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
        SIZE size = {};
        GetTextExtentPoint32A(dc, folder.c_str(), static_cast<int>(folder.size()), &size);
        widest = std::max(widest, size.cx);
    }
    SelectObject(dc, font);
    ReleaseDC(list, dc);
    SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 4), 0);
    UpdateRemoveEnabled();
}

void TOptionsWnd::UpdateRemoveEnabled() {
    const bool selected = SendMessageA(Control(IDC_BGMOREFOLDERS), LB_GETCURSEL, 0, 0) != LB_ERR;
    EnableWindow(Control(IDC_BGREMOVE), selected ? TRUE : FALSE);
}

std::optional<std::string> TOptionsWnd::BrowseForFolder() {
    return wv::BrowseForFolder(*this, L"Select background path");
}

void TOptionsWnd::TBPathBrowserClick() {
    RunSystemDialog(*this, [&](HWND owner) {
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
