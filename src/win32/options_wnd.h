#pragma once
// TOptionsWnd: the options dialog over the program's settings.
//
// One instance lives from start-up to exit; its window, with its controls and
// fonts, exists only while the dialog shows: it is made at each showing and
// destroyed when the dialog closes, so that nothing of it is held while the
// program waits. Each showing has the settings reloaded
// (OptionsEvents::DialogShown) and fills the controls from them (the "Start
// with Windows" box from the sign-in entry), OK validates the controls, writes
// them into the settings and has them saved (DialogConfirmed), and writes or
// deletes the entry when the box was changed; Cancel (also Esc, the close box, Alt+F4) closes
// without writing. The Remaining label can be written at any time: its text is kept while there is
// no window and shown from the moment the window is made.
#include "form.h"
#include "handles.h"
#include "options_events.h"
#include "settings.h"
#include "win32_registry.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace wv {

// The product's web page, opened by the dialog's link; set by the build
// (WALLVANE_WEBSITE).
extern const char* const kWebsiteUrl;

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
};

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
};
const std::vector<OptionsControlLayout>& OptionsLayout();

class TOptionsWnd : public Form {
public:
    // settings and events must outlive the window. The dialog writes settings
    // only on OK.
    TOptionsWnd(Settings& settings, OptionsEvents& events);
    ~TOptionsWnd() override;

    // The Remaining label: its text, set by the count-down at any time (also
    // while hidden, when only the text is kept). The label sizes itself to the
    // text and keeps its right edge.
    void SetRemainingCaption(const std::string& text);
    // Repaints the label (and what it uncovered) now, before the thread gets
    // busy.
    void RefreshRemaining();

    // Closes the dialog as if cancelled when it is open; nothing is saved.
    void CloseAsCancel();

    // How the link's web address reaches the shell; replaceable so that tests can
    // watch it without a browser. The default is ShellExecuteA("open",
    // SW_SHOWMAXIMIZED).
    std::function<void(const std::string&)> PageOpener;

    // The window of one control (null before the window exists).
    HWND Control(int id);

    // Event handlers and the steps they use.
    void ButtonOKClick();
    void BGPathBrowseClick();
    void TBPathBrowserClick();
    void LWebsiteClick();
    void OpenWebPage(const std::string& url);

protected:
    void CreateParams(FormParams& params) override;
    void FormShow() override;
    // Releases the fonts of the controls.
    void FormDestroy() override;
    bool Command(WORD id, WORD code, HWND control) override;
    void Dispatch(Message& message) override;

private:
    using FontHandle = UniqueHandle<HFONT, CloseGdiObject>;

    void BuildControls();
    int Scale(int pixels) const;
    std::string ControlText(int id);
    void SetControlText(int id, const std::string& text);
    bool Checked(int id);
    void SetChecked(int id, bool checked);
    // Only the radio button that is on is a tab stop, so Tab enters the pair at
    // it.
    void UpdateRadioTabStops();
    // The picture size applies to one picture per display only: its list (and
    // label) are enabled only while that box is ticked.
    void UpdatePictureSizeEnabled();
    // Sizes a label to its text, keeping its left edge or (rightAligned) its
    // right edge.
    void FitLabelToText(int id, bool rightAligned);
    // Disables the program's visible windows while a system dialog owned by the
    // main window runs, and brings this dialog back to the front afterwards.
    template <typename Body> void RunSystemDialog(Body&& body);
    HWND SystemDialogOwner();

    std::vector<DWORD> template_; // the empty dialog template, kept while the window exists
    Settings& settings_;
    OptionsEvents& events_;
    Win32Registry registry_;
    // The sign-in entry's registry: wide calls, text in UTF-8.
    Win32Utf8Registry signInRegistry_;
    // What the "Start with Windows" box showed when the dialog opened.
    bool signInShown_ = false;
    FontHandle font_;
    FontHandle linkFont_;
    int dpi_ = 96;
    std::string remainingCaption_ = "Time remaining: 0:00 ";
};

} // namespace wv
