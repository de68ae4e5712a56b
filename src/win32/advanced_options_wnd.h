#pragma once
// TAdvancedOptionsWnd: the options dialog's second page, "Advanced options", over the choices the
// options dialog carries.
//
// It is shown modally from the options dialog and shows the options dialog's choices of the
// settings it holds; its OK writes what its controls hold into those choices (nothing is saved:
// the options dialog's OK applies them, its Cancel drops them), its Cancel (also Esc, the close
// box, Alt+F4) leaves them as they were. Its window exists only while it shows.
#include "advanced_options_layout.h"
#include "form.h"
#include "settings.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace wv {

class TAdvancedOptionsWnd : public Form {
public:
    // choices must outlive the window.
    explicit TAdvancedOptionsWnd(Settings& choices);
    ~TAdvancedOptionsWnd() override;

    // Every setting the dialog holds, copied from from into into; the others of into stay.
    static void CopyChoices(const Settings& from, Settings& into);

    // The window the dialog stands over and is owned by; set before it is shown.
    void SetOwner(HWND owner) { owner_ = owner; }
    // Closes the open dialog as if cancelled: the choices stay as they were.
    void CloseAsCancel();

    void ButtonOKClick();
    // Shows the folder chosen in the folder browser as the lock screen's folder.
    void LockScreenBrowseClick();
    // The drop-down's mark for the folder selected in the day and night list.
    void FolderTimeChange();
    // Adds the address in the feed's edit (less white space around it) to the list once and
    // chooses it; one that is not https stays in the edit, the result line saying why.
    void FeedAddClick();
    // Removes the feed chosen in the list.
    void FeedRemoveClick();

    // A source's last result, for a feed's address or kPictureOfTheDayKey; unset, none shows.
    std::function<std::string(const std::string& key)> SourceResult;

protected:
    void CreateParams(FormParams& params) override;
    void FormShow() override;
    void FormDestroy() override;
    bool Command(WORD id, WORD code, HWND control) override;
    void Dispatch(Message& message) override;

private:
    // The lock screen's folder and its button are enabled while its box is ticked.
    void UpdateLockScreenEnabled();
    // The list of folders with their marks, the selected one kept; the drop-down shows the mark
    // of the one selected.
    void ShowFolderMarks();
    void ShowSelectedMark();
    // The times are enabled with the fixed times, the place with the sun.
    void UpdateDayNightEnabled();
    // The sources are enabled while the online pictures' box is ticked.
    void UpdateOnlineEnabled();
    // Shows the result of the feed chosen in the list (none chosen: nothing).
    void ShowFeedResult();
    std::string Result(const std::string& key) const;

    std::vector<DWORD> template_;
    OptionsControls controls_;
    Settings& choices_;
    HWND owner_ = nullptr;
    // The picture folders of the choices' list and the marks shown for them.
    std::vector<std::string> folders_;
    std::vector<FolderTime> marks_;
};

} // namespace wv
