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
    // The whole seconds the texts show.
    int32_t secondsLeft = 0;
    bool runOut = false;
};

// The count-down to the next timed change, kept in milliseconds of a clock that the caller
// passes to each call: a clock that only moves forward and stands still while the computer
// sleeps, so that sleep pauses the count and no change is made up after waking. How often it
// is asked does not change how long an interval lasts: a late tick shows a lower count, not a
// slower one. Should the clock ever step backwards, the step counts as no time at all, so an
// interval is neither lengthened nor shortened by it.
class Countdown {
public:
    // A tick this many milliseconds before a second's end counts as at its end: timers and
    // the clock advance in steps of the system's clock interrupt (up to 15.6 ms), so a tick
    // armed for a second's end may read the clock a step before it.
    static constexpr int64_t kEarlyMs = 50;

    // seconds from now on the clock (1 at start, so the first change comes with the first
    // tick a second later), counting.
    void CountFrom(int64_t now, int32_t seconds);

    // The whole seconds left as of now, rounded up: what a tick at now shows; 0 when the
    // count has run out.
    int32_t SecondsLeft(int64_t now) const;
    // Milliseconds from now until the shown count next drops by one second; 0 when it has
    // run out.
    int64_t UntilNextSecond(int64_t now) const;
    // Milliseconds from now until the count runs out; 0 when it has.
    int64_t UntilRunOut(int64_t now) const;
    // The count is longer than an interval of intervalMinutes: the next tick lowers it.
    bool AboveInterval(int64_t now, int32_t intervalMinutes) const;

    // One tick at now: formats the counting texts from the count as of now, then either
    // lowers the count to a shorter interval (texts still show the count from before) or,
    // when it ran out, starts it over from the full interval before any change is tried. text:
    // the code page's rules for shortening the tip.
    TickResult Tick(int64_t now, const std::string& currentImage, int32_t intervalMinutes,
                    TextRules& text);

    // Reset Timer: the full interval from now, shown from the next tick on.
    void Reset(int64_t now, int32_t intervalMinutes);

    // Pause stops the count where it stands as of now; resume goes on from there.
    void Pause(int64_t now);
    void Resume(int64_t now);

private:
    // The milliseconds left as of now, never below 0.
    int64_t LeftAt(int64_t now) const;
    // Takes in the time passed up to now.
    void Advance(int64_t now);

    int64_t leftMs_ = 1000;
    // The clock's reading when leftMs_ was last brought up to date.
    int64_t readAt_ = 0;
    bool paused_ = false;
};

} // namespace wv
