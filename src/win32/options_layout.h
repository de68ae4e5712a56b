#pragma once
// The options dialog's layout: its controls as placed at 96 dpi, the empty dialog template the
// window is made from, and the controls made in the window at its DPI with their fonts, each
// label sized to its text.
#include "handles.h"
#include "settings.h"

#include <windows.h>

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
};

// The setting a control shows as it stands, which the dialog fills it from at each showing and
// copies back on OK: a check box's tick, an edit's text. None (std::monostate) for a control
// that shows no setting, or one whose setting the dialog copies by hand (a pair of radio
// buttons, a list's choice, a hot key).
using SettingBinding = std::variant<std::monostate, bool Settings::*, std::string Settings::*>;

// One control of the dialog as laid out at 96 dpi: the rectangle is relative to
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
const std::vector<OptionsControlLayout>& OptionsLayout();

// The dialog's controls in its window: made, placed and sized for the window's DPI.
class OptionsControls {
public:
    // An empty dialog template: a fixed frame with caption and close box, no controls (Build
    // makes them, in pixels).
    static std::vector<DWORD> DialogTemplate();
    // Sizes the client area of dialog for its DPI and makes every control of the layout in it,
    // with its font. Throws Error naming a control that cannot be made.
    void Build(HWND dialog);
    // Puts the control id where the layout says, for a control that picks a size of its own.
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

    FontHandle font_;
    FontHandle linkFont_;
    int dpi_ = 96;
};

} // namespace wv
