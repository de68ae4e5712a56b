#pragma once
// TrayController: what the resident program decides between two changes. It owns the
// count-down, the pause state and the order of the guards; it takes the tray menu's commands,
// the one-second tick and the options dialog's events, and acts through its platform.
#include "countdown.h"
#include "options_events.h"
#include "tray_platform.h"
#include "wallpaper_engine.h"

#include <cstdint>

namespace wv {

class TrayController : public OptionsEvents {
public:
    // Everything given must outlive the controller. settings is the program's one copy: the
    // dialog edits it, the engine and the count-down read it.
    TrayController(TrayPlatform platform, Settings& settings, CRandom& random);

    // The main window and its icon exist: loads the settings, seeds the generator with now (the
    // calendar time in seconds) and starts ticking, the first change due at the first tick.
    void Start(uint32_t now);

    // One second passed. Shows the counting tip and label; when the count ran out and every
    // guard allows it, shows the changing texts and changes at the idle priority class. An
    // exception from the change reaches the caller after the priority is normal again. Nothing
    // while paused.
    void Tick();
    // Changes at once: no guard is asked, no text changes, the count goes on.
    void ChangeNow();
    // Pauses (the paused tip and label from the count as it stands) or resumes (the paused
    // texts stay until the next tick).
    void TogglePause();
    // The full interval again, shown from the next tick on.
    void ResetTimer();

    void DialogShown() override;
    void DialogConfirmed() override;

    bool Paused() const { return paused_; }
    // Ticks until the next timed change.
    int32_t SecondsLeft() const { return countdown_.SecondsLeft; }

private:
    bool ChangeAllowed();

    TrayPlatform platform_;
    Settings& settings_;
    CRandom& random_;
    Countdown countdown_;
    bool paused_ = false;
};

} // namespace wv
