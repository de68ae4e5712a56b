#include "countdown.h"
#include "exception_text.h"
#include "fake_text_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace wv {
namespace {

// No lead bytes: the code page is UTF-8 or a single-byte one.
FakeTextRules text;

// One tick of a sequence and what it must show. An empty tip or label is not checked.
struct Step {
    int32_t interval;
    std::string tip;
    std::string label;
    bool runOut;
    int32_t secondsLeftAfter;
};

struct Sequence {
    const char* name;
    int32_t secondsLeft;
    std::string image;
    std::vector<Step> steps;
};

const std::string kName = "sub\\lake.jpg";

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

TEST(CountdownTest, TickSequences) {
    for (const Sequence& sequence : Sequences()) {
        SCOPED_TRACE(sequence.name);
        Countdown countdown;
        countdown.SecondsLeft = sequence.secondsLeft;
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            SCOPED_TRACE("tick " + std::to_string(i + 1));
            const Step& step = sequence.steps[i];
            TickResult result = countdown.Tick(sequence.image, step.interval, text);
            if (!step.tip.empty()) {
                EXPECT_EQ(result.tip, step.tip);
            }
            if (!step.label.empty()) {
                EXPECT_EQ(result.label, step.label);
            }
            EXPECT_EQ(result.runOut, step.runOut);
            EXPECT_EQ(countdown.SecondsLeft, step.secondsLeftAfter);
        }
    }
}

TEST(CountdownTest, ChangesAreIntervalTimesSixtyTicksApart) {
    Countdown countdown;
    ASSERT_TRUE(countdown.Tick(kName, 10, text).runOut);
    for (int tick = 1; tick < 600; ++tick) {
        TickResult result = countdown.Tick(kName, 10, text);
        ASSERT_FALSE(result.runOut) << "tick " << tick;
    }
    TickResult last = countdown.Tick(kName, 10, text);
    EXPECT_TRUE(last.runOut);
    EXPECT_EQ(last.tip, kName + " - 0:00");
    EXPECT_EQ(countdown.SecondsLeft, 600);
}

TEST(CountdownTest, AGuardThatSaysNoKeepsCyclingTheFullInterval) {
    // The count-down does not remember a skipped change: every run-out resets it.
    Countdown countdown;
    int runOuts = 0;
    for (int tick = 0; tick < 3 * 60 + 1; ++tick) {
        runOuts += countdown.Tick(kName, 1, text).runOut ? 1 : 0;
    }
    EXPECT_EQ(runOuts, 4);
    EXPECT_EQ(countdown.SecondsLeft, 60);
}

TEST(CountdownTest, PauseShowsTheCountWhereItStandsAndResumeContinuesFromIt) {
    Countdown countdown;
    countdown.SecondsLeft = 125;
    EXPECT_EQ(PausedTip(kName, countdown.SecondsLeft, text), kName + " - 2:05 (paused)");
    EXPECT_EQ(PausedLabel(countdown.SecondsLeft), "Time remaining: 2:05 (paused)");
    EXPECT_EQ(PausedTip("", countdown.SecondsLeft, text), " - 2:05 (paused)");
    EXPECT_EQ(countdown.Tick(kName, 10, text).tip, kName + " - 2:04");
}

TEST(CountdownTest, ResetTimerWhilePausedShowsFromTheNextTick) {
    Countdown countdown;
    countdown.SecondsLeft = 125;
    countdown.Reset(10);
    EXPECT_EQ(countdown.SecondsLeft, 600);
    EXPECT_EQ(countdown.Tick(kName, 10, text).label, "Time remaining: 9:59");
    countdown.Reset(0);
    EXPECT_EQ(countdown.SecondsLeft, 60);
    countdown.Reset(INT32_MAX);
    EXPECT_EQ(countdown.SecondsLeft, INT32_MAX);
}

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
    const std::string name54 = "b" + name53;
    std::string tip60 = CountingTip(name53, 599, text);
    ASSERT_EQ(tip60.size(), 60u);
    EXPECT_EQ(tip60, name53 + " - 9:59");

    std::string tip61 = CountingTip(name54, 599, text);
    EXPECT_EQ(tip61, "..." + name53 + " - 9:59");
    EXPECT_EQ(tip61.size(), 63u);

    // The paused tip is shortened by the same rule and keeps its end.
    const std::string pausedFull = name54 + " - 9:59 (paused)";
    EXPECT_EQ(PausedTip(name54, 599, text), "..." + pausedFull.substr(pausedFull.size() - 60));

    // The changing texts and the labels are never shortened.
    EXPECT_EQ(CountingLabel(INT32_MAX - 1), "Time remaining: 35791394:06");
    EXPECT_EQ(ShortenTip(std::string(200, 'x') + "end", text).substr(60), "end");
    EXPECT_EQ(ShortenTip("", text), "");
}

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
