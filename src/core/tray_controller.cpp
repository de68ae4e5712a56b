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
    // Beside the temporary bitmap as the settings name it, before the first change starts
    // new files there.
    platform_.changer.RemoveLeftovers();
    random_.Seed(now);
    countdown_.SecondsLeft = 1;
    paused_ = false;
    tipStale_ = true;
    hoverTicks_ = 0;
    platform_.view.ShowPaused(false);
}

void TrayController::Tick() {
    if (paused_) {
        return;
    }
    const std::string image = platform_.changer.CurrentImage();
    const int32_t before = countdown_.SecondsLeft;
    TickResult tick = countdown_.Tick(image, settings_.IntervalMinutes, platform_.text);
    UpdateTip(tick.tip, image);
    platform_.view.ShowLabel(tick.label);
    // Started over or lowered to a shorter interval: the next tip jumps.
    if (countdown_.SecondsLeft != before - 1) {
        tipStale_ = true;
    }
    if (!tick.runOut || !ChangeAllowed()) {
        return;
    }
    SendTip(kChangingTip, true);
    platform_.view.ShowLabel(kChangingLabel);
    platform_.view.PaintLabelNow();
    IdlePriority idle(platform_.priority);
    platform_.changer.ChangeBackground();
}

void TrayController::PointerOverIcon() {
    hoverTicks_ = kHoverTipTicks;
    if (tip_ != sentTip_) {
        SendTip(tip_, tipStale_);
    }
}

void TrayController::UpdateTip(const std::string& tip, const std::string& image) {
    tip_ = tip;
    ++ticksSinceSent_;
    const bool hovering = hoverTicks_ > 0;
    if (hovering) {
        --hoverTicks_;
    }
    if (hovering || tipStale_ || image != sentImage_ || ticksSinceSent_ >= kTipRefreshTicks) {
        SendTip(tip, false);
        sentImage_ = image;
    }
}

void TrayController::SendTip(const std::string& tip, bool stale) {
    platform_.view.ShowTip(tip);
    tip_ = tip;
    sentTip_ = tip;
    tipStale_ = stale;
    ticksSinceSent_ = 0;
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
        SendTip(PausedTip(platform_.changer.CurrentImage(), countdown_.SecondsLeft, platform_.text),
                true);
        platform_.view.ShowLabel(PausedLabel(countdown_.SecondsLeft));
    }
}

void TrayController::ResetTimer() {
    countdown_.Reset(settings_.IntervalMinutes);
    tipStale_ = true;
}

void TrayController::DialogShown() {
    LoadSettings(settings_, platform_.registry, platform_.environment);
}

void TrayController::DialogConfirmed() { SaveSettings(settings_, platform_.registry); }

} // namespace wv
