#pragma once
// TrayController: what the resident program decides between two changes. It owns the
// count-down, the pause state and the order of the guards; it takes the tray menu's commands,
// the one-second tick and the options dialog's events, and acts through its platform.
#include "countdown.h"
#include "crandom.h"
#include "options_events.h"
#include "settings.h"
#include "tray_platform.h"

#include <cstdint>
#include <string>

namespace wv {

class TrayController : public OptionsEvents {
public:
    // Everything given must outlive the controller. settings is the program's one copy: the
    // dialog edits it, the engine and the count-down read it.
    TrayController(TrayPlatform platform, Settings& settings, CRandom& random);

    // The main window and its icon exist: loads the settings, has the leftovers of cut-off
    // changes removed from beside the temporary bitmap, seeds the generator with now (the
    // calendar time in seconds) and starts ticking, the first change due at the first tick.
    void Start(uint32_t now);

    // One second passed. Shows the counting label, and the counting tip when it matters (see
    // below); when the count ran out and every guard allows it, shows the changing texts and
    // changes at the idle priority class. An exception from the change reaches the caller
    // after the priority is normal again. Nothing while paused.
    //
    // The tip goes to the shell, a call into another process, only when somebody may read it:
    // at each tick while the pointer rests on the icon and for kHoverTipTicks ticks after its
    // last move there; at the first tick after a state change (start, a skipped or attempted
    // change, resume, Reset Timer, a new picture, a count lowered to a shorter interval); at
    // least every kTipRefreshTicks ticks otherwise. The changing and paused tips are sent at
    // once.
    void Tick();
    // The pointer moved over the tray icon: the tip as of the last tick is sent at once when
    // the shell holds another, and at each tick for kHoverTipTicks ticks from now.
    void PointerOverIcon();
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

    // A tooltip closes on its own after its autopop delay, ten times the double-click time
    // (5 s at the default 500 ms); 30 ticks also cover double-click times up to 3 s, and cost
    // at most 30 sends per hover.
    static constexpr int32_t kHoverTipTicks = 30;
    // The longest run of ticks without sending the tip.
    static constexpr int32_t kTipRefreshTicks = 60;

private:
    bool ChangeAllowed();
    // The counting tip of a tick, sent when it matters.
    void UpdateTip(const std::string& tip, const std::string& image);
    // Sends tip to the shell; stale makes the next tick send its counting tip.
    void SendTip(const std::string& tip, bool stale);

    TrayPlatform platform_;
    Settings& settings_;
    CRandom& random_;
    Countdown countdown_;
    bool paused_ = false;
    // The latest tip and the one the shell holds.
    std::string tip_;
    std::string sentTip_;
    // The picture named by the latest counting tip sent.
    std::string sentImage_;
    // The shell's tip must be replaced at the next tick.
    bool tipStale_ = true;
    int32_t ticksSinceSent_ = 0;
    int32_t hoverTicks_ = 0;
};

} // namespace wv
