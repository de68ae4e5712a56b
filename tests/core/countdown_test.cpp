/*
 * These tests drive a count-down with made-up clock readings in milliseconds, so no test waits or
 * depends on real time. A test starts a fresh count with CountFrom, passes growing, late or
 * backward readings to Tick, and compares the texts, the run-out flag and the seconds left. Pause,
 * Resume and Reset take readings from the same clock, so one local "now" has to run through a
 * whole test. The last tests call the text and interval functions directly, without a count. All
 * of them share one text rules object.
 */
#include "countdown.h"
#include "exception_text.h"
#include "fake_text_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace wv {
namespace {

// No lead bytes: the code page is UTF-8 or a single-byte one.
FakeTextRules text;

// One tick of a sequence and what it must show. An empty tip or label is not checked.
struct Step {
    // In minutes, and passed anew on every tick, so a sequence can change the setting while the
    // count runs.
    int32_t interval;
    std::string tip;
    std::string label;
    bool runOut;
    // Read at the tick's own clock reading. It differs from the text when the tick runs out or
    // lowers the count: the text still shows 0:00 while this is already the full 600.
    int32_t secondsLeftAfter;
};

// One count from its start: secondsLeft is what stands at clock 0, a second before the first step.
// An empty image makes a tip that begins with " - ".
struct Sequence {
    const char* name;
    int32_t secondsLeft;
    std::string image;
    std::vector<Step> steps;
};

const std::string kName = "sub\\lake.jpg";

// A tick first takes off the passed time and makes its texts, and only then fits the count to the
// interval. With 2400 seconds left and 5 minutes set, the first tick shows 39:59 and leaves 300,
// so the next shows 4:59. A longer interval changes nothing until the next run-out.
std::vector<Sequence> Sequences() {
    return {
        {"first tick after start runs out",
         1,
         "",
         {{10, " - 0:00", "Time remaining: 0:00", true, 600},
          {10, " - 9:59", "Time remaining: 9:59", false, 599}}},
        {"lowering from 60 to 5 minutes with 40 left",
         2400,
         kName,
         {{5, kName + " - 39:59", "Time remaining: 39:59", false, 300},
          {5, kName + " - 4:59", "Time remaining: 4:59", false, 299}}},
        {"a longer interval does not lengthen the count",
         300,
         kName,
         {{60, kName + " - 4:59", "Time remaining: 4:59", false, 299},
          {60, kName + " - 4:58", "Time remaining: 4:58", false, 298}}},
        {"run-out shows 0:00, then the full interval less one",
         2,
         kName,
         {{10, kName + " - 0:01", "Time remaining: 0:01", false, 1},
          {10, kName + " - 0:00", "Time remaining: 0:00", true, 600},
          {10, kName + " - 9:59", "Time remaining: 9:59", false, 599}}},
        {"a full day shows 1439:59",
         1,
         kName,
         {{1440, kName + " - 0:00", "", true, 86400},
          {1440, kName + " - 1439:59", "Time remaining: 1439:59", false, 86399}}},
        {"interval 0 counts as one minute",
         1,
         kName,
         {{0, "", "", true, 60}, {0, kName + " - 0:59", "Time remaining: 0:59", false, 59}}},
        {"interval -5 counts as one minute",
         1,
         kName,
         {{-5, "", "", true, 60}, {-5, "", "Time remaining: 0:59", false, 59}}},
        {"a negative interval lowers a running count to one minute",
         600,
         kName,
         {{-5, "", "Time remaining: 9:59", false, 60},
          {-5, "", "Time remaining: 0:59", false, 59}}},
        {"interval INT32_MAX is held at INT32_MAX seconds",
         1,
         "",
         {{INT32_MAX, "", "", true, INT32_MAX},
          {INT32_MAX, " - 35791394:06", "Time remaining: 35791394:06", false, INT32_MAX - 1}}},
    };
}

// The sequences' ticks come a second apart: tick i at i seconds on the clock.
TEST(CountdownTest, TickSequences) {
    for (const Sequence& sequence : Sequences()) {
        SCOPED_TRACE(sequence.name);
        Countdown countdown;
        countdown.CountFrom(0, sequence.secondsLeft);
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            SCOPED_TRACE("tick " + std::to_string(i + 1));
            const Step& step = sequence.steps[i];
            // The count starts at 0, so the first tick comes at 1000, not at 0.
            const int64_t now = static_cast<int64_t>(i + 1) * 1000;
            TickResult result = countdown.Tick(now, sequence.image, step.interval, text);
            if (!step.tip.empty()) {
                EXPECT_EQ(result.tip, step.tip);
            }
            if (!step.label.empty()) {
                EXPECT_EQ(result.label, step.label);
            }
            EXPECT_EQ(result.runOut, step.runOut);
            // Must use the same reading as the tick, since a later one would already count further
            // down.
            EXPECT_EQ(countdown.SecondsLeft(now), step.secondsLeftAfter);
        }
    }
}

