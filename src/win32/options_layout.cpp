#include "options_layout.h"

#include "application.h"
#include "error.h"
#include "system_functions.h"
#include "version.h"

#include <commctrl.h>

#include <cstring>
#include <string>
#include <utility>

namespace wv {

namespace {

constexpr const char* kCaption = "Wallvane v" WALLVANE_VERSION_SHORT;
constexpr int kClientWidth = 601;
// The band of the displays below the rest: at 150 % the dialog still fits a screen 768 pixels
// high, and at 144 dpi one 1024 pixels wide.
constexpr int kClientHeight = 476;
constexpr int kFontPoints = 8;

// Group-box origins in the client area; the controls inside are placed relative
// to them.
constexpr int kOptionsBoxX = 8, kOptionsBoxY = 8;
constexpr int kBackgroundsX = 8, kBackgroundsY = 180;
constexpr int kImageTypesX = 8, kImageTypesY = 260;
// A column right of everything that was there before, which keeps its place: below it, the
// dialog would no longer fit a screen 768 pixels high at 150 %.
constexpr int kMoreOptionsX = 353, kMoreOptionsY = 8;
// The picture folders after the image path, below the column above: the dialog keeps its size.
constexpr int kMoreFoldersX = 353, kMoreFoldersY = 260;
constexpr int kEachDisplayX = 8, kEachDisplayY = 396;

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
     WS_EX_CLIENTEDGE, kOptionsBoxX, kOptionsBoxY, 112, 52, 129, 21, &Settings::TempBitmapPath},
    {IDC_TBPATHBROWSER, "TBPathBrowser", "BUTTON", "Browse...", kButton, 0, kOptionsBoxX,
     kOptionsBoxY, 248, 50, 75, 25},
    // Placed where the table says: no UDS_ALIGNRIGHT, which would move it onto
    // the edit. Not a tab stop; the arrow keys in the edit step it.
    {IDC_INTERVALUPDOWN, "IntervalUpDown", UPDOWN_CLASSA, "",
     kChild | WS_GROUP | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, kOptionsBoxX,
     kOptionsBoxY, 145, 20, 15, 21},
    {IDC_OMULTIMON, "OMultiMon", "BUTTON", "Use a different background for each &monitor",
     kCheckBox, 0, kOptionsBoxX, kOptionsBoxY, 16, 84, 233, 17, &Settings::MultiMon},
    // Under the check box it depends on; the height is that of the open list.
    {IDC_LPICTURESIZE, "LPictureSize", "STATIC", "Picture si&ze:", kLabel | WS_GROUP, 0,
     kOptionsBoxX, kOptionsBoxY, 34, 112, 66, 13},
    {IDC_OPICTURESIZE, "OPictureSize", "COMBOBOX", "",
     kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, kOptionsBoxX, kOptionsBoxY,
     112, 108, 129, 80},
    // 15 high, as the two rows below the list must stay inside the group box's frame.
    {IDC_OPAUSEONBATTERY, "OPauseOnBattery", "BUTTON", "Pause while on &battery", kCheckBox, 0,
     kOptionsBoxX, kOptionsBoxY, 16, 131, 233, 15, &Settings::PauseOnBattery},
    {IDC_OCHANGEONRETURN, "OChangeOnReturn", "BUTTON",
     "Change when I sign in, unlock or wake the computer", kCheckBox, 0, kOptionsBoxX, kOptionsBoxY,
     16, 147, 305, 15, &Settings::ChangeOnReturn},
    {IDC_REMAINING, "Remaining", "STATIC", "Time remaining: 0:00 ",
     kChild | WS_GROUP | SS_RIGHT | SS_NOPREFIX, 0, kOptionsBoxX, kOptionsBoxY, 222, 24, 103, 13},

