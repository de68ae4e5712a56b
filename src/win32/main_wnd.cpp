#include "main_wnd.h"

#include "../res/resource.h"
#include "application.h"
#include "command_line.h"
#include "dark_menu.h"
#include "hot_key_name.h"
#include "main_window_class.h"
#include "running_instance.h"
#include "scope_exit.h"

#include <wtsapi32.h>

#include <algorithm>
#include <utility>

namespace wv {

namespace {

// Adds an item for each command that has a caption, in the table's order, each group after a
// separator.
PopupMenu& WithCommandItems(PopupMenu& menu) {
    for (const CommandRow& row : TrayController::Commands()) {
        if (!row.caption)
            continue;
        if (row.startsGroup)
            menu.Add("-");
        menu.Add(row.caption, CommandId(row.command));
    }
    return menu;
}

MenuItem& ItemOf(PopupMenu& menu, TrayCommand command) { return *menu.Find(CommandId(command)); }

} // namespace

TMainWnd::TMainWnd(MainWndServices& services, TrayIcon::Notify notify, TextRules& text)
    : TMOptions(ItemOf(WithCommandItems(TrayMenu), TrayCommand::Options)),
      TMChangeNow(ItemOf(TrayMenu, TrayCommand::ChangeNow)),
      TMPreviousPicture(ItemOf(TrayMenu, TrayCommand::PreviousPicture)),
      TMPause(ItemOf(TrayMenu, TrayCommand::Pause)),
      TMResetTimer(ItemOf(TrayMenu, TrayCommand::ResetTimer)),
      TMOpenPicture(ItemOf(TrayMenu, TrayCommand::OpenPicture)),
      TMShowInFolder(ItemOf(TrayMenu, TrayCommand::ShowInFolder)),
      TMNeverShow(ItemOf(TrayMenu, TrayCommand::NeverShow)),
      TMExit(ItemOf(TrayMenu, TrayCommand::Exit)), services_(services),
      trayIcon_(std::move(notify), text) {
    TrayMenu.SetDefault(TMOptions);
    Timer.OnTimer = [this] { controller_->Tick(); };
}

void TMainWnd::CreateParams(FormParams& params) {
    // A hidden pop-up tool window: never shown, no taskbar button, yet a top-level window
    // that can take the foreground for the tray menu and hears "TaskbarCreated".
    params.className = kMainWindowClass;
    params.caption = kMainWindowCaption;
    params.style = WS_POPUP;
    params.exStyle = WS_EX_TOOLWINDOW;
    // The bounds the form was designed with (a client area of 127 x 51 at 208, 109). The
    // window is never shown, so nothing on screen depends on them; they are kept as they have
    // always been, since a tool that lists windows shows them.
    params.x = 208;
    params.y = 109;
    params.width = 127;
    params.height = 51;
    params.clientSize = true;
}

void TMainWnd::FormCreate() {
    if (!services_.DirectDrawAvailable()) {
        services_.ReportNoDirectX();
        return;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    icon_.Reset(static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_WALLVANE), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), 0)));
    // A program without the icon resource (the tests) shows the system's application icon.
    HICON icon =
        icon_ ? icon_.Get() : LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    trayIcon_.Setup(Handle(), kTrayIconId, kTrayIconMessage, icon, kLoadingTip);
    trayIcon_.Add();
    ReadAppMode();
    controller_->Start(services_.Now());
    RegisterHotKeys();
    // Without it (no session service) an unlock is not heard; a resume still is.
    sessionNotices_ = WTSRegisterSessionNotification(Handle(), NOTIFY_FOR_THIS_SESSION) != FALSE;
}

void TMainWnd::FormClose(CloseAction& action) {
    (void)action;
    if (sessionNotices_) {
        WTSUnRegisterSessionNotification(Handle());
        sessionNotices_ = false;
    }
    trayIcon_.Remove();
}

bool TMainWnd::EndSession(bool ending) {
    // Sign-out, shut-down, or a closing by the Restart Manager (ENDSESSION_CLOSEAPP, as when
    // an installer replaces the program): the process may be ended as soon as this returns,
    // so the icon goes and the program ends now, the way Exit does. A change in progress
    // has already finished: it runs on this thread. WM_QUERYENDSESSION keeps the default
    // answer, TRUE: there is nothing unsaved to ask about.
    if (ending) {
        TMExitClick();
    }
    return true;
}

