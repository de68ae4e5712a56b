#pragma once
// The one-second count-down to the next timed change, and the texts it shows in the tray
// tip and in the options dialog's "Time remaining" label.
#include "platform.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace wv {

// Longest tip shown unshortened, in bytes of the ANSI text.
constexpr std::size_t kTipLimit = 60;

constexpr const char* kLoadingTip = "Wallvane - Loading";
constexpr const char* kChangingTip = "Wallvane - (changing)";
constexpr const char* kChangingLabel = "Time remaining: (changing)";

// The count-down's length of an interval: IntervalMinutes × 60, where an interval below 1
// minute counts as 1 and a product beyond the 32-bit range is held at INT32_MAX. (The
// stored setting itself is left as it is.)
int32_t IntervalSeconds(int32_t intervalMinutes);

// A tip over kTipLimit bytes becomes "..." and its last kTipLimit bytes, less the bytes of a
// character the cut would split (TailWithin, with the code page's lead bytes from text); a
// shorter one is returned unchanged.
std::string ShortenTip(const std::string& tip, TextRules& text);

// "%s - %i:%02i" from image and secondsLeft, shortened.
std::string CountingTip(const std::string& image, int32_t secondsLeft, TextRules& text);
// "Time remaining: %i:%02i".
std::string CountingLabel(int32_t secondsLeft);
// "%s - %i:%02i (paused)", shortened.
std::string PausedTip(const std::string& image, int32_t secondsLeft, TextRules& text);
// "Time remaining: %i:%02i (paused)".
std::string PausedLabel(int32_t secondsLeft);

// What one tick shows, and whether the count ran out (a change is then due, subject to the
// guards).
struct TickResult {
    std::string tip;
    std::string label;
    bool runOut = false;
};

class Countdown {
public:
    // Ticks until the next change: 1 at start, so the first change comes with the first tick.
    int32_t SecondsLeft = 1;

    // One tick: counts down, formats the counting texts from the new count, then either
    // lowers the count to a shorter interval (texts still show the count from before) or,
    // when it ran out, resets it to the full interval before any change is tried. text: the
    // code page's rules for shortening the tip.
    TickResult Tick(const std::string& currentImage, int32_t intervalMinutes, TextRules& text);

    // Reset Timer: the full interval, shown from the next tick on.
    void Reset(int32_t intervalMinutes);
};

} // namespace wv
