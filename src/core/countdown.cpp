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

TickResult Countdown::Tick(const std::string& currentImage, int32_t intervalMinutes,
                           TextRules& text) {
    --SecondsLeft;
    TickResult result{CountingTip(currentImage, SecondsLeft, text), CountingLabel(SecondsLeft)};
    int32_t interval = IntervalSeconds(intervalMinutes);
    if (SecondsLeft > 0) {
        SecondsLeft = std::min(SecondsLeft, interval);
    } else {
        SecondsLeft = interval;
        result.runOut = true;
    }
    return result;
}

void Countdown::Reset(int32_t intervalMinutes) { SecondsLeft = IntervalSeconds(intervalMinutes); }

} // namespace wv