    {IDC_BACKGROUNDS, "Backgrounds", "BUTTON", "Backgrounds", kGroupBox, 0, 0, 0, 8, 180, 337, 73},
    {IDC_LABEL3, "Label3", "STATIC", "Image &path:", kLabel | WS_GROUP, 0, kBackgroundsX,
     kBackgroundsY, 16, 24, 59, 13},
    {IDC_BGPATH, "BGPath", "EDIT", "C:\\wallpapers", kEdit | ES_READONLY, WS_EX_CLIENTEDGE,
     kBackgroundsX, kBackgroundsY, 112, 20, 129, 21, &Settings::BackgroundPath},
    {IDC_BGPATHBROWSE, "BGPathBrowse", "BUTTON", "Browse...", kButton, 0, kBackgroundsX,
     kBackgroundsY, 248, 18, 75, 25},
    {IDC_BGRDIRS, "BGRDirs", "BUTTON", "&Recurse subdirectories", kCheckBox, 0, kBackgroundsX,
     kBackgroundsY, 112, 48, 137, 17, &Settings::RecurseDirs},

    {IDC_IMAGETYPES, "ImageTypes", "BUTTON", "Image types", kGroupBox, 0, 0, 0, 8, 260, 169, 57},
    {IDC_ITBMP, "ITBMP", "BUTTON", "&BMP", kCheckBox, 0, kImageTypesX, kImageTypesY, 16, 24, 49, 17,
     &Settings::ImageTypeBMP},
    {IDC_ITJPEG, "ITJPEG", "BUTTON", "&JPG/JPEG", kCheckBox, 0, kImageTypesX, kImageTypesY, 72, 24,
     73, 17, &Settings::ImageTypeJPEG},
    // Below BMP: the row above is full. 15 high so that it stays inside the
    // group box's frame.
    {IDC_ITPNG, "ITPNG", "BUTTON", "PN&G", kCheckBox, 0, kImageTypesX, kImageTypesY, 16, 40, 49, 15,
     &Settings::ImageTypePNG},
    // Every other format the system's decoders read; beside PNG, as high.
    {IDC_ITOTHER, "ITOther", "BUTTON", "&Other formats", kCheckBox, 0, kImageTypesX, kImageTypesY,
     72, 40, 89, 15, &Settings::ImageTypeOther},

