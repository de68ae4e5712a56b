/*
 * Runs the advanced options dialog: WM_INITDIALOG builds the controls, FormShow fills them from
 * choices_, and only OK writes back. Settings bound in the layout travel through ShowBound and
 * ReadBound; the folder marks, day rule, times, place and feeds are moved by hand. Until OK,
 * changed marks live in marks_, which runs parallel to folders_, and changed feeds live in the
 * list box itself. Controls that depend on a tick or a selection are greyed by the Update and Show
 * methods, which have to be called after every change made by code, as such changes send no
 * notification.
 */
#include "advanced_options_wnd.h"

#include "dark_menu.h"
#include "online_item.h"
#include "online_state.h"
#include "system_dialog.h"

#include <algorithm>

namespace wv {

namespace {

// The controls of the online sources, enabled while the online pictures are ticked.
const int kOnlineSourceControls[] = {IDC_OPICTUREOFTHEDAY,
                                     IDC_PICTUREOFTHEDAYRESULT,
                                     IDC_LFEEDADDRESS,
                                     IDC_FEEDADDRESS,
                                     IDC_FEEDADD,
                                     IDC_FEEDREMOVE,
                                     IDC_FEEDS,
                                     IDC_FEEDRESULT};

// Why an address was not added to the feeds.
const char* const kOnlyHttpsText = "only an https address can be added";

// The text of a list box's item.
std::string ItemText(HWND list, LRESULT index) {
    // The length leaves out the terminating null that LB_GETTEXT also writes, hence one character
    // more below. An index that is not in the list gives a negative length and so an empty text.
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const LRESULT copied = SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(text.data()));
    // Cuts off the terminator, and turns a failed copy (LB_ERR, negative) into an empty text.
    text.resize(static_cast<size_t>(std::max<LRESULT>(copied, 0)));
    return text;
}

// The choices of the favourites' drop-down, in the order of their numbers in the settings.
const char* const kFavouritesPicks[] = {"as any other", "shown more often", "only favourites"};
// The drop-down's items, in the order of FolderTime's numbers; each list item starts with one.
const char* const kFolderTimeItems[] = {"Always", "By day", "At night"};

// What day is: the radio buttons in the order of DayRule's numbers.
const int kDayRuleButtons[] = {IDC_DAYFIXED, IDC_DAYSUN, IDC_DAYAPPMODE};

// The time is used as an index without a check, so it must be one of the three numbers of the
// table: number 1 with the folder C:\Pics gives "By day: C:\Pics".
std::string FolderItem(FolderTime time, const std::string& folder) {
    return std::string(kFolderTimeItems[static_cast<int>(time)]) + ": " + folder;
}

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

// Copies only what this dialog edits and leaves the other settings of the target alone. Bound
// settings follow from the layout; one without a binding has to be added here by hand, as well as
// in FormShow and ButtonOKClick.
void TAdvancedOptionsWnd::CopyChoices(const Settings& from, Settings& into) {
    const auto copy = [&](int, auto member) { into.*member = from.*member; };
    ForEachBound<bool Settings::*>(AdvancedOptionsLayout(), copy);
    ForEachBound<std::string Settings::*>(AdvancedOptionsLayout(), copy);
    into.FavouritesPick = from.FavouritesPick;
    into.BackgroundPathTime = from.BackgroundPathTime;
    into.MoreFoldersTimes = from.MoreFoldersTimes;
    into.DayNightRule = from.DayNightRule;
    into.DayStarts = from.DayStarts;
    into.NightStarts = from.NightStarts;
    into.Latitude = from.Latitude;
    into.Longitude = from.Longitude;
    into.Feeds = from.Feeds;
}

void TAdvancedOptionsWnd::CreateParams(FormParams& params) {
    // A pointer into template_, not a copy, so the member must stay unchanged while the window is
    // being created.
    params.dialogTemplate = reinterpret_cast<const DLGTEMPLATE*>(template_.data());
    params.owner = owner_;
    params.dialogKeys = true;
    params.destroyedWhenHidden = true;
    // Follows its display's DPI as the options dialog does (OptionsControls).
    params.perMonitorDpi = true;
}

void TAdvancedOptionsWnd::FormDestroy() { controls_.ReleaseFonts(); }

void TAdvancedOptionsWnd::Dispatch(Message& message) {
    switch (message.msg) {
    case WM_INITDIALOG:
        // Build comes first: the labels to fit and the drop-downs to fill do not exist before it.
        controls_.Build(Handle());
        controls_.FitLabels(Handle());
        // Added in table order to lists without a sorting style, so an item's index is the number
        // of its setting. FormShow and ButtonOKClick rely on that.
        for (const char* pick : kFavouritesPicks)
            SendMessageA(Control(IDC_OFAVOURITESPICK), CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(pick));
        for (const char* item : kFolderTimeItems)
            SendMessageA(Control(IDC_FOLDERTIME), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        message.result = FALSE; // FormShow decides where the focus goes
        return;
    case WM_CTLCOLORSTATIC:
        // Windows sends this message for read-only and for disabled edits alike. Only the enabled
        // folder box gets the colours of an ordinary edit; once disabled it falls through to the
        // usual grey.
        if (reinterpret_cast<HWND>(message.lParam) == Control(IDC_LOCKSCREENFOLDER) &&
            IsWindowEnabled(Control(IDC_LOCKSCREENFOLDER))) {
            // Read-only, but shown as an ordinary edit: the path is meant to be read.
            HDC dc = reinterpret_cast<HDC>(message.wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            // The brush returned paints the background. It belongs to the system, so nobody has to
            // delete it.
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
    // The middle of the window below less half the dialog: over 0 to 1920 a width of 607 gives
    // (1920 - 607) / 2 = 656. An owner at -400 to 200 would give -403, which becomes 0. The inner
    // max keeps the upper limit from falling below 0 when the dialog is wider than the screen, as
    // std::clamp needs ordered limits.
    const int x = std::clamp(static_cast<int>(over.left + over.right - width) / 2, 0,
                             std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
    const int y = std::clamp(static_cast<int>(over.top + over.bottom - height) / 2, 0,
                             std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetForegroundWindow(dialog);

    ShowBound(*this, AdvancedOptionsLayout(), choices_);
    SendMessageA(Control(IDC_OFAVOURITESPICK), CB_SETCURSEL,
                 static_cast<WPARAM>(choices_.FavouritesPick), 0);
    HWND feeds = Control(IDC_FEEDS);
    SendMessageA(feeds, LB_RESETCONTENT, 0, 0);
    for (const std::string& feed : choices_.Feeds)
        SendMessageA(feeds, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(feed.c_str()));
    SetWindowTextA(Control(IDC_FEEDADDRESS), "");
    SetWindowTextA(Control(IDC_PICTUREOFTHEDAYRESULT), Result(kPictureOfTheDayKey).c_str());
    // After ShowBound, because it reads the check box that ShowBound has just set.
    UpdateLockScreenEnabled();

    // The folders of the list; the fetched pictures' folder is for always.
    folders_ = {choices_.BackgroundPath};
    // Index 0 is the main folder and the further ones follow in their order. marks_ gets one entry
    // for each, so the same index serves both lists and the list box.
    folders_.insert(folders_.end(), choices_.MoreFolders.begin(), choices_.MoreFolders.end());
    marks_.clear();
    for (size_t i = 0; i < folders_.size(); ++i)
        marks_.push_back(FolderTimeAt(choices_, i));
    ShowFolderMarks();
    // Selecting by message sends no LBN_SELCHANGE, so the drop-down is brought into line by the
    // call after it.
    SendMessageA(Control(IDC_DAYNIGHTFOLDERS), LB_SETCURSEL, 0, 0);
    ShowSelectedMark();
    // An unknown stored rule reads as the fixed times, as the rule takes it.
    const auto rule = static_cast<size_t>(choices_.DayNightRule);
    for (size_t i = 0; i < std::size(kDayRuleButtons); ++i)
        SendMessageA(
            Control(kDayRuleButtons[i]), BM_SETCHECK,
            i == (rule < std::size(kDayRuleButtons) ? rule : 0) ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(Control(IDC_DAYAPPMODE), AppsUseLightTheme().has_value() ? TRUE : FALSE);
    SetWindowTextA(Control(IDC_DAYSTARTS), TextOfMinutes(choices_.DayStarts).c_str());
    SetWindowTextA(Control(IDC_NIGHTSTARTS), TextOfMinutes(choices_.NightStarts).c_str());
    SetWindowTextA(Control(IDC_LATITUDE), TextOfMicrodegrees(choices_.Latitude).c_str());
    SetWindowTextA(Control(IDC_LONGITUDE), TextOfMicrodegrees(choices_.Longitude).c_str());
    UpdateDayNightEnabled();
    // The feeds list was just refilled and has no selection, so this also empties the feed's
    // result and greys Remove.
    UpdateOnlineEnabled();
    // Moves the focus by the dialog's own message rather than SetFocus, so that the default
    // button's border follows it.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(IDOK)), TRUE);
}

// Returns true for what was dealt with here; everything else, Cancel included, goes to the base
// form.
bool TAdvancedOptionsWnd::Command(WORD id, WORD code, HWND control) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDOK:
            // The result is set first, but ButtonOKClick runs within the same message, so the
            // choices are stored before the modal loop gets control back.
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
        // These are automatic radio buttons: the tick has already moved when the click is
        // reported, so the update reads the new state.
        case IDC_DAYFIXED:
        case IDC_DAYSUN:
        case IDC_DAYAPPMODE:
            UpdateDayNightEnabled();
            return true;
        case IDC_OONLINEPICTURES:
            UpdateOnlineEnabled();
            return true;
        case IDC_FEEDADD:
            FeedAddClick();
            return true;
        case IDC_FEEDREMOVE:
            FeedRemoveClick();
            return true;
        default:
            break;
        }
    }
    if (id == IDC_DAYNIGHTFOLDERS && code == LBN_SELCHANGE) {
        ShowSelectedMark();
        return true;
    }
    if (id == IDC_FOLDERTIME && code == CBN_SELCHANGE) {
        FolderTimeChange();
        return true;
    }
    if (id == IDC_FEEDS && code == LBN_SELCHANGE) {
        ShowFeedResult();
        return true;
    }
    return Form::Command(id, code, control);
}

void TAdvancedOptionsWnd::ButtonOKClick() {
    ReadBound(*this, AdvancedOptionsLayout(), choices_);
    choices_.FavouritesPick = FavouritesPreferenceFromNumber(
        static_cast<int32_t>(SendMessageA(Control(IDC_OFAVOURITESPICK), CB_GETCURSEL, 0, 0)));
    // Rebuilt from marks_ so that nothing of the former list stays. Only marks at the end can be
    // dropped afterwards, because position ties a mark to its folder: Always, By day, Always
    // becomes Always, By day.
    choices_.MoreFoldersTimes.clear();
    for (size_t i = 0; i < marks_.size(); ++i)
        SetFolderTimeAt(choices_, i, marks_[i]);
    // Trailing "Always" marks say nothing: a shorter list means the same.
    while (!choices_.MoreFoldersTimes.empty() &&
           FolderTimeOfWord(choices_.MoreFoldersTimes.back()) == FolderTime::Always)
        choices_.MoreFoldersTimes.pop_back();
    // With no button ticked the loop assigns nothing and the former rule stays.
    for (size_t i = 0; i < std::size(kDayRuleButtons); ++i) {
        if (Checked(kDayRuleButtons[i]))
            choices_.DayNightRule = static_cast<DayRule>(i);
    }
    // What is no time or place keeps what was shown.
    choices_.DayStarts = MinutesOfText(ControlText(IDC_DAYSTARTS)).value_or(choices_.DayStarts);
    choices_.NightStarts =
        MinutesOfText(ControlText(IDC_NIGHTSTARTS)).value_or(choices_.NightStarts);
    // The limit passed is in degrees: latitude goes to 90 either way, longitude to 180.
    choices_.Latitude =
        MicrodegreesOfText(ControlText(IDC_LATITUDE), 90).value_or(choices_.Latitude);
    choices_.Longitude =
        MicrodegreesOfText(ControlText(IDC_LONGITUDE), 180).value_or(choices_.Longitude);
    HWND feeds = Control(IDC_FEEDS);
    choices_.Feeds.clear();
    // The list box does not sort, so the feeds are stored in the order they were added. A failed
    // count is negative and leaves the loop unentered.
    const LRESULT count = SendMessageA(feeds, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        choices_.Feeds.push_back(ItemText(feeds, i));
}

// The mark is part of an item's text and a list box cannot change a text in place, so the whole
// list is refilled. That drops the selection, which is therefore noted first and set again; the
// number of folders does not change while the dialog is open, so the index still fits.
void TAdvancedOptionsWnd::ShowFolderMarks() {
    HWND list = Control(IDC_DAYNIGHTFOLDERS);
    const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < folders_.size(); ++i)
        SendMessageA(list, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(FolderItem(marks_[i], folders_[i]).c_str()));
    if (selected != LB_ERR)
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// With nothing selected LB_GETCURSEL gives -1: the drop-down then shows its first item and is
// greyed, so that no mark can be set without a folder.
void TAdvancedOptionsWnd::ShowSelectedMark() {
    const LRESULT selected = SendMessageA(Control(IDC_DAYNIGHTFOLDERS), LB_GETCURSEL, 0, 0);
    const bool any = selected >= 0 && static_cast<size_t>(selected) < marks_.size();
    SendMessageA(Control(IDC_FOLDERTIME), CB_SETCURSEL,
                 any ? static_cast<WPARAM>(marks_[static_cast<size_t>(selected)]) : 0, 0);
    EnableWindow(Control(IDC_FOLDERTIME), any ? TRUE : FALSE);
}

void TAdvancedOptionsWnd::FolderTimeChange() {
    const LRESULT selected = SendMessageA(Control(IDC_DAYNIGHTFOLDERS), LB_GETCURSEL, 0, 0);
    const LRESULT mark = SendMessageA(Control(IDC_FOLDERTIME), CB_GETCURSEL, 0, 0);
    // Both indexes can be -1 when nothing is selected. Checking the mark against the table also
    // keeps the cast, and the lookup in FolderItem, within the known times.
    if (selected < 0 || static_cast<size_t>(selected) >= marks_.size() || mark < 0 ||
        static_cast<size_t>(mark) >= std::size(kFolderTimeItems))
        return;
    marks_[static_cast<size_t>(selected)] = static_cast<FolderTime>(mark);
    ShowFolderMarks();
}

// With the app mode rule chosen neither flag is set, so the times and the place are both greyed.
// Their texts remain, and OK reads them all the same.
void TAdvancedOptionsWnd::UpdateDayNightEnabled() {
    const BOOL fixed = Checked(IDC_DAYFIXED) ? TRUE : FALSE;
    const BOOL sun = Checked(IDC_DAYSUN) ? TRUE : FALSE;
    for (const int id : {IDC_DAYSTARTS, IDC_LDAYTO, IDC_NIGHTSTARTS})
        EnableWindow(Control(id), fixed);
    for (const int id : {IDC_LATITUDE, IDC_LONGITUDE, IDC_LLATITUDE, IDC_LLONGITUDE})
        EnableWindow(Control(id), sun);
}

void TAdvancedOptionsWnd::FeedAddClick() {
    HWND feeds = Control(IDC_FEEDS);
    std::string address = ControlText(IDC_FEEDADDRESS);
    // Trims blanks at both ends: with 2 blanks, 20 characters and 1 blank, first is 2 and the last
    // is 21, so 21 - 2 + 1 = 20 are kept. A text of blanks alone is caught beforehand, since
    // substr would throw for npos.
    const size_t first = address.find_first_not_of(" \t");
    address = first == std::string::npos
                  ? std::string()
                  : address.substr(first, address.find_last_not_of(" \t") - first + 1);
    if (!IsHttpsAddress(address)) {
        // Said where the results show, the address left to be mended.
        SendMessageA(feeds, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowTextA(Control(IDC_FEEDRESULT), kOnlyHttpsText);
        return;
    }
    // The search ignores case, so an address that differs from a listed one only in its capitals
    // is not added again.
    if (SendMessageA(feeds, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(address.c_str())) == LB_ERR) {
        SendMessageA(feeds, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(address.c_str()));
    }
    SendMessageA(feeds, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(address.c_str()));
    SetWindowTextA(Control(IDC_FEEDADDRESS), "");
    ShowFeedResult();
}

void TAdvancedOptionsWnd::FeedRemoveClick() {
    HWND feeds = Control(IDC_FEEDS);
    const LRESULT chosen = SendMessageA(feeds, LB_GETCURSEL, 0, 0);
    if (chosen != LB_ERR) {
        // The one after it (else the new last) is chosen for the next removal.
        const LRESULT left = SendMessageA(feeds, LB_DELETESTRING, static_cast<WPARAM>(chosen), 0);
        // LB_DELETESTRING returns how many items are left. Removing index 2 of 3 leaves 2 and
        // selects min(2, 1) = 1; removing index 0 selects 0, the former second one. With none left
        // nothing is selected.
        if (left > 0)
            SendMessageA(feeds, LB_SETCURSEL, static_cast<WPARAM>(std::min(chosen, left - 1)), 0);
    }
    ShowFeedResult();
}

// SourceResult is a callback the owner may leave unset, and then every result is empty. The key is
// the picture of the day's own or, for a feed, its address as listed.
std::string TAdvancedOptionsWnd::Result(const std::string& key) const {
    return SourceResult ? SourceResult(key) : std::string();
}

void TAdvancedOptionsWnd::ShowFeedResult() {
    HWND feeds = Control(IDC_FEEDS);
    const LRESULT chosen = SendMessageA(feeds, LB_GETCURSEL, 0, 0);
    const std::string result = chosen == LB_ERR ? std::string() : Result(ItemText(feeds, chosen));
    SetWindowTextA(Control(IDC_FEEDRESULT), result.c_str());
    // Remove needs both a selected feed and ticked online pictures, so this runs after a change to
    // either.
    EnableWindow(Control(IDC_FEEDREMOVE), chosen != LB_ERR && Checked(IDC_OONLINEPICTURES));
}

void TAdvancedOptionsWnd::UpdateOnlineEnabled() {
    const BOOL enabled = Checked(IDC_OONLINEPICTURES) ? TRUE : FALSE;
    for (const int id : kOnlineSourceControls)
        EnableWindow(Control(id), enabled);
    // Has to follow the loop, which enables Remove along with the rest whether or not a feed is
    // selected.
    ShowFeedResult();
}

void TAdvancedOptionsWnd::LockScreenBrowseClick() {
    // Cancelling the browser gives no value and leaves the path as it was. A chosen one goes only
    // into the box until OK.
    if (const std::optional<std::string> folder =
            BrowseForFolder(*this, L"Select the folder for the lock screen")) {
        SetWindowTextA(Control(IDC_LOCKSCREENFOLDER), folder->c_str());
    }
}

// Enabling the folder box also changes its colours, as WM_CTLCOLORSTATIC looks at the same state.
void TAdvancedOptionsWnd::UpdateLockScreenEnabled() {
    const BOOL enabled = Checked(IDC_OLOCKSCREENCOPIES) ? TRUE : FALSE;
    EnableWindow(Control(IDC_LOCKSCREENFOLDER), enabled);
    EnableWindow(Control(IDC_LOCKSCREENBROWSE), enabled);
}

// Writes nothing to choices_, so whatever was edited is dropped. Outside a modal run it does
// nothing.
void TAdvancedOptionsWnd::CloseAsCancel() {
    if (Modal()) {
        ModalResult = mrCancel;
        // Wake the modal loop should it be waiting for a message.
        PostMessageA(Handle(), WM_NULL, 0, 0);
    }
}

} // namespace wv
