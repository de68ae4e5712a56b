#include "tray_controller.h"

#include <algorithm>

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
    countdown_ = Countdown();
    countdown_.CountFrom(Now(), 1);
    paused_ = false;
    dialogShown_ = false;
    tipStale_ = true;
    pointerSeen_ = false;
    platform_.view.ShowPaused(false);
    Arm();
}

void TrayController::Tick() {
    if (paused_) {
        return;
    }
    const int64_t now = Now();
    const std::string image = platform_.changer.CurrentImage();
    TickResult tick = countdown_.Tick(now, image, settings_.IntervalMinutes, platform_.text);
    UpdateTip(tick.tip, image, now);
    platform_.view.ShowLabel(tick.label);
    // Started over or lowered to a shorter interval: the next tip jumps.
    if (countdown_.SecondsLeft(now) != tick.secondsLeft) {
        tipStale_ = true;
    }
    if (!tick.runOut || !ChangeAllowed()) {
        Arm();
        return;
    }
    SendTip(kChangingTip, true);
    platform_.view.ShowLabel(kChangingLabel);
    platform_.view.PaintLabelNow();
    // The time the change takes is not counted: the full interval runs from its end, also
    // when it fails.
    struct CountFromTheEnd {
        TrayController& controller;
        ~CountFromTheEnd() {
            controller.countdown_.Reset(controller.Now(), controller.settings_.IntervalMinutes);
            controller.Arm();
        }
    } countFromTheEnd{*this};
    IdlePriority idle(platform_.priority);
    platform_.changer.ChangeBackground();
}

bool TrayController::Hovering(int64_t now) const {
    // Up to the tick of the hover time's last second, however late it comes.
    return pointerSeen_ && now - pointerAt_ < kHoverTipMs + 1000;
}

void TrayController::PointerOverIcon() {
    const int64_t now = Now();
    pointerAt_ = now;
    pointerSeen_ = true;
    // Before the first tick the loading tip stays; while paused the paused one.
    if (!paused_ && !tip_.empty()) {
        const std::string image = platform_.changer.CurrentImage();
        const std::string tip = CountingTip(image, countdown_.SecondsLeft(now), platform_.text);
        tip_ = tip;
        if (tip != sentTip_) {
            SendTip(tip, tipStale_);
            sentImage_ = image;
        }
    }
    Arm();
}

void TrayController::UpdateTip(const std::string& tip, const std::string& image, int64_t now) {
    tip_ = tip;
    if (Hovering(now) || tipStale_ || image != sentImage_ || now - sentAt_ >= kTipRefreshMs) {
        SendTip(tip, false);
        sentImage_ = image;
    }
}

void TrayController::SendTip(const std::string& tip, bool stale) {
    platform_.view.ShowTip(tip);
    tip_ = tip;
    sentTip_ = tip;
    tipStale_ = stale;
    sentAt_ = Now();
}

int32_t TrayController::SecondsLeft() const { return countdown_.SecondsLeft(Now()); }

int64_t TrayController::NextWake() const {
    if (paused_) {
        return kNoWake;
    }
    const int64_t now = Now();
    int64_t wake = countdown_.UntilRunOut(now);
    const bool everySecond = tipStale_ || dialogShown_ ||
                             (pointerSeen_ && now - pointerAt_ < kHoverTipMs) ||
                             countdown_.AboveInterval(now, settings_.IntervalMinutes);
    if (everySecond) {
        wake = std::min(wake, countdown_.UntilNextSecond(now));
    }
    return std::min(wake, std::max<int64_t>(sentAt_ + kTipRefreshMs - now, 0));
}

void TrayController::Arm() { platform_.view.WakeAfter(NextWake()); }

bool TrayController::ChangeAllowed() {
    ChangeGuards& guards = platform_.guards;
    return !(settings_.PauseOnBattery && guards.OnBattery()) && guards.DisplayReady() &&
           !guards.RemoteSession() && !guards.UserBusy();
}

void TrayController::ChangeNow() {
    // The tip names the new picture from the next second on, also after a failed change
    // (which may have picked one).
    struct ShowTheNewPicture {
        TrayController& controller;
        ~ShowTheNewPicture() {
            controller.tipStale_ = true;
            controller.Arm();
        }
    } showTheNewPicture{*this};
    platform_.changer.ChangeBackground();
}

void TrayController::TogglePause() {
    const int64_t now = Now();
    paused_ = !paused_;
    platform_.view.ShowPaused(paused_);
    if (paused_) {
        countdown_.Pause(now);
        const int32_t left = countdown_.SecondsLeft(now);
        SendTip(PausedTip(platform_.changer.CurrentImage(), left, platform_.text), true);
        platform_.view.ShowLabel(PausedLabel(left));
    } else {
        countdown_.Resume(now);
    }
    Arm();
}

void TrayController::ResetTimer() {
    countdown_.Reset(Now(), settings_.IntervalMinutes);
    tipStale_ = true;
    Arm();
}

void TrayController::DialogShown() {
    LoadSettings(settings_, platform_.registry, platform_.environment);
    dialogShown_ = true;
    // The label as of now: the last tick may lie a minute back.
    if (!paused_ && !tip_.empty()) {
        platform_.view.ShowLabel(CountingLabel(SecondsLeft()));
    }
    Arm();
}

void TrayController::DialogConfirmed() {
    SaveSettings(settings_, platform_.registry);
    Arm();
}

void TrayController::DialogHidden() {
    dialogShown_ = false;
    Arm();
}

} // namespace wv
