#pragma once
// The dialogs' layouts: their controls as placed at 96 dpi in a table, the empty dialog template
// a window is made from, and the controls made in the window at its DPI with their fonts, each
// label sized to its text. The options dialog's table is here; the advanced options' is in
// advanced_options_layout.h.
#include "form.h"
#include "handles.h"
#include "settings.h"

#include <windows.h>

#include <span>
#include <string>
#include <variant>
#include <vector>

namespace wv {

// Control identifiers; OK and Cancel use IDOK and IDCANCEL so that Enter and
// Esc reach them.
enum OptionsControlId : int {
    IDC_OPTIONSBOX = 100,
    IDC_LABEL1,
    IDC_INTERVAL,
    IDC_INTERVALUPDOWN,
    IDC_REMAINING,
    IDC_LABEL6,
    IDC_TEMPORARYBITMAP,
    IDC_TBPATHBROWSER,
    IDC_OMULTIMON,
    IDC_BACKGROUNDS,
    IDC_LABEL3,
    IDC_BGPATH,
    IDC_BGPATHBROWSE,
    IDC_BGRDIRS,
    IDC_IMAGETYPES,
    IDC_ITBMP,
    IDC_ITJPEG,
    IDC_DISPLAYORDER,
    IDC_DORANDOM,
    IDC_DOCYCLED,
    IDC_LWEBSITE,
    IDC_LABEL4,
    IDC_LABEL5,
    IDC_OSTARTWITHWINDOWS,
    IDC_ITPNG,
    IDC_LPICTURESIZE,
    IDC_OPICTURESIZE,
    IDC_OPAUSEONBATTERY,
    IDC_MOREOPTIONS,
    IDC_ONOREPEATS,
    IDC_LEXCLUDED,
    IDC_BRINGBACK,
    IDC_LHOTKEYNEXT,
    IDC_HOTKEYNEXT,
    IDC_LHOTKEYPREVIOUS,
    IDC_HOTKEYPREVIOUS,
    IDC_OMATCHSHAPE,
    IDC_ITOTHER,
    IDC_MOREFOLDERS,
    IDC_BGMOREFOLDERS,
    IDC_BGADD,
    IDC_BGREMOVE,
    IDC_EACHDISPLAY,
    IDC_DISPLAYCHOICE,
    IDC_DISPLAYFOLDER,
    IDC_DISPLAYSIZE,
    IDC_LHOTKEYNEXTDISPLAY,
    IDC_HOTKEYNEXTDISPLAY,
    IDC_OCHANGEONRETURN,
    IDC_LBARS,
    IDC_BARSCOLOUR,
    IDC_BARSBLURRED,
    IDC_ADVANCED,
};

// The setting a control shows as it stands, which the dialog fills it from at each showing and
// copies back on OK: a check box's tick, an edit's text. None (std::monostate) for a control
// that shows no setting, or one whose setting the dialog copies by hand (a pair of radio
// buttons, a list's choice, a hot key).
using SettingBinding = std::variant<std::monostate, bool Settings::*, std::string Settings::*>;

// One row of a dialog's table: a control as made at 96 dpi, placed relative to the group box
// holding it (its origin), or to the client area for an origin of 0, 0.
struct ControlSpec {
    int id;
    const char* name;
    const char* className;
    const char* text;
    DWORD style;
    DWORD exStyle;
    int originX, originY; // the group box holding the control, or 0, 0
    int x, y, width, height;
    // The setting the control shows, when the dialog copies it as it is: a check box's row
    // ends with its bool member, an edit's with its string member.
    SettingBinding binding = {};
};

// The styles the tables use.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Labels never wrap: they are sized to their text once it is set.
constexpr DWORD kLabel = kChild | SS_LEFTNOWORDWRAP;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_GROUP | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kButton = kChild | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
constexpr DWORD kCheckBox = kChild | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX;
constexpr DWORD kGroupBox = kChild | WS_GROUP | BS_GROUPBOX;

// One dialog: its caption, its client area at 96 dpi and its table. Creation order is z-order
// is tab order. linkId, when not 0, is drawn in the underlined font of a link; inertLabelId,
// when not 0, is a label whose accelerator is shown but moves the focus nowhere.
struct DialogLayout {
    const char* caption;
    int clientWidth, clientHeight;
    std::span<const ControlSpec> controls;
    int linkId = 0;
    int inertLabelId = 0;
};
const DialogLayout& OptionsDialogLayout();

// One control of a dialog as laid out at 96 dpi: the rectangle is relative to
// the client area of the dialog (group-box positions already added). The order
// of the table is the z-order, and with it the tab order.
struct OptionsControlLayout {
    int id;
    const char* name;
    int x, y, width, height;
    // Labels take the width of their text, keeping their left edge or their right edge.
    bool sizedToText;
    bool keepsRightEdge;
    SettingBinding binding;
};
// The placed controls of layout; of the options dialog's (OptionsLayout).
std::vector<OptionsControlLayout> ControlsOf(const DialogLayout& layout);
const std::vector<OptionsControlLayout>& OptionsLayout();

// Calls visit(id, member) for each control of layout bound to a setting of type Member (bool
// Settings::* for the check boxes, std::string Settings::* for the edits), in the layout's order.
// What a dialog shows otherwise (a pair of radio buttons, a list's choice, a hot key) it copies by
// hand.
template <typename Member, typename Visit>
void ForEachBound(const std::vector<OptionsControlLayout>& layout, Visit&& visit) {
    for (const OptionsControlLayout& control : layout) {
        if (const Member* member = std::get_if<Member>(&control.binding))
            visit(control.id, *member);
    }
}

// Shows from's settings in form's controls that layout binds to them (check boxes ticked, edits
// filled), and reads them back from there into into; into's other settings stay.
void ShowBound(Form& form, const std::vector<OptionsControlLayout>& layout, const Settings& from);
void ReadBound(Form& form, const std::vector<OptionsControlLayout>& layout, Settings& into);

// A dialog's controls in its window: made, placed and sized for the window's DPI, and laid out
// again whenever that DPI changes. The object must stay where it is while the window it built
// lives: the window refers to it.
class OptionsControls {
public:
    // layout must outlive the object.
    explicit OptionsControls(const DialogLayout& layout = OptionsDialogLayout())
        : layout_(layout) {}
    OptionsControls(const OptionsControls&) = delete;
    OptionsControls& operator=(const OptionsControls&) = delete;

