#include "countdown.h"

#include "error.h"
#include "settings.h"
#include "text_cut.h"

#include <algorithm>
#include <limits>

namespace wv {

int32_t IntervalSeconds(int32_t intervalMinutes) {
    int64_t seconds =
        static_cast<int64_t>(std::max<int32_t>(intervalMinutes, kIntervalRange.min)) * 60;
    return static_cast<int32_t>(std::min<int64_t>(seconds, std::numeric_limits<int32_t>::max()));
}

std::string ShortenTip(const std::string& tip, TextRules& text) {
    if (tip.size() <= kTipLimit) {
        return tip;
    }
    return "..." + TailWithin(tip, kTipLimit, text);
}

std::string CountingTip(const std::string& image, int32_t secondsLeft, TextRules& text) {
    return ShortenTip(Format("%s - %i:%02i", image.c_str(), secondsLeft / 60, secondsLeft % 60),
                      text);
}

std::string CountingLabel(int32_t secondsLeft) {
    return Format("Time remaining: %i:%02i", secondsLeft / 60, secondsLeft % 60);
}

std::string PausedTip(const std::string& image, int32_t secondsLeft, TextRules& text) {
    return ShortenTip(
        Format("%s - %i:%02i (paused)", image.c_str(), secondsLeft / 60, secondsLeft % 60), text);
}

std::string PausedLabel(int32_t secondsLeft) {
    return Format("Time remaining: %i:%02i (paused)", secondsLeft / 60, secondsLeft % 60);
}

namespace {

// The whole seconds a tick shows for milliseconds left.
int32_t ShownSeconds(int64_t leftMs) {
    if (leftMs <= Countdown::kEarlyMs) {
        return 0;
    }
    return static_cast<int32_t>((leftMs - Countdown::kEarlyMs + 999) / 1000);
}

} // namespace

void Countdown::CountFrom(int64_t now, int32_t seconds) {
    leftMs_ = static_cast<int64_t>(seconds) * 1000;
    readAt_ = now;
}

int64_t Countdown::LeftAt(int64_t now) const {
    const int64_t passed = paused_ ? 0 : std::max<int64_t>(now - readAt_, 0);
    return std::max<int64_t>(leftMs_ - passed, 0);
}

void Countdown::Advance(int64_t now) {
    leftMs_ = LeftAt(now);
    readAt_ = now;
}

int32_t Countdown::SecondsLeft(int64_t now) const { return ShownSeconds(LeftAt(now)); }

int64_t Countdown::UntilNextSecond(int64_t now) const {
    const int64_t left = LeftAt(now);
    const int32_t shown = ShownSeconds(left);
    return shown == 0 ? 0 : left - static_cast<int64_t>(shown - 1) * 1000;
}

int64_t Countdown::UntilRunOut(int64_t now) const {
    return SecondsLeft(now) == 0 ? 0 : LeftAt(now);
}

bool Countdown::AboveInterval(int64_t now, int32_t intervalMinutes) const {
    return LeftAt(now) > static_cast<int64_t>(IntervalSeconds(intervalMinutes)) * 1000;
}

TickResult Countdown::Tick(int64_t now, const std::string& currentImage, int32_t intervalMinutes,
                           TextRules& text) {
    Advance(now);
    const int32_t shown = ShownSeconds(leftMs_);
    TickResult result{CountingTip(currentImage, shown, text), CountingLabel(shown), shown};
    const int64_t interval = static_cast<int64_t>(IntervalSeconds(intervalMinutes)) * 1000;
    if (shown > 0) {
        leftMs_ = std::min(leftMs_, interval);
    } else {
        leftMs_ = interval;
        result.runOut = true;
    }
    return result;
}

void Countdown::Reset(int64_t now, int32_t intervalMinutes) {
    CountFrom(now, IntervalSeconds(intervalMinutes));
}

void Countdown::Pause(int64_t now) {
    Advance(now);
    paused_ = true;
}

void Countdown::Resume(int64_t now) {
    readAt_ = now;
    paused_ = false;
}

} // namespace wv