TEST(CountdownTest, ChangesAreIntervalTimesSixtyTicksApart) {
    Countdown countdown;
    countdown.CountFrom(0, 1);
    // This run-out at 1000 starts the interval under test; without it the readings below would
    // mean nothing, hence ASSERT.
    ASSERT_TRUE(countdown.Tick(1000, kName, 10, text).runOut);
    // Ticks 1 to 599 fall at 2000 to 600000 and show 9:59 down to 0:01. The next one, at 601000,
    // is the 600th after the run-out.
    for (int tick = 1; tick < 600; ++tick) {
        TickResult result = countdown.Tick(1000 + tick * 1000, kName, 10, text);
        ASSERT_FALSE(result.runOut) << "tick " << tick;
    }
    TickResult last = countdown.Tick(601000, kName, 10, text);
    EXPECT_TRUE(last.runOut);
    EXPECT_EQ(last.tip, kName + " - 0:00");
    EXPECT_EQ(countdown.SecondsLeft(601000), 600);
}

TEST(CountdownTest, AGuardThatSaysNoKeepsCyclingTheFullInterval) {
    // The count-down does not remember a skipped change: every run-out resets it.
    Countdown countdown;
    countdown.CountFrom(0, 1);
    int runOuts = 0;
    int64_t now = 0;
    // The count starts at 1, so ticks 1, 61, 121 and 181 run out. The extra tick makes the last
    // one a run-out, which is why a full 60 seconds are left afterwards.
    for (int tick = 0; tick < 3 * 60 + 1; ++tick) {
        now += 1000;
        runOuts += countdown.Tick(now, kName, 1, text).runOut ? 1 : 0;
    }
    EXPECT_EQ(runOuts, 4);
    EXPECT_EQ(countdown.SecondsLeft(now), 60);
}

TEST(CountdownTest, PauseShowsTheCountWhereItStandsAndResumeContinuesFromIt) {
    Countdown countdown;
    countdown.CountFrom(0, 125);
    // Paused 0.3 s after the tick that showed 2:05, for an hour.
    countdown.Pause(300);
    // At the pause 124700 ms were left. A started second counts as whole, so this gives 125, and
    // the hour that passes while paused takes nothing off.
    const int32_t left = countdown.SecondsLeft(3600000);
    EXPECT_EQ(PausedTip(kName, left, text), kName + " - 2:05 (paused)");
    EXPECT_EQ(PausedLabel(left), "Time remaining: 2:05 (paused)");
    EXPECT_EQ(PausedTip("", left, text), " - 2:05 (paused)");
    EXPECT_EQ(countdown.UntilRunOut(3600000), 124700);
    countdown.Resume(3600000);
    // The part of a second survives the pause: 124700 ms left means 700 ms until 124000, where the
    // display changes to 2:04.
    EXPECT_EQ(countdown.UntilNextSecond(3600000), 700);
    EXPECT_EQ(countdown.Tick(3600700, kName, 10, text).tip, kName + " - 2:04");
}

TEST(CountdownTest, ResetTimerWhilePausedShowsFromTheNextTick) {
    Countdown countdown;
    countdown.CountFrom(0, 125);
    countdown.Pause(0);
    // Reset refills the count but does not end the pause: 4 seconds later there are still 600
    // left, and counting starts only with Resume.
    countdown.Reset(5000, 10);
    EXPECT_EQ(countdown.SecondsLeft(9000), 600);
    countdown.Resume(9000);
    EXPECT_EQ(countdown.Tick(10000, kName, 10, text).label, "Time remaining: 9:59");
    // Reset takes minutes and keeps the same limits as the ticks: below one minute gives 60
    // seconds, and a huge value is held at INT32_MAX.
    countdown.Reset(10000, 0);
    EXPECT_EQ(countdown.SecondsLeft(10000), 60);
    countdown.Reset(10000, INT32_MAX);
    EXPECT_EQ(countdown.SecondsLeft(10000), INT32_MAX);
}