bool TMainWnd::DisplayChange() {
    // Sent to every top-level window when a display is added or removed or a mode changes;
    // the controller waits for a docking station's series to settle.
    controller_->DisplaysChanged();
    return true;
}

bool TMainWnd::SessionChange(WPARAM event) {
    if (event != WTS_SESSION_UNLOCK) {
        return false;
    }
    controller_->UserReturned();
    return true;
}

bool TMainWnd::PowerBroadcast(WPARAM event) {
    // The resume that follows every wake, whether a person woke the computer or not; the
    // controller lets a burst of these and an unlock change once.
    if (event != PBT_APMRESUMEAUTOMATIC) {
        return false;
    }
    controller_->UserReturned();
    return true;
}

bool TMainWnd::CopyData(const COPYDATASTRUCT& data) {
    // A command another Wallvane.exe was started with. It runs after the sender has its
    // answer, as a menu item's WM_COMMAND: a modal dialog or a long change must not hold
    // the sender.
    std::optional<TrayCommand> command = CommandOfCopyData(&data);
    if (command) {
        PostMessageA(Handle(), WM_COMMAND, CommandId(*command), 0);
    }
    return command.has_value();
}

bool TMainWnd::SettingChange(const char* area) {
    if (lstrcmpiA(area, "ImmersiveColorSet") != 0) {
        return false;
    }
    ReadAppMode();
    return true;
}

bool TMainWnd::HotKey(int id) {
    if (std::optional<TrayCommand> command = CommandOfHotKey(id)) {
        RunCommand(*command);
    }
    return true;
}

bool TMainWnd::MeasureItem(MEASUREITEMSTRUCT& item) { return TrayMenu.MeasureItem(item); }

bool TMainWnd::DrawItem(const DRAWITEMSTRUCT& item) { return TrayMenu.DrawItem(item); }

bool TMainWnd::MenuChar(WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return TrayMenu.MenuChar(wParam, lParam, result);
}

bool TMainWnd::PrivateMessage(Message& message) {
    if (message.msg == kTrayIconMessage) {
        TrayIconMessage(static_cast<UINT>(message.lParam));
        return true;
    }
    if (message.msg == TrayIcon::TaskbarCreatedMessage()) {
        trayIcon_.Restore();
        return true;
    }
    return false;
}

void TMainWnd::ReadAppMode() {
    appsUseLightTheme_ = AppsUseLightTheme();
    controller_->AppModeChanged(appsUseLightTheme_ ? std::optional<bool>(*appsUseLightTheme_ != 0)
                                                   : std::nullopt);
}

void TMainWnd::ShowTip(const std::string& tip) { trayIcon_.SetTip(tip); }

void TMainWnd::ShowLabel(const std::string& label) { options_->SetRemainingCaption(label); }

void TMainWnd::PaintLabelNow() { options_->RefreshRemaining(); }

void TMainWnd::ShowPaused(bool paused) { TMPause.SetChecked(paused); }

void TMainWnd::WakeAfter(int64_t milliseconds) {
    if (milliseconds == kNoWake) {
        Timer.SetEnabled(false);
        return;
    }
    // SetTimer takes 1 ms to USER_TIMER_MAXIMUM (about 24.8 days).
    Timer.Start(static_cast<UINT>(
        std::clamp<int64_t>(milliseconds, 1, static_cast<int64_t>(USER_TIMER_MAXIMUM))));
}

void TMainWnd::TrayIconMessage(UINT mouseMessage) {
    switch (mouseMessage) {
    case WM_RBUTTONUP: {
        POINT point = {};
        GetCursorPos(&point);
        SetForegroundWindow(Handle());
        UpdateMenu();
        // High contrast is asked at each opening; the app mode is the one last read.
        TrayMenu.SetDark(DarkMenuWanted(appsUseLightTheme_));
        const UINT chosen = TrayMenu.Popup(Handle(), point);
        // Lets the menu close properly when the user clicks elsewhere.
        PostMessageA(Handle(), WM_NULL, 0, 0);
        if (std::optional<TrayCommand> command = CommandOfId(chosen)) {
            RunCommand(*command);
        } else if (std::optional<PictureItem> item = PictureItemOfId(chosen)) {
            RunCommand(item->command, item->display);
        }
        break;
    }
    case WM_LBUTTONUP:
        TMOptionsClick();
        break;
    case WM_MOUSEMOVE:
        controller_->PointerOverIcon();
        break;
    default:
        break;
    }
}