    // An empty dialog template: a fixed frame with layout's caption and a close box, no
    // controls (Build makes them, in pixels).
    static std::vector<DWORD> DialogTemplate(const DialogLayout& layout = OptionsDialogLayout());
    // Sizes the client area of dialog for its DPI and makes every control of the layout in it,
    // with its font. From then on the dialog follows WM_DPICHANGED (ChangeDpi with the DPI and
    // the rectangle the message gives), and the dialog manager is told to leave that to it.
    // Throws Error naming a control that cannot be made.
    void Build(HWND dialog);
    // Lays the built dialog out again at dpi: the window takes the rectangle suggested (the
    // system's, scaled for dpi), the fonts are made again at dpi and every control of the
    // layout is placed, sized and, for a label, fitted to its text as Build does at that DPI.
    void ChangeDpi(HWND dialog, int dpi, const RECT& suggested);
    // The DPI the controls are laid out for.
    int Dpi() const { return dpi_; }
    // Puts the control id where the layout says, for a control that picks a size of its own.
    // This and FitLabel may be called from any window's handler: they place in the dialog's
    // own DPI awareness (WindowDpiScope).
    void Place(HWND dialog, int id) const;
    // Sizes the label id to its text, keeping its left edge, or its right edge where the layout
    // says so; every label of the layout (FitLabels).
    void FitLabel(HWND dialog, int id) const;
    void FitLabels(HWND dialog) const;
    // Releases the fonts; the controls that use them must be gone.
    void ReleaseFonts();

private:
    using FontHandle = UniqueHandle<HFONT, CloseGdiObject>;
    int Scale(int pixels) const;
    // The row of id; throws Error for an id the layout does not have.
    const ControlSpec& Spec(int id) const;
    // Makes the fonts for dpi_ and gives them to the dialog and each control of the layout;
    // the ones they had before are released after.
    void SetFonts(HWND dialog);

    const DialogLayout& layout_;

    FontHandle font_;
    FontHandle linkFont_;
    int dpi_ = 96;
};

} // namespace wv