    {IDC_DISPLAYORDER, "DisplayOrder", "BUTTON", "Display order", kGroupBox, 0, 0, 0, 184, 260, 161,
     57},
    // Shows and changes the sign-in entry; beside the buttons, where the dialog has room.
    {IDC_OSTARTWITHWINDOWS, "OStartWithWindows", "BUTTON", "Start with &Windows", kCheckBox, 0, 0,
     0, 8, 366, 150, 17},
    {IDOK, "ButtonOK", "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 0, 0, 192, 362, 75, 25},
    {IDCANCEL, "ButtonCancel", "BUTTON", "Cancel", kButton, 0, 0, 0, 272, 362, 75, 25},
    // A pair of radio buttons: WS_GROUP on the first, none on the second, and
    // the control after them starts the next group.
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

    // Wide enough for its longest caption, the shape box's, with its check mark: at 96 dpi it
    // needs the most room for its size (small type is drawn relatively wider).
    {IDC_MOREOPTIONS, "MoreOptions", "BUTTON", "More options", kGroupBox, 0, 0, 0, 353, 8, 240,
     245},
    // Only meaningful in random order: enabled while Random is chosen.
    {IDC_ONOREPEATS, "ONoRepeats", "BUTTON", "No repeats until all are &shown", kCheckBox, 0,
     kMoreOptionsX, kMoreOptionsY, 16, 24, 176, 17, &Settings::NoRepeats},
    // The count is filled in when the dialog shows and after the button; the accelerator
    // moves the focus to the button.
    {IDC_LEXCLUDED, "LExcluded", "STATIC", "&Excluded pictures: 0", kLabel | WS_GROUP, 0,
     kMoreOptionsX, kMoreOptionsY, 16, 56, 120, 13},
    {IDC_BRINGBACK, "BringBack", "BUTTON", "Bring &all back", kButton, 0, kMoreOptionsX,
     kMoreOptionsY, 16, 76, 107, 25},
    {IDC_LHOTKEYNEXT, "LHotKeyNext", "STATIC", "Next picture", kLabel | WS_GROUP, 0, kMoreOptionsX,
     kMoreOptionsY, 16, 120, 90, 13},
    {IDC_HOTKEYNEXT, "HotKeyNext", HOTKEY_CLASSA, "", kChild | WS_TABSTOP | WS_GROUP,
     WS_EX_CLIENTEDGE, kMoreOptionsX, kMoreOptionsY, 16, 136, 168, 21},
    {IDC_LHOTKEYPREVIOUS, "LHotKeyPrevious", "STATIC", "Previous picture", kLabel | WS_GROUP, 0,
     kMoreOptionsX, kMoreOptionsY, 16, 168, 90, 13},
    {IDC_HOTKEYPREVIOUS, "HotKeyPrevious", HOTKEY_CLASSA, "", kChild | WS_TABSTOP | WS_GROUP,
     WS_EX_CLIENTEDGE, kMoreOptionsX, kMoreOptionsY, 16, 184, 168, 21},
    // On one display too: the picture then suits the primary display's shape.
    {IDC_OMATCHSHAPE, "OMatchShape", "BUTTON", "Match pictures to each display's &shape", kCheckBox,
     0, kMoreOptionsX, kMoreOptionsY, 16, 214, 216, 17, &Settings::MatchOrientation},
    // Opens the second page of options; beside Bring all back, where the column has room, and
    // last of the column in the tab order.
    {IDC_ADVANCED, "Advanced", "BUTTON", "Ad&vanced...", kButton, 0, kMoreOptionsX, kMoreOptionsY,
     149, 76, 75, 25},

    {IDC_MOREFOLDERS, "MoreFolders", "BUTTON", "More picture folders", kGroupBox, 0, 0, 0, 353, 260,
     240, 97},
    // In the list's order, not sorted; as high as the layout says, not a whole number of lines.
    {IDC_BGMOREFOLDERS, "BGMoreFolders", "LISTBOX", "",
     kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
     WS_EX_CLIENTEDGE, kMoreFoldersX, kMoreFoldersY, 8, 20, 154, 69},
    {IDC_BGADD, "BGAdd", "BUTTON", "A&dd...", kButton, 0, kMoreFoldersX, kMoreFoldersY, 168, 18, 64,
     25},
    // Enabled while a folder of the list is selected.
    {IDC_BGREMOVE, "BGRemove", "BUTTON", "R&emove", kButton, 0, kMoreFoldersX, kMoreFoldersY, 168,
     48, 64, 25},
    // One display at a time: the list of the displays attached now, and the folder and the
    // picture size of the one chosen there; the heights are those of the open lists.
    {IDC_EACHDISPLAY, "EachDisplay", "BUTTON", "Each display", kGroupBox, 0, 0, 0, 8, 396, 585, 74},
    {IDC_DISPLAYCHOICE, "DisplayChoice", "COMBOBOX", "",
     kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, kEachDisplayX,
     kEachDisplayY, 8, 18, 150, 120},
    {IDC_DISPLAYFOLDER, "DisplayFolder", "COMBOBOX", "",
     kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, kEachDisplayX,
     kEachDisplayY, 164, 18, 330, 120},
    {IDC_DISPLAYSIZE, "DisplaySize", "COMBOBOX", "",
     kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, kEachDisplayX,
     kEachDisplayY, 500, 18, 77, 80},
    // It acts on one display's picture.
    {IDC_LHOTKEYNEXTDISPLAY, "LHotKeyNextDisplay", "STATIC",
     "Next picture on the display under the pointer", kLabel | WS_GROUP, 0, kEachDisplayX,
     kEachDisplayY, 8, 50, 230, 13},
    {IDC_HOTKEYNEXTDISPLAY, "HotKeyNextDisplay", HOTKEY_CLASSA, "", kChild | WS_TABSTOP | WS_GROUP,
     WS_EX_CLIENTEDGE, kEachDisplayX, kEachDisplayY, 244, 46, 168, 21},
    // Right of OK and Cancel, below the column above, where the dialog has room: the label and
    // the first choice on one line, the second below them. Enabled while the picture size may
    // leave part of a display free. The last group of the table: the tab order wraps round to
    // the first group box after it.
    {IDC_LBARS, "LBars", "STATIC", "Fill the rest with:", kLabel | WS_GROUP, 0, 0, 0, 361, 362, 90,
     13},
    {IDC_BARSCOLOUR, "BarsColour", "BUTTON", "the &desktop colour",
     kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 0, 0, 455, 360, 130, 17},
    {IDC_BARSBLURRED, "BarsBlurred", "BUTTON", "a &blurred copy of the picture",
     kChild | BS_AUTORADIOBUTTON, 0, 0, 0, 361, 377, 200, 17},
};

const DialogLayout kOptionsDialog = {kCaption,  kClientWidth, kClientHeight,
                                     kControls, IDC_LWEBSITE, IDC_LABEL3};

// Labels are sized to their text: the right-aligned one keeps its right edge, the others
// their left edge.
bool IsLabel(const ControlSpec& spec) { return std::strcmp(spec.className, "STATIC") == 0; }
bool KeepsRightEdge(const ControlSpec& spec) {
    return IsLabel(spec) && (spec.style & SS_TYPEMASK) == SS_RIGHT;
}

// Builds an empty dialog template (the controls are made by hand, in pixels): a
// fixed dialog frame with caption and close box only. Strings in a template are
// always UTF-16.
std::vector<DWORD> MakeDialogTemplate(const char* caption) {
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
    for (const char* c = caption; *c != '\0'; ++c) {
        words.push_back(static_cast<unsigned char>(*c));
    }
    words.push_back(0);
    std::vector<DWORD> aligned((words.size() + 1) / 2, 0);
    std::memcpy(aligned.data(), words.data(), words.size() * sizeof(WORD));
    return aligned;
}

// The window's DPI where the system can tell per window, else the screen's.
int WindowDpi(HWND window) {
    if (const GetDpiForWindowFn getDpiForWindow = DynGetDpiForWindow();
        getDpiForWindow != nullptr) {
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

HFONT MakeFont(int dpi, bool underlined) {
    return CreateFontA(-MulDiv(kFontPoints, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, underlined, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
}

// The dialog's part in following its display's DPI: the new DPI is the one the message carries,
// as documented (GetDpiForWindow may not follow it everywhere), and the window is not passed on
// to the dialog manager, which would scale it a second time.
LRESULT CALLBACK FollowDpiProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                               DWORD_PTR data) {
    if (msg == WM_DPICHANGED) {
        auto* controls = reinterpret_cast<OptionsControls*>(data);
        const RECT suggested = *reinterpret_cast<const RECT*>(lParam);
        ExceptionBoundary([&] { controls->ChangeDpi(window, HIWORD(wParam), suggested); });
        return 0;
    }
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(window, FollowDpiProc, id);
    }
    return DefSubclassProc(window, msg, wParam, lParam);
}

} // namespace

const DialogLayout& OptionsDialogLayout() { return kOptionsDialog; }

std::vector<OptionsControlLayout> ControlsOf(const DialogLayout& layout) {
    std::vector<OptionsControlLayout> result;
    for (const ControlSpec& spec : layout.controls) {
        result.push_back({spec.id, spec.name, spec.originX + spec.x, spec.originY + spec.y,
                          spec.width, spec.height, IsLabel(spec), KeepsRightEdge(spec),
                          spec.binding});
    }
    return result;
}

void ShowBound(Form& form, const std::vector<OptionsControlLayout>& layout, const Settings& from) {
    ForEachBound<std::string Settings::*>(
        layout, [&](int id, auto member) { form.SetControlText(id, from.*member); });
    ForEachBound<bool Settings::*>(layout,
                                   [&](int id, auto member) { form.SetChecked(id, from.*member); });
}

void ReadBound(Form& form, const std::vector<OptionsControlLayout>& layout, Settings& into) {
    ForEachBound<std::string Settings::*>(
        layout, [&](int id, auto member) { into.*member = form.ControlText(id); });
    ForEachBound<bool Settings::*>(layout,
                                   [&](int id, auto member) { into.*member = form.Checked(id); });
}

const std::vector<OptionsControlLayout>& OptionsLayout() {
    static const std::vector<OptionsControlLayout> layout = ControlsOf(kOptionsDialog);
    return layout;
}

std::vector<DWORD> OptionsControls::DialogTemplate(const DialogLayout& layout) {
    return MakeDialogTemplate(layout.caption);
}

int OptionsControls::Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }

const ControlSpec& OptionsControls::Spec(int id) const {
    for (const ControlSpec& spec : layout_.controls) {
        if (spec.id == id) {
            return spec;
        }
    }
    throw Error("Unknown control");
}

void OptionsControls::Build(HWND dialog) {
    INITCOMMONCONTROLSEX classes = {sizeof classes,
                                    ICC_UPDOWN_CLASS | ICC_HOTKEY_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    dpi_ = WindowDpi(dialog);

    RECT frame = {0, 0, Scale(layout_.clientWidth), Scale(layout_.clientHeight)};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    for (const ControlSpec& spec : layout_.controls) {
        HWND control = CreateWindowExA(
            spec.exStyle, spec.className, spec.text, spec.style, Scale(spec.originX + spec.x),
            Scale(spec.originY + spec.y), Scale(spec.width), Scale(spec.height), dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance, nullptr);
        if (control == nullptr) {
            throw Error(std::string("Cannot create control ") + spec.name);
        }
    }
    SetFonts(dialog);
    if (layout_.inertLabelId != 0) {
        SetWindowSubclass(GetDlgItem(dialog, layout_.inertLabelId), InertLabelProc, 0, 0);
    }

    // Where Windows lacks the function (before 10 1703) its dialog manager scales nothing.
    if (const SetDialogDpiChangeBehaviorFn setBehaviour = DynSetDialogDpiChangeBehavior();
        setBehaviour != nullptr) {
        setBehaviour(dialog, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
    }
    SetWindowSubclass(dialog, FollowDpiProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void OptionsControls::SetFonts(HWND dialog) {
    FontHandle font(MakeFont(dpi_, false));
    FontHandle linkFont(MakeFont(dpi_, true));
    SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    for (const ControlSpec& spec : layout_.controls) {
        HFONT chosen =
            layout_.linkId != 0 && spec.id == layout_.linkId ? linkFont.Get() : font.Get();
        SendMessageA(GetDlgItem(dialog, spec.id), WM_SETFONT, reinterpret_cast<WPARAM>(chosen),
                     FALSE);
    }
    font_ = std::move(font);
    linkFont_ = std::move(linkFont);
}

void OptionsControls::ChangeDpi(HWND dialog, int dpi, const RECT& suggested) {
    dpi_ = dpi > 0 ? dpi : 96;
    SetFonts(dialog);
    SetWindowPos(dialog, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (const ControlSpec& spec : layout_.controls) {
        Place(dialog, spec.id);
    }
    // After every control has its font: a label is measured with its own.
    FitLabels(dialog);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void OptionsControls::Place(HWND dialog, int id) const {
    const WindowDpiScope asTheDialog(dialog);
    const ControlSpec& spec = Spec(id);
    SetWindowPos(GetDlgItem(dialog, id), nullptr, Scale(spec.originX + spec.x),
                 Scale(spec.originY + spec.y), Scale(spec.width), Scale(spec.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void OptionsControls::FitLabels(HWND dialog) const {
    for (const ControlSpec& spec : layout_.controls) {
        if (IsLabel(spec)) {
            FitLabel(dialog, spec.id);
        }
    }
}

void OptionsControls::FitLabel(HWND dialog, int id) const {
    HWND label = GetDlgItem(dialog, id);
    if (label == nullptr) {
        return;
    }
    const WindowDpiScope asTheDialog(dialog);
    const ControlSpec& spec = Spec(id);
    const int length = GetWindowTextLengthA(label);
    std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    const int copied = GetWindowTextA(label, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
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
    if (KeepsRightEdge(spec)) {
        left = Scale(spec.originX + spec.x + spec.width) - width;
    }
    SetWindowPos(label, nullptr, left, Scale(spec.originY + spec.y), width, Scale(spec.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void OptionsControls::ReleaseFonts() {
    font_.Reset();
    linkFont_.Reset();
}

} // namespace wv
