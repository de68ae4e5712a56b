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
#include "advanced_options_wnd.h"
#include "display_settings.h"
#include "form.h"
#include "handles.h"
#include "options_dialog.h"
#include "options_events.h"
#include "options_layout.h"
#include "settings.h"
#include "win32_displays.h"
#include "win32_registry.h"
#include "win32_text_rules.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wv {

// The product's web page, opened by the dialog's link; set by the build
// (WALLVANE_WEBSITE).
extern const char* const kWebsiteUrl;

class TOptionsWnd : public Form, public OptionsDialog {
public:
    // settings, events and registry (the program's own, which the link reads the browser's
    // keys from) must outlive the window. The dialog writes settings only on OK.
    TOptionsWnd(Settings& settings, OptionsEvents& events, Registry& registry);
    ~TOptionsWnd() override;

    // The Remaining label: its text, set by the count-down at any time (also
    // while hidden, when only the text is kept). The label sizes itself to the
    // text and keeps its right edge.
    void SetRemainingCaption(const std::string& text) override;
    // Repaints the label (and what it uncovered) now, before the thread gets
    // busy.
    void RefreshRemaining() override;

    // Closes the dialog, and the advanced options over it, as if cancelled when it is open;
    // nothing is saved.
    void CloseAsCancel() override;

    // The form's own answers, as the main window asks them.
    bool Visible() override { return Form::Visible(); }
    HWND Handle() override { return Form::Handle(); }
    int ShowModal() override { return Form::ShowModal(); }

    // How the link's web address reaches the shell; replaceable so that tests can
    // watch it without a browser. The default is ShellExecuteA("open",
    // SW_SHOWMAXIMIZED).
    std::function<void(const std::string&)> PageOpener;

    // Event handlers and the steps they use.
    void ButtonOKClick();
    void BGPathBrowseClick();
    // The list of the further picture folders: Add appends the folder chosen in the folder
    // browser (or selects it where the list holds it already), Remove takes the selected one
    // off. Saved on OK.
    void BGAddClick();
    void BGRemoveClick();
    void TBPathBrowserClick();
    void LWebsiteClick();
    // Brings every excluded picture back at once (not only on OK) and shows the new count.
    void BringBackClick();
    // Shows the advanced options over the dialog; what its OK keeps is applied with this
    // dialog's OK.
    void AdvancedClick();
    // The advanced options, whose SourceResult the program sets.
    TAdvancedOptionsWnd& Advanced() { return advancedWnd_; }
    void OpenWebPage(const std::string& url);

protected:
    void CreateParams(FormParams& params) override;
    void FormShow() override;
    // Releases the fonts of the controls.
    void FormDestroy() override;
    bool Command(WORD id, WORD code, HWND control) override;
    // Makes the controls; FormShow decides where the focus goes.
    bool InitDialog() override;
    // The link is blue; the read-only path edits are shown as ordinary edits.
    HBRUSH CtlColorStatic(HDC dc, HWND control) override;
    // The hand over the link.
    bool CursorOver(HWND window) override;

private:
    void BuildControls();
    // Ticks each check box of a setting as the setting stands.
    void ShowCheckBoxes();
    // Only the radio button that is on is a tab stop, so Tab enters the pair at
    // it.
    void UpdateRadioTabStops();
    // The picture size applies to one picture per display only: its list (and
    // label) are enabled only while that box is ticked; the displays' lists too, but not with
    // Span.
    void UpdatePictureSizeEnabled();
    // The fill of the rest applies where a picture may leave part of its display free: its
    // label and pair are enabled while that box is ticked and the size is Centre or Fit.
    void UpdateBarsEnabled();
    // No repeats applies to random order only: its box is enabled only while Random is chosen.
    void UpdateNoRepeatsEnabled();
    // The excluded pictures' label shows their count; its button is enabled while there are
    // any.
    void ShowExcludedCount();
    // A hot-key control's combination as the control reports it: the key in the low byte, the
    // HOTKEYF_ flags above it.
    int32_t HotKeySetting(int id);
    // False, after saying so and moving the focus to the later row, when two rows hold the
    // same combination, which only one of them could register.
    bool HotKeysDiffer();
    // The further picture folders as the list shows them, and showing folders in it.
    std::vector<std::string> ListedFolders();
    void ShowMoreFolders(const std::vector<std::string>& folders);
    // Remove is enabled while a folder of the list is selected.
    void UpdateRemoveEnabled();
    // The list of the displays attached now, each with the folder stored for it (a display
    // seen for the first time, or whose folder is not in the list: every folder) and its own
    // picture size ("Default": the one picture size); the first one's shown.
    void ShowDisplays();
    // Shows the folder and size chosen for the display at index of the list, and keeps what the
    // lists show for the display shown.
    void ShowDisplayChoice(size_t display);
    void KeepDisplayChoice();
    // Every picture folder as the dialog shows it: the image path, then the list's.
    std::vector<std::string> DialogFolders();
    // Fills the folders' list with every folder of the dialog after "All folders", choosing
    // folder ("" or one not there: "All folders"); the folder it shows ("" for every one).
    void ShowDisplayFolder(const std::string& folder);
    std::string DisplayFolder();
    // The folders changed: the folders' list shows them, keeping its choice where it is still
    // there.
    void UpdateDisplayFolders();
    // The folder chosen in the system's folder browser; none when cancelled, or when no form
    // of the chosen path can be held.
    std::optional<std::string> BrowseForFolder();

    std::vector<DWORD> template_; // the empty dialog template, kept while the window exists
    OptionsControls controls_;
    Settings& settings_;
    OptionsEvents& events_;
    Registry& registry_;
    Win32Displays displaysApi_;
    Win32TextRules text_;
    // The displays the list shows, in their order, what is chosen for each, and which of them
    // the folder and size lists show.
    std::vector<AttachedDisplay> displays_;
    std::vector<DisplaySettings> choices_;
    size_t shownDisplay_ = 0;
    // The sign-in entry's registry: wide calls, text in UTF-8.
    Win32Utf8Registry signInRegistry_;
    // What the "Start with Windows" box showed when the dialog opened.
    bool signInShown_ = false;
    std::string remainingCaption_ = "Time remaining: 0:00 ";
    // The advanced options' choices: the settings as each showing loads them, then as the
    // advanced options' OK leaves them; OK applies their part (CopyChoices).
    Settings advanced_;
    TAdvancedOptionsWnd advancedWnd_{advanced_};
};

} // namespace wv
