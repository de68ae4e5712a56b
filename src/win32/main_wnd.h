#pragma once
// TMainWnd: the hidden main window. It carries the tray icon and its menu, the one-second
// count-down and the trigger of each timed change.
#include "countdown.h"
#include "form.h"
#include "handles.h"
#include "popup_menu.h"
#include "timer.h"
#include "tray_icon.h"
#include "wallpaper_engine.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace wv {

// The tray icon's callback message.
constexpr UINT kTrayIconMessage = WM_USER + 1;
constexpr UINT kTrayIconId = 1;

// What the main window needs of the system; tests substitute it.
class MainWndServices {
public:
    virtual ~MainWndServices() = default;
    // Obtains DirectDraw. False when it cannot be created (no ddraw.dll, DirectDrawCreate
    // failed).
    virtual bool StartDirectDraw() = 0;
    // Tells the user that DirectX is missing and ends the process with exit code 1; the
    // real one does not return.
    virtual void ReportNoDirectX() = 0;
    // The guards of a timed change, asked in order: DirectDraw's cooperative level, a remote
    // session, the user's notification state (busy, full-screen Direct3D, presentation).
    // True when the change may run.
    virtual bool ChangeAllowed() = 0;
    // Shell_NotifyIconA; true when the shell accepted it.
    virtual bool NotifyIcon(DWORD message, NOTIFYICONDATAA& data) = 0;
    // The calendar time in whole seconds (time(nullptr)), the seed of the pick's generator.
    virtual uint32_t Now() = 0;
};

// One wallpaper change and the name it picked last.
class BackgroundChanger {
public:
    virtual ~BackgroundChanger() = default;
    // May throw Error.
    virtual void ChangeBackground() = 0;
    // Catalogue name of the latest pick; empty before the first.
    virtual std::string CurrentImage() const = 0;
};

// The real changer: the wallpaper engine over the given platform, reading the settings live.
class EngineChanger : public BackgroundChanger {
public:
    EngineChanger(EnginePlatform platform, const Settings& settings, CRandom& random,
                  int screenBitsAtStart)
        : engine_(platform, settings, random, screenBitsAtStart) {}
    void ChangeBackground() override { engine_.ChangeBackground(); }
    std::string CurrentImage() const override { return engine_.CurrentImage; }
    WallpaperEngine& Engine() { return engine_; }

private:
    WallpaperEngine engine_;
};

// What the main window needs of the options dialog.
class OptionsDialog {
public:
    virtual ~OptionsDialog() = default;
    // The interval setting as it stands now.
    virtual int32_t IntervalMinutes() = 0;
    // The Remaining label's text; set also while the dialog is hidden.
    virtual void SetRemainingCaption(const std::string& text) = 0;
    // Repaints the label at once.
    virtual void RefreshRemaining() = 0;
    virtual bool Visible() = 0;
    virtual HWND Handle() = 0;
    // Shows the dialog modally; returns when it has closed.
    virtual int ShowModal() = 0;
    // Closes the open dialog as if cancelled: nothing is saved.
    virtual void CloseAsCancel() = 0;
};

class TMainWnd : public Form {
public:
    // services must outlive the window.
    explicit TMainWnd(MainWndServices& services);
    ~TMainWnd() override = default;

    // Both must be attached before the message loop delivers the first tick; they must
    // outlive the window.
    void AttachEngine(BackgroundChanger& engine) { engine_ = &engine; }
    void AttachOptions(OptionsDialog& options) { options_ = &options; }

    // The generator the pick draws from, seeded by FormCreate.
    CRandom& Random() { return random_; }

    // Components, in the order the menu shows its items.
    PopupMenu TrayMenu;
    MenuItem& TMOptions;
    MenuItem& N1;
    MenuItem& TMChangeNow;
    MenuItem& TMPause;
    MenuItem& TMResetTimer;
    MenuItem& N2;
    MenuItem& TMExit;
    wv::Timer Timer;

    // The tray icon's record: filled once by FormCreate, afterwards only its tip changes.
    const NOTIFYICONDATAA& TrayIconData() const { return trayIcon_.Data(); }
    bool TrayIconAdded() const { return trayIcon_.Added(); }
    // Ticks until the next timed change.
    int32_t SecondsLeft() const { return countdown_.SecondsLeft; }
    void SetSecondsLeft(int32_t seconds) { countdown_.SecondsLeft = seconds; }
    // Catalogue name of the latest pick, shown in the tip; empty before the first.
    std::string CurrentImage() const;

    // Event handlers.
    void TimerTimer();
    void TrayIconMessage(Message& message);
    void TMOptionsClick();
    void TMChangeNowClick();
    void TMPauseClick();
    void TMResetTimerClick();
    void TMExitClick();

    // One wallpaper change through the attached engine.
    void ChangeBackground();

protected:
    void CreateParams(FormParams& params) override;
    // Obtains DirectDraw (or reports its absence and ends the program), adds the tray icon,
    // seeds the generator, starts the timer with SecondsLeft 1.
    void FormCreate() override;
    // Removes the tray icon; the application then ends.
    void FormClose(CloseAction& action) override;
    // kTrayIconMessage goes to TrayIconMessage; the shell's "TaskbarCreated" adds the icon
    // again; WM_ENDSESSION that ends the session (or closes the program) exits as TMExitClick
    // does; everything else to the form base.
    void Dispatch(Message& message) override;

private:
    MainWndServices& services_;
    BackgroundChanger* engine_ = nullptr;
    OptionsDialog* options_ = nullptr;
    TrayIcon trayIcon_;
    IconHandle icon_;
    Countdown countdown_;
    CRandom random_;
};

} // namespace wv