// What ticks at irregular clock readings show: the count follows the clock, not the ticks.
TEST(CountdownTest, TheCountFollowsTheClock) {
    struct Case {
        const char* name;
        // Clock readings of the ticks after a count of 10:00 started at 0, and the seconds
        // each shows.
        std::vector<int64_t> readings;
        std::vector<int32_t> shown;
    };
    // The seconds shown are the time left, rounded up. At 1010 there are 598990 ms left, which
    // shows 599. A tick slightly early counts as on time: 960 shows 599 although 599040 ms are
    // left, while 900 still shows 600. A step backwards takes nothing off and gives nothing back,
    // and counting goes on from the new, lower reading.
    const Case cases[] = {
        {"on time", {1000, 2000, 3000}, {599, 598, 597}},
        {"a tick 3 s late", {1000, 5000, 6000}, {599, 595, 594}},
        {"ticks 10 ms late", {1010, 2010, 3010}, {599, 598, 597}},
        {"a tick within the clock's step before a second's end", {960, 1960}, {599, 598}},
        {"a tick well before a second's end", {900, 1000}, {600, 599}},
        // The clock stands still while the computer sleeps: the tick on waking reads only the
        // 0.4 s that passed awake, and the count goes on from where it stood.
        {"a sleep of an hour", {1000, 1400, 2000}, {599, 599, 598}},
        {"the clock jumps back 3 s", {5000, 2000, 3000, 4000}, {595, 595, 594, 593}},
        {"the clock jumps back to before the start", {1000, -50000, -49000}, {599, 599, 598}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Countdown countdown;
        countdown.CountFrom(0, 600);
        std::vector<int32_t> shown;
        for (int64_t now : c.readings) {
            TickResult result = countdown.Tick(now, kName, 10, text);
            EXPECT_FALSE(result.runOut);
            // Ties the label to the number in the same result, so checking the numbers below
            // covers the text too.
            EXPECT_EQ(result.label, CountingLabel(result.secondsLeft));
            shown.push_back(result.secondsLeft);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

// However the ticks come, an interval runs out after the clock has moved forward by the
// interval, less at most a second, and not later than the first tick that comes after that.
TEST(CountdownTest, AnIntervalIsAsLongAsSetHoweverTheTicksCome) {
    struct Case {
        const char* name;
        // The clock's step before the tick that follows tick number i.
        std::function<int64_t(int)> step;
    };
    const Case cases[] = {
        {"every second", [](int) { return int64_t{1000}; }},
        {"every 3 s", [](int) { return int64_t{3000}; }},
        {"every 1.7 s", [](int) { return int64_t{1700}; }},
        {"each tick 100 ms late", [](int) { return int64_t{1100}; }},
        {"a jump back of 5 s halfway", [](int i) { return i == 300 ? int64_t{-5000} : 1000; }},
        {"a jump back of an hour", [](int i) { return i == 10 ? int64_t{-3600000} : 1000; }},
        {"a late tick of a minute", [](int i) { return i == 100 ? int64_t{60000} : 1000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Countdown countdown;
        countdown.CountFrom(0, 600);
        int64_t now = 0;
        int64_t forward = 0;
        int64_t lastStep = 0;
        bool runOut = false;
        // The bound ends the loop if the count never runs out; the ASSERT below then reports it.
        for (int i = 0; i < 100000 && !runOut; ++i) {
            lastStep = c.step(i);
            now += lastStep;
            // Backward steps add nothing, so this is the time the count should have used up,
            // whatever the clock reads.
            forward += std::max<int64_t>(lastStep, 0);
            runOut = countdown.Tick(now, kName, 10, text).runOut;
        }
        ASSERT_TRUE(runOut);
        // Leaves room for a tick that comes shortly before the end and is taken as reaching it.
        EXPECT_GE(forward, 600000 - 1000);
        // Without the last step the interval had not yet passed, so no earlier tick should have
        // run out. At 1.7 s a step, tick 352 stands at 598400 and tick 353, at 600100, runs out.
        EXPECT_LT(forward - std::max<int64_t>(lastStep, 0), 600000);
    }
}

// A tick armed by the count's own wake-ups, however late each comes, shows every second in turn
// and runs out on time.
TEST(CountdownTest, TicksAtTheArmedTimesShowEachSecondAndRunOutOnTime) {
    for (int64_t late : {0, 1, 15, 16, 99}) {
        SCOPED_TRACE("each tick late by " + std::to_string(late) + " ms");
        Countdown countdown;
        countdown.CountFrom(0, 120);
        int64_t now = 0;
        int32_t expected = 119;
        for (;;) {
            // A wait this short would aim at a second's end that a tick now already counts as
            // reached, and the same second would be shown twice.
            ASSERT_GT(countdown.UntilNextSecond(now), Countdown::kEarlyMs);
            // After a tick that came early by up to kEarlyMs, the next end is a whole second plus
            // that lead away.
            ASSERT_LE(countdown.UntilNextSecond(now), 1000 + Countdown::kEarlyMs);
            // The wait is measured to the second's end, not from the tick, so lateness does not
            // add up: 15 ms late at 1015, the wait is 985, and the next tick comes at 2015.
            now += countdown.UntilNextSecond(now) + late;
            TickResult result = countdown.Tick(now, kName, 10, text);
            // ASSERT also leaves the endless loop when the count goes wrong.
            ASSERT_EQ(result.secondsLeft, expected);
            if (result.runOut) {
                break;
            }
            --expected;
        }
        EXPECT_EQ(expected, 0);
        EXPECT_EQ(now, 120000 + late);
    }
    // Armed straight for the run-out.
    Countdown countdown;
    countdown.CountFrom(0, 600);
    // No ticks are needed in between: one tick at 600000 takes off the whole interval, and the
    // next one is measured from there.
    EXPECT_EQ(countdown.UntilRunOut(250), 599750);
    EXPECT_TRUE(countdown.Tick(600000, kName, 10, text).runOut);
    EXPECT_EQ(countdown.UntilRunOut(600000), 600000);
}

// Values below 1 count as one minute. 35791394 minutes make 2147483640 seconds, the last product
// that fits; one minute more would overflow and is held at INT32_MAX.
TEST(CountdownTest, IntervalSeconds) {
    struct Case {
        int32_t minutes;
        int32_t seconds;
    };
    for (const Case& c : std::vector<Case>{{1, 60},
                                           {10, 600},
                                           {1440, 86400},
                                           {0, 60},
                                           {-5, 60},
                                           {INT32_MIN, 60},
                                           {35791394, 2147483640},
                                           {35791395, INT32_MAX},
                                           {INT32_MAX, INT32_MAX}}) {
        EXPECT_EQ(IntervalSeconds(c.minutes), c.seconds) << c.minutes;
    }
}

TEST(CountdownTest, TipShortening) {
    // "<name> - 9:59" is the name plus 7 bytes.
    const std::string name53(53, 'a');
    // The differing first letter shows which byte is cut off.
    const std::string name54 = "b" + name53;
    std::string tip60 = CountingTip(name53, 599, text);
    ASSERT_EQ(tip60.size(), 60u);
    EXPECT_EQ(tip60, name53 + " - 9:59");

    std::string tip61 = CountingTip(name54, 599, text);
    // A tip of up to 60 bytes stays whole. A longer one becomes "..." plus its last 60 bytes, so
    // the result has 63, and the time at the end survives.
    EXPECT_EQ(tip61, "..." + name53 + " - 9:59");
    EXPECT_EQ(tip61.size(), 63u);

    // The paused tip is shortened by the same rule and keeps its end.
    const std::string pausedFull = name54 + " - 9:59 (paused)";
    EXPECT_EQ(PausedTip(name54, 599, text), "..." + pausedFull.substr(pausedFull.size() - 60));

    // The changing texts and the labels are never shortened.
    EXPECT_EQ(CountingLabel(INT32_MAX - 1), "Time remaining: 35791394:06");
    // Of the 203 bytes the last 60 stay, 57 of them "x"; after the three dots "end" therefore
    // starts at 60.
    EXPECT_EQ(ShortenTip(std::string(200, 'x') + "end", text).substr(60), "end");
    EXPECT_EQ(ShortenTip("", text), "");
}

// Only the last byte decides: above "." (0x2E) a full stop is added, otherwise the text stays as
// it is. So "/" (0x2F) and digits get one, "-" (0x2D) and a blank do not. The byte 0xE9 has to
// compare as unsigned, since as a negative char it would sort before the full stop. An empty
// message stays empty.
TEST(ExceptionTextTest, AppendsAFullStopUnlessTheEndSortsAtOrBeforeIt) {
    struct Case {
        std::string message;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{
             {"x", "x."},
             {"x.", "x."},
             {"x!", "x!"},
             {"x?", "x?."},
             {"", ""},
             {"Cannot open file C:\\a b", "Cannot open file C:\\a b."},
             {"JPEG error #53", "JPEG error #53."},
             {"ends in a blank ", "ends in a blank "},
             {"ends in a comma,", "ends in a comma,"},
             {"ends in a dash-", "ends in a dash-"},
             {"ends in a slash/", "ends in a slash/."},
             {"ends in a digit 0", "ends in a digit 0."},
             {"high byte \xE9", "high byte \xE9."},
             {std::string("control\x01"), std::string("control\x01")},
         }) {
        EXPECT_EQ(ExceptionMessageText(c.message), c.text) << c.message;
    }
}

} // namespace
} // namespace wv
