#pragma once
// TMainWnd: the hidden main window. It carries the tray icon and its menu and the timer that
// wakes the tray controller when it asks, shows what the controller decides and hands it the
// user's commands.
#include "form.h"
#include "handles.h"
#include "main_wnd_services.h"
#include "options_dialog.h"
#include "popup_menu.h"
#include "timer.h"
#include "tray_commands.h"
#include "tray_controller.h"
#include "tray_icon.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wv {

// The tray icon's callback message.
constexpr UINT kTrayIconMessage = WM_USER + 1;
constexpr UINT kTrayIconId = 1;

class TMainWnd : public Form, public TrayView {
public:
    // services and text must outlive the window. notify reaches the shell's notification area
    // for the tray icon (TrayIcon::ShellNotify, a stand-in in tests); text is the code page's
    // rules, the controller's, that the icon's tips are cut by.
    TMainWnd(MainWndServices& services, TrayIcon::Notify notify, TextRules& text);
    ~TMainWnd() override = default;

    // Both must be attached before the window is created; they must outlive the window.
    void AttachController(TrayController& controller) { controller_ = &controller; }
    void AttachOptions(OptionsDialog& options) { options_ = &options; }

    // Components. The menu has an item for each command of TrayController::Commands that has a
    // caption, in their order; these name the items the windows and their tests reach.
    PopupMenu TrayMenu;
    MenuItem& TMOptions;
    MenuItem& TMChangeNow;
    MenuItem& TMPreviousPicture;
    MenuItem& TMPause;
    MenuItem& TMResetTimer;
    // With one picture per display, each of these is a submenu naming each display's picture.
    MenuItem& TMOpenPicture;
    MenuItem& TMShowInFolder;
    MenuItem& TMNeverShow;
    MenuItem& TMExit;
    wv::Timer Timer;

    // The tray icon's record: filled once by FormCreate, afterwards only its tip changes.
    const NOTIFYICONDATAA& TrayIconData() const { return trayIcon_.Data(); }
    bool TrayIconAdded() const { return trayIcon_.Added(); }

    // The controller's view: the tip goes to the tray icon, the label to the options dialog,
    // the pause state to the Pause item, the wake-ups to the timer.
    void ShowTip(const std::string& tip) override;
    void ShowLabel(const std::string& label) override;
    void PaintLabelNow() override;
    void ShowPaused(bool paused) override;
    void WakeAfter(int64_t milliseconds) override;

    // A command of the menu (or of a WM_COMMAND naming its id): the ones that concern the
    // windows run here, the others go to the controller; display names the picture of a
    // command that acts on one display's picture. May throw.
    void RunCommand(TrayCommand command, size_t display = 0);
    // Greys what the controller says does nothing now, and makes the picture's commands
    // submenus of the displays' pictures when there are several; done before each showing.
    void UpdateMenu();
    void TMOptionsClick();
    void TMExitClick();

    // Registers the controller's hot-key settings (HotKeyRows) on the window, each in place of
    // the one registered before for its row (all changed rows are let go first, so that rows
    // may swap combinations); a row without a hot key registers none, nor does a row whose
    // combination an earlier row has. A combination that cannot be registered (another program
    // holds it) is reported once, and tried again silently at the next call while the setting
    // stays; the other rows work.
    void RegisterHotKeys();

protected:
    void CreateParams(FormParams& params) override;
    // Checks for DirectDraw (or reports its absence and ends the program), adds the tray icon,
    // then starts the controller, registers the hot keys and asks for the session's changes.
    void FormCreate() override;
    // Removes the tray icon; the application then ends.
    void FormClose(CloseAction& action) override;
    // A WM_COMMAND whose id names a command runs it.
    bool Command(WORD id, WORD code, HWND control) override;
    // The end of the session (or a closing of the program) exits as TMExitClick does.
    bool EndSession(bool ending) override;
    // A change of the displays tells the controller, as do a session unlock
    // (WTS_SESSION_UNLOCK) and a resume (PBT_APMRESUMEAUTOMATIC).
    bool DisplayChange() override;
    bool SessionChange(WPARAM event) override;
    bool PowerBroadcast(WPARAM event) override;
    // Data naming a command (CommandOfCopyData) runs it after the sender has its answer,
    // true; any other data is refused.
    bool CopyData(const COPYDATASTRUCT& data) override;
    // The user chose another app mode ("ImmersiveColorSet"): the menu and the controller follow.
    bool SettingChange(const char* area) override;
    // A registered hot key runs its command.
    bool HotKey(int id) override;
    // The tray menu's owner-drawn (dark) items.
    bool MeasureItem(MEASUREITEMSTRUCT& item) override;
    bool DrawItem(const DRAWITEMSTRUCT& item) override;
    bool MenuChar(WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // kTrayIconMessage goes to TrayIconMessage; the shell's "TaskbarCreated" adds the icon
    // again.
    bool PrivateMessage(Message& message) override;

private:
    // The tray icon's callback: mouseMessage is the mouse's message over the icon.
    void TrayIconMessage(UINT mouseMessage);

    MainWndServices& services_;
    TrayController* controller_ = nullptr;
    OptionsDialog* options_ = nullptr;
    TrayIcon trayIcon_;
    IconHandle icon_;
    // Reads AppsUseLightTheme for the menu's next opening and hands it to the controller.
    void ReadAppMode();

    // AppsUseLightTheme as last read.
    std::optional<DWORD> appsUseLightTheme_;
    // The window is registered for WTS session notifications (until FormClose).
    bool sessionNotices_ = false;
    // For each row of HotKeyRows: the setting last tried, and whether it is registered.
    struct HotKeyState {
        int32_t setting = 0;
        bool registered = false;
    };
    std::vector<HotKeyState> hotKeys_;
};

} // namespace wv
