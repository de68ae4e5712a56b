#include "tray_controller.h"

namespace wv {

namespace {

// The idle priority class for its lifetime, the normal one again when it ends, also by an
// exception.
class IdlePriority {
public:
    explicit IdlePriority(ProcessPriority& priority) : priority_(priority) {
        priority_.SetIdle(true);
    }
    ~IdlePriority() { priority_.SetIdle(false); }
    IdlePriority(const IdlePriority&) = delete;
    IdlePriority& operator=(const IdlePriority&) = delete;

private:
    ProcessPriority& priority_;
};

} // namespace

TrayController::TrayController(TrayPlatform platform, Settings& settings, CRandom& random)
    : platform_(platform), settings_(settings), random_(random) {}

void TrayController::Start(uint32_t now) {
    LoadSettings(settings_, platform_.registry, platform_.environment);
    random_.Seed(now);
    countdown_.SecondsLeft = 1;
    paused_ = false;
    platform_.view.ShowPaused(false);
}

void TrayController::Tick() {
    if (paused_) {
        return;
    }
    TickResult tick = countdown_.Tick(platform_.changer.CurrentImage(), settings_.IntervalMinutes);
    platform_.view.ShowTip(tick.tip);
    platform_.view.ShowLabel(tick.label);
    if (!tick.runOut || !ChangeAllowed()) {
        return;
    }
    platform_.view.ShowTip(kChangingTip);
    platform_.view.ShowLabel(kChangingLabel);
    platform_.view.PaintLabelNow();
    IdlePriority idle(platform_.priority);
    platform_.changer.ChangeBackground();
}

bool TrayController::ChangeAllowed() {
    ChangeGuards& guards = platform_.guards;
    return guards.DisplayReady() && !guards.RemoteSession() && !guards.UserBusy();
}

void TrayController::ChangeNow() { platform_.changer.ChangeBackground(); }

void TrayController::TogglePause() {
    paused_ = !paused_;
    platform_.view.ShowPaused(paused_);
    if (paused_) {
        platform_.view.ShowTip(PausedTip(platform_.changer.CurrentImage(), countdown_.SecondsLeft));
        platform_.view.ShowLabel(PausedLabel(countdown_.SecondsLeft));
    }
}

void TrayController::ResetTimer() { countdown_.Reset(settings_.IntervalMinutes); }

void TrayController::DialogShown() {
    LoadSettings(settings_, platform_.registry, platform_.environment);
}

void TrayController::DialogConfirmed() { SaveSettings(settings_, platform_.registry); }

} // namespace wv