bool TMainWnd::Command(WORD id, WORD code, HWND control) {
    std::optional<TrayCommand> command = CommandOfId(id);
    if (control == nullptr && code == 0 && command) {
        RunCommand(*command);
        return true;
    }
    return Form::Command(id, code, control);
}

void TMainWnd::RunCommand(TrayCommand command, size_t display) {
    switch (command) {
    case TrayCommand::Options:
        TMOptionsClick();
        break;
    case TrayCommand::Exit:
        TMExitClick();
        break;
    default:
        controller_->Run(command, display);
        break;
    }
}

void TMainWnd::UpdateMenu() {
    const std::vector<std::string> names = controller_->PictureItemTexts();
    for (const CommandRow& row : TrayController::Commands()) {
        MenuItem* item = row.caption ? TrayMenu.Find(CommandId(row.command)) : nullptr;
        // The windows' own commands (Options, Exit) keep the state the windows give them.
        if (!item || !row.run)
            continue;
        item->SetEnabled(controller_->Available(row.command));
        if (row.checked)
            item->SetChecked(names.size() <= 1 && controller_->Checked(row.command));
        if (!row.perDisplay)
            continue;
        std::vector<std::pair<UINT, std::string>> entries;
        if (names.size() > 1) {
            for (uint32_t display = 0; display < names.size() && display < kPictureItemDisplays;
                 ++display) {
                entries.emplace_back(PictureItemId(row.command, display), names[display]);
            }
        }
        item->SetSubmenu(entries);
        for (uint32_t display = 0; row.checked && display < entries.size(); ++display)
            item->SetSubmenuChecked(display, controller_->Checked(row.command, display));
    }
}

void TMainWnd::TMOptionsClick() {
    if (options_->Visible()) {
        SetForegroundWindow(options_->Handle());
        return;
    }
    TMOptions.SetEnabled(false);
    const ScopeExit enableAgain([&item = TMOptions, &controller = *controller_] {
        item.SetEnabled(true);
        controller.DialogHidden();
    });
    if (options_->ShowModal() == mrOk) {
        RegisterHotKeys();
    }
}

void TMainWnd::RegisterHotKeys() {
    const std::span<const HotKeyRow> rows = HotKeyRows();
    hotKeys_.resize(rows.size());
    std::vector<int32_t> settings(rows.size());
    std::vector<bool> changed(rows.size());
    // Every changed row lets go of its old combination before any row takes its new one: rows
    // that swap their combinations would otherwise each find the other holding its new one.
    for (size_t i = 0; i < rows.size(); ++i) {
        settings[i] = controller_->CurrentSettings().*rows[i].setting;
        HotKeyState& state = hotKeys_[i];
        changed[i] = !state.registered || state.setting != settings[i];
        if (changed[i] && state.registered) {
            UnregisterHotKey(Handle(), rows[i].id);
            state.registered = false;
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        HotKeyState& state = hotKeys_[i];
        const int32_t setting = settings[i];
        if (!changed[i]) {
            continue;
        }
        const bool reported = state.setting == setting;
        state.setting = setting;
        // A combination an earlier row already has stays with that row; it is ours, not
        // another program's.
        const bool earlierRowHasIt =
            std::any_of(settings.begin(), settings.begin() + static_cast<std::ptrdiff_t>(i),
                        [&](int32_t earlier) { return SameHotKey(earlier, setting); });
        if (setting == 0 || earlierRowHasIt) {
            continue;
        }
        const HotKeyCombination combination = HotKeyOfSetting(setting);
        state.registered = RegisterHotKey(Handle(), rows[i].id, combination.modifiers,
                                          combination.virtualKey) != FALSE;
        if (!state.registered && !reported) {
            App().ShowException("The hot key " + HotKeyName(setting) +
                                " cannot be used: another program holds it");
        }
    }
}

void TMainWnd::TMExitClick() {
    if (options_->Visible()) {
        options_->CloseAsCancel();
    }
    Close();
}

} // namespace wv
