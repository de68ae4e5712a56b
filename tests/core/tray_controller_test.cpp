// The tray controller on fakes: the texts of each tick and when the tip is sent, the guards
// and their order, pause, Change Now, Reset Timer and the dialog's events.
#include "error.h"
#include "fake_fetcher.h"
#include "fake_settings_environment.h"
#include "fake_text_rules.h"
#include "fake_tray.h"
#include "file_name.h"
#include "jpeg_fixtures.h"
#include "memory_files.h"
#include "memory_registry.h"
#include "online_rules.h"
#include "side_record.h"
#include "tray_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

namespace wv {
namespace {

using Texts = std::vector<std::string>;

// The hover time and the tip's refresh in ticks a second apart.
constexpr int kHoverTicks = static_cast<int>(TrayController::kHoverTipMs / 1000);
constexpr int kRefreshTicks = static_cast<int>(TrayController::kTipRefreshMs / 1000);

class TrayControllerTest : public ::testing::Test {
protected:
    void SetUp() override { controller.Start(12345); }

    // A tick a second after the last.
    void Tick() {
        clock.now += 1000;
        controller.Tick();
    }
    // Counts down to seconds left (which must lie below the interval), the view's records
    // cleared afterwards.
    void TickTo(int32_t seconds) {
        while (controller.SecondsLeft() != seconds) {
            Tick();
        }
        view = FakeTrayView();
        guards.asked.clear();
    }
    // Settings as another program (or an earlier run) left them in the registry.
    void StoreInterval(int32_t minutes) {
        Settings stored = settings;
        stored.IntervalMinutes = minutes;
        SaveSettings(stored, registry);
    }

    FakeTrayView view;
    FakeGuards guards;
    FakePriority priority;
    FakeChanger changer;
    FakeClock clock;
    MemoryRegistry registry;
    FakeSettingsEnvironment environment;
    Settings settings;
    CRandom random;
    FakeTextRules text;
    MemoryFileSystem files;
    FakePictureShell shell;
    TrayController controller{
        {view, guards, priority, changer, clock, registry, environment, text, files, shell},
        settings,
        random};
};

// Leftovers of cut-off changes go once, at start, from beside the temporary bitmap the stored
// settings name: after the settings are loaded, before the first tick.
TEST_F(TrayControllerTest, StartRemovesLeftoversBesideTheStoredTemporaryBitmap) {
    EXPECT_EQ(changer.leftoverRemovals.size(), 1u);
    FakeChanger fresh;
    fresh.settings = &settings;
    Settings stored = settings;
    stored.TempBitmapPath = "D:\\Pictures\\wallpaper.bmp";
    SaveSettings(stored, registry);
    TrayController second{
        {view, guards, priority, fresh, clock, registry, environment, text, files, shell},
        settings,
        random};
    second.Start(1);
    EXPECT_EQ(fresh.leftoverRemovals, Texts{"D:\\Pictures\\wallpaper.bmp"});
    for (int i = 0; i < 3; ++i) {
        clock.now += 1000;
        second.Tick();
    }
    second.TogglePause();
    second.TogglePause();
    second.ResetTimer();
    second.DialogShown();
    second.DialogConfirmed();
    EXPECT_EQ(fresh.leftoverRemovals.size(), 1u) << "only at start";
    EXPECT_EQ(fresh.changes, 1);
}

TEST_F(TrayControllerTest, StartLoadsTheSettingsSeedsTheGeneratorAndTicks) {
    EXPECT_EQ(random.state, 12345u * 22695477u + 1u);
    EXPECT_EQ(view.pauseStates, std::vector<bool>{false});
    EXPECT_FALSE(controller.Paused());
    EXPECT_EQ(controller.SecondsLeft(), 1);
    EXPECT_EQ(settings.BackgroundPath, "C:\\Work");
    EXPECT_TRUE(view.tips.empty());
}

TEST_F(TrayControllerTest, FirstTickChangesAtIdlePriorityAndTheNextCountsFromTheFullInterval) {
    bool idleDuringChange = false;
    changer.onChange = [&] {
        idleDuringChange = priority.idle;
        changer.image = "sub\\lake.jpg";
    };
    Tick();
    EXPECT_EQ(view.tips, (Texts{" - 0:00", "Wallvane - (changing)"}));
    EXPECT_EQ(view.labels, (Texts{"Time remaining: 0:00", "Time remaining: (changing)"}));
    EXPECT_EQ(view.paints, 1);
    EXPECT_EQ(guards.asked, (Texts{"display", "remote", "busy"}));
    EXPECT_EQ(changer.changes, 1);
    EXPECT_TRUE(idleDuringChange);
    EXPECT_FALSE(priority.idle);
    EXPECT_EQ(controller.SecondsLeft(), 600);

    Tick();
    EXPECT_EQ(view.tips.back(), "sub\\lake.jpg - 9:59");
    EXPECT_EQ(view.labels.back(), "Time remaining: 9:59");
    EXPECT_EQ(changer.changes, 1);
    EXPECT_EQ(guards.asked.size(), 3u);
}

TEST_F(TrayControllerTest, TheIntervalIsReadAtEachTick) {
    settings.IntervalMinutes = 60;
    controller.ResetTimer();
    TickTo(2400);
    settings.IntervalMinutes = 5;
    Tick();
    EXPECT_EQ(view.labels.back(), "Time remaining: 39:59");
    EXPECT_EQ(controller.SecondsLeft(), 300);
    Tick();
    EXPECT_EQ(view.labels.back(), "Time remaining: 4:59");
}

TEST_F(TrayControllerTest, EachGuardThatSaysNoStopsTheQuestionsAndTheChange) {
    struct Case {
        const char* name;
        bool displayReady, remoteSession, userBusy;
        Texts asked;
    };
    const Case cases[] = {
        {"display not ready", false, false, false, {"display"}},
        {"remote session", true, true, false, {"display", "remote"}},
        {"user busy", true, false, true, {"display", "remote", "busy"}},
        {"all three", false, true, true, {"display"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickTo(1);
        // The pointer rests on the icon: every tick's tip is sent.
        controller.PointerOverIcon();
        view.tips.clear();
        guards.displayReady = c.displayReady;
        guards.remoteSession = c.remoteSession;
        guards.userBusy = c.userBusy;
        changer.image = "old.bmp";
        int changesBefore = changer.changes;
        Tick();
        EXPECT_EQ(guards.asked, c.asked);
        EXPECT_EQ(changer.changes, changesBefore);
        EXPECT_EQ(view.tips, Texts{"old.bmp - 0:00"});
        EXPECT_EQ(view.labels, Texts{"Time remaining: 0:00"});
        EXPECT_EQ(view.paints, 0);
        // The skipped change is not remembered: the count starts over.
        EXPECT_EQ(controller.SecondsLeft(), 600);
        Tick();
        EXPECT_EQ(view.tips.back(), "old.bmp - 9:59");
        EXPECT_EQ(view.tips.size(), 2u);
        EXPECT_EQ(guards.asked, c.asked);
    }
}

TEST_F(TrayControllerTest, AFailingChangeReachesTheCallerAtNormalPriority) {
    changer.onChange = [] { throw Error("Cannot open file C:\\pictures\\broken.jpg"); };
    EXPECT_THROW(Tick(), Error);
    EXPECT_FALSE(priority.idle);
    // The program goes on counting from the full interval.
    Tick();
    EXPECT_EQ(controller.SecondsLeft(), 599);
    EXPECT_EQ(view.labels.back(), "Time remaining: 9:59");
}

// Whoever watches the pictures shown (the lock screen's copies) hears of each change, timed or
// asked for, and of a picture shown again, once it has ended, idle priority still in force for
// a timed one; nothing while nothing shows, also after a failed first change.
TEST_F(TrayControllerTest, EachChangeEndsByTellingWhatShows) {
    std::vector<std::vector<std::string>> told;
    std::vector<bool> idleWhenTold;
    controller.PicturesShown = [&](const std::vector<std::string>& paths) {
        told.push_back(paths);
        idleWhenTold.push_back(priority.idle);
    };
    changer.onChange = [] { throw Error("Cannot open file C:\\pictures\\broken.jpg"); };
    EXPECT_THROW(Tick(), Error);
    EXPECT_TRUE(told.empty());

    const std::vector<std::string> pictures = {"C:\\a.jpg", "C:\\b.jpg"};
    size_t next = 0;
    changer.onChange = [&] { changer.shown.paths = {pictures[next++]}; };
    controller.ChangeNow();
    EXPECT_EQ(told, (std::vector<std::vector<std::string>>{{"C:\\a.jpg"}}));
    TickTo(1);
    Tick();
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(told.back(), std::vector<std::string>{"C:\\b.jpg"});
    EXPECT_EQ(idleWhenTold, (std::vector<bool>{false, true}));
    controller.PreviousPicture();
    EXPECT_EQ(told.size(), 3u);
    EXPECT_EQ(told.back(), std::vector<std::string>{"C:\\a.jpg"});
}

TEST_F(TrayControllerTest, PauseStopsTheCountAndResumeGoesOnWhereItStood) {
    changer.image = "sea.jpg";
    TickTo(125);
    controller.TogglePause();
    EXPECT_TRUE(controller.Paused());
    EXPECT_EQ(view.pauseStates, std::vector<bool>{true});
    EXPECT_EQ(view.tips, Texts{"sea.jpg - 2:05 (paused)"});
    EXPECT_EQ(view.labels, Texts{"Time remaining: 2:05 (paused)"});

    // A tick that still arrives changes nothing.
    Tick();
    EXPECT_EQ(controller.SecondsLeft(), 125);
    EXPECT_EQ(view.tips.size(), 1u);

    controller.TogglePause();
    EXPECT_FALSE(controller.Paused());
    EXPECT_EQ(view.pauseStates, (std::vector<bool>{true, false}));
    // The paused texts stay until the next tick replaces them.
    EXPECT_EQ(view.tips.size(), 1u);
    EXPECT_EQ(view.labels.size(), 1u);
    Tick();
    EXPECT_EQ(view.tips.back(), "sea.jpg - 2:04");
    EXPECT_TRUE(guards.asked.empty());
}

TEST_F(TrayControllerTest, ChangeNowAsksNoGuardAndLeavesTheTextsAndTheCount) {
    guards.displayReady = false;
    TickTo(300);
    changer.onChange = [&] { changer.image = "new.jpg"; };
    controller.ChangeNow();
    // The one change is this one: the timed change at the first tick was refused.
    EXPECT_EQ(changer.changes, 1);
    EXPECT_TRUE(guards.asked.empty());
    EXPECT_FALSE(priority.idle);
    EXPECT_TRUE(view.tips.empty());
    EXPECT_TRUE(view.labels.empty());
    EXPECT_EQ(controller.SecondsLeft(), 300);
    Tick();
    EXPECT_EQ(view.tips.back(), "new.jpg - 4:59");
}

TEST_F(TrayControllerTest, ChangeNowWhilePausedKeepsThePausedTipWithTheOldName) {
    changer.image = "old.jpg";
    TickTo(125);
    controller.TogglePause();
    changer.onChange = [&] { changer.image = "new.jpg"; };
    controller.ChangeNow();
    EXPECT_EQ(view.tips, Texts{"old.jpg - 2:05 (paused)"});
    EXPECT_EQ(view.labels, Texts{"Time remaining: 2:05 (paused)"});
    EXPECT_TRUE(controller.Paused());
    controller.TogglePause();
    Tick();
    EXPECT_EQ(view.tips.back(), "new.jpg - 2:04");
}

TEST_F(TrayControllerTest, ResetTimerWhilePausedCountsTheFullIntervalFromTheNextTick) {
    changer.image = "sea.jpg";
    TickTo(125);
    controller.TogglePause();
    settings.IntervalMinutes = 5;
    controller.ResetTimer();
    EXPECT_EQ(controller.SecondsLeft(), 300);
    EXPECT_EQ(view.tips.size(), 1u);
    EXPECT_EQ(view.labels.back(), "Time remaining: 2:05 (paused)");
    controller.TogglePause();
    Tick();
    EXPECT_EQ(view.tips.back(), "sea.jpg - 4:59");
}

TEST_F(TrayControllerTest, CommandsWhileTheDialogIsOpenUseTheSettingsLoadedAtItsShowing) {
    TickTo(100);
    StoreInterval(3);
    controller.DialogShown();
    EXPECT_EQ(settings.IntervalMinutes, 3);
    // Ticks go on while the dialog is open, the count lowered to the reloaded interval.
    Tick();
    EXPECT_EQ(view.labels.back(), "Time remaining: 1:39");
    controller.ResetTimer();
    EXPECT_EQ(controller.SecondsLeft(), 180);
    controller.ChangeNow();
    EXPECT_EQ(changer.changes, 2);
    controller.TogglePause();
    EXPECT_EQ(view.labels.back(), "Time remaining: 3:00 (paused)");

    // OK: what the dialog wrote into the settings is saved, and counts from then on.
    settings.IntervalMinutes = 7;
    controller.DialogConfirmed();
    Settings saved;
    LoadSettings(saved, registry, environment);
    EXPECT_EQ(saved.IntervalMinutes, 7);
    controller.TogglePause();
    controller.ResetTimer();
    EXPECT_EQ(controller.SecondsLeft(), 420);
}

TEST_F(TrayControllerTest, WithoutAStateChangeOrThePointerTheTipIsSentOnceAMinute) {
    changer.image = "sea.jpg";
    // A tip went out at 9:59, the first count after the change, and each minute since, the
    // last at 7:59.
    TickTo(479);
    std::vector<int> sentAt;
    for (int tick = 1; tick <= 150; ++tick) {
        Tick();
        if (!view.tips.empty()) {
            sentAt.push_back(tick);
            EXPECT_EQ(view.tips.back(), CountingTip("sea.jpg", controller.SecondsLeft(), text));
            view.tips.clear();
        }
    }
    EXPECT_EQ(sentAt, (std::vector<int>{60, 120}));
    // The label is shown at every tick.
    EXPECT_EQ(view.labels.size(), 150u);
}

TEST_F(TrayControllerTest, ThePointerOnTheIconSendsTheTipAtOnceAndEachTickForAWhile) {
    changer.image = "sea.jpg";
    TickTo(500);
    Tick();
    // The shell holds the tip for 500; the pointer arrives after the tick for 499.
    controller.PointerOverIcon();
    EXPECT_EQ(view.tips, Texts{"sea.jpg - 8:19"});
    // More moves in the same second send nothing more.
    controller.PointerOverIcon();
    EXPECT_EQ(view.tips.size(), 1u);
    for (int tick = 1; tick <= kHoverTicks; ++tick) {
        Tick();
        ASSERT_EQ(view.tips.size(), 1u + static_cast<size_t>(tick));
        EXPECT_EQ(view.tips.back(), CountingTip("sea.jpg", controller.SecondsLeft(), text));
        // A move halfway renews the while.
        if (tick == 10) {
            controller.PointerOverIcon();
        }
    }
    EXPECT_EQ(view.tips.size(), 1u + kHoverTicks);
    // Ten ticks of the renewed while are left, then the minute's rhythm again.
    for (int tick = 1; tick <= 10; ++tick) {
        Tick();
    }
    EXPECT_EQ(view.tips.size(), 11u + kHoverTicks);
    for (int tick = 1; tick < kRefreshTicks; ++tick) {
        Tick();
    }
    EXPECT_EQ(view.tips.size(), 11u + kHoverTicks);
    Tick();
    EXPECT_EQ(view.tips.size(), 12u + kHoverTicks);
}

TEST_F(TrayControllerTest, EachStateChangeSendsTheTipAtOnceOrAtTheNextTick) {
    struct Case {
        const char* name;
        std::function<void()> act;
        // Sent by the command itself, then by the next tick.
        Texts atOnce;
        Texts nextTick;
    };
    const Case cases[] = {
        {"pause", [this] { controller.TogglePause(); }, Texts{"sea.jpg - 5:10 (paused)"}, Texts{}},
        {"resume",
         [this] {
             controller.TogglePause();
             controller.TogglePause();
         },
         Texts{"sea.jpg - 5:10 (paused)"}, Texts{"sea.jpg - 5:09"}},
        {"reset timer", [this] { controller.ResetTimer(); }, Texts{}, Texts{"sea.jpg - 9:59"}},
        {"new picture",
         [this] {
             changer.onChange = [this] { changer.image = "lake.jpg"; };
             controller.ChangeNow();
         },
         Texts{}, Texts{"lake.jpg - 5:09"}},
        {"shorter interval",
         [this] {
             settings.IntervalMinutes = 2;
             Tick();
         },
         Texts{}, Texts{"sea.jpg - 1:59"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.IntervalMinutes = 10;
        changer.image = "sea.jpg";
        changer.onChange = nullptr;
        controller.ResetTimer();
        TickTo(310);
        c.act();
        EXPECT_EQ(view.tips, c.atOnce);
        view.tips.clear();
        Tick();
        EXPECT_EQ(view.tips, c.nextTick);
        // Then quiet again.
        view.tips.clear();
        Tick();
        EXPECT_TRUE(view.tips.empty());
        if (controller.Paused()) {
            controller.TogglePause();
        }
    }
}

TEST_F(TrayControllerTest, TheTimedChangeComesAtTheSameTickWithOrWithoutThePointer) {
    for (bool hovering : {false, true}) {
        SCOPED_TRACE(hovering ? "pointer on the icon" : "nobody looking");
        changer.image = "sea.jpg";
        TickTo(599);
        int changesBefore = changer.changes;
        int ticks = 0;
        while (changer.changes == changesBefore) {
            if (hovering) {
                controller.PointerOverIcon();
            }
            Tick();
            ++ticks;
        }
        EXPECT_EQ(ticks, 599);
        // The changing texts are sent with the change, and the new count at the next tick.
        EXPECT_EQ(view.tips.back(), kChangingTip);
        EXPECT_EQ(view.labels.back(), kChangingLabel);
        Tick();
        EXPECT_EQ(view.tips.back(), "sea.jpg - 9:59");
    }
}

// Which tick the controller arms the view for, from the state after a timed change at 1 s and
// the tick at 2 s that showed 9:59 (the tip sent then).
TEST_F(TrayControllerTest, TheNextWakeUpFollowsFromTheState) {
    struct Case {
        const char* name;
        std::function<void()> act;
        int64_t wake;
    };
    const Case cases[] = {
        {"nobody looking: the tip's refresh a minute after it was sent", [] {}, 60000},
        {"the run-out before the next refresh",
         [this] {
             settings.IntervalMinutes = 1;
             controller.ResetTimer();
             Tick();
         },
         59000},
        {"a state change not yet shown: the next second", [this] { controller.ResetTimer(); },
         1000},
        {"the pointer moved onto the icon 0.4 s into a second",
         [this] {
             clock.now += 400;
             controller.PointerOverIcon();
         },
         600},
        {"the pointer's hover time has passed",
         [this] {
             controller.PointerOverIcon();
             for (int tick = 0; tick < kHoverTicks; ++tick) {
                 Tick();
             }
         },
         60000},
        {"the dialog shows its label",
         [this] {
             clock.now += 250;
             controller.DialogShown();
         },
         750},
        {"the dialog hidden again",
         [this] {
             clock.now += 250;
             controller.DialogShown();
             controller.DialogHidden();
         },
         59750},
        {"a shorter interval saved in the dialog: the next second lowers the count",
         [this] {
             controller.DialogShown();
             settings.IntervalMinutes = 2;
             controller.DialogConfirmed();
             controller.DialogHidden();
         },
         1000},
        {"Change Now: the next second names the new picture", [this] { controller.ChangeNow(); },
         1000},
        {"paused", [this] { controller.TogglePause(); }, kNoWake},
        {"paused while the dialog shows",
         [this] {
             controller.DialogShown();
             controller.TogglePause();
         },
         kNoWake},
        {"resumed: the paused texts go at the count's next second",
         [this] {
             clock.now += 300;
             controller.TogglePause();
             clock.now += 5000;
             controller.TogglePause();
         },
         700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.now = 0;
        StoreInterval(10);
        controller.Start(12345);
        Tick();
        Tick();
        ASSERT_EQ(view.labels.back(), "Time remaining: 9:59");
        c.act();
        EXPECT_EQ(view.wake, c.wake);
        EXPECT_EQ(controller.NextWake(), c.wake);
    }
}

TEST_F(TrayControllerTest, ABatteryPausesOnlyTheTimedChangeWhenTheSettingSaysSo) {
    struct Case {
        const char* name;
        bool pauseOnBattery, onBattery;
        Texts asked;
        int changes;
    };
    const Case cases[] = {
        {"setting off, on battery", false, true, {"display", "remote", "busy"}, 1},
        {"setting on, on the mains", true, false, {"battery", "display", "remote", "busy"}, 1},
        {"setting on, on battery", true, true, {"battery"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.PauseOnBattery = c.pauseOnBattery;
        guards.onBattery = c.onBattery;
        TickTo(1);
        const int changesBefore = changer.changes;
        // Counting asks nothing: only the run-out does.
        clock.now += 500;
        controller.Tick();
        EXPECT_TRUE(guards.asked.empty());
        clock.now += 500;
        controller.Tick();
        EXPECT_EQ(guards.asked, c.asked);
        EXPECT_EQ(changer.changes - changesBefore, c.changes);
        // Change Now asks no guard.
        controller.ChangeNow();
        EXPECT_EQ(changer.changes - changesBefore, c.changes + 1);
        EXPECT_EQ(guards.asked, c.asked);
    }
}

// The platform's timer drives the controller as the main window's does: each tick comes when
// the last call asked for it. Events: 'r' the user comes back, 'p' Pause toggled, 'b' a guard
// (busy) starts or stops saying no. The start's own first change, a second in, counts as the
// change of a sign-in.
TEST_F(TrayControllerTest, AChangeOnReturnComesOncePerBurstWhenTheGuardsAllowIt) {
    struct Event {
        int64_t at;
        char what;
    };
    struct Case {
        const char* name;
        bool changeOnReturn;
        std::vector<Event> events;
        std::vector<int64_t> changesAt;
    };
    const Case cases[] = {
        {"setting off", false, {{20000, 'r'}}, {1000}},
        {"an unlock, settled", true, {{20000, 'r'}}, {1000, 22000}},
        {"an unlock and a resume together", true, {{20000, 'r'}, {20300, 'r'}}, {1000, 22300}},
        {"right after the start: the sign-in's change", true, {{3000, 'r'}}, {1000}},
        {"two returns apart", true, {{15000, 'r'}, {40000, 'r'}}, {1000, 17000, 42000}},
        {"a second return within the quiet time",
         true,
         {{15000, 'r'}, {20000, 'r'}},
         {1000, 17000}},
        {"a guard says no when it is due",
         true,
         {{14000, 'b'}, {15000, 'r'}, {18000, 'b'}, {30000, 'r'}},
         {1000, 32000}},
        {"paused when it comes", true, {{10000, 'p'}, {15000, 'r'}}, {1000}},
        {"paused while it settles", true, {{15000, 'r'}, {16000, 'p'}, {17000, 'p'}}, {1000}},
    };
    constexpr int64_t kEnd = 60000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings stored = settings;
        stored.ChangeOnReturn = c.changeOnReturn;
        SaveSettings(stored, registry);
        guards.userBusy = false;
        const int64_t start = clock.now;
        controller.Start(12345);
        std::vector<int64_t> changesAt;
        changer.onChange = [&] { changesAt.push_back(clock.now - start); };
        size_t next = 0;
        while (clock.now - start < kEnd) {
            const int64_t tickAt = view.wake == kNoWake ? INT64_MAX : clock.now + view.wake;
            if (next < c.events.size() && start + c.events[next].at <= tickAt) {
                clock.now = start + c.events[next].at;
                switch (c.events[next++].what) {
                case 'r':
                    controller.UserReturned();
                    break;
                case 'p':
                    controller.TogglePause();
                    break;
                default:
                    guards.userBusy = !guards.userBusy;
                    break;
                }
                continue;
            }
            if (tickAt == INT64_MAX) {
                break; // paused: nothing is due
            }
            clock.now = tickAt;
            const size_t before = changesAt.size();
            controller.Tick();
            if (changesAt.size() > before) {
                EXPECT_EQ(controller.SecondsLeft(), 600) << "the count starts over";
            }
        }
        EXPECT_EQ(changesAt, c.changesAt);
        changer.onChange = nullptr;
        if (controller.Paused()) {
            controller.TogglePause();
        }
    }
}

// Day from 07:00 to 19:00 local time; the run starts at 18:58:30 and lasts ten minutes, the
// controller woken only when it asks (or by the events). A switch with a marked folder changes
// at once to a new pick of the night's folders, and the count starts over.
TEST_F(TrayControllerTest, ASwitchBetweenDayAndNightChangesAtOnce) {
    struct Event {
        int64_t at;
        char what; // 'b' a guard changes its answer, 'p' pause, 'd' app mode dark, 'l' light
    };
    struct Case {
        const char* name;
        DayRule rule;
        bool marked;
        std::vector<Event> events;
        std::vector<int64_t> changesAt;
        std::vector<DayPart> partsTold;
    };
    // The switch at 19:00 comes 90 s after the start.
    const Case cases[] = {
        {"no folder marked: nothing changes at the switch",
         DayRule::FixedTimes,
         false,
         {},
         {1000},
         {DayPart::Day}},
        {"marked: the switch changes at once",
         DayRule::FixedTimes,
         true,
         {},
         {1000, 90000},
         {DayPart::Day, DayPart::Night}},
        {"a guard says no at the switch",
         DayRule::FixedTimes,
         true,
         {{60000, 'b'}, {120000, 'b'}},
         {1000},
         {DayPart::Day, DayPart::Night}},
        {"paused over the switch",
         DayRule::FixedTimes,
         true,
         {{60000, 'p'}, {120000, 'p'}},
         {1000},
         {DayPart::Day, DayPart::Night}},
        {"the app mode turns dark, then light",
         DayRule::AppMode,
         true,
         {{200000, 'd'}, {300000, 'd'}, {400000, 'l'}},
         {1000, 200000, 400000},
         {DayPart::Day, DayPart::Night, DayPart::Day}},
    };
    constexpr int64_t kEnd = 600000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings stored = settings;
        stored.BackgroundPath = "C:\Day";
        stored.MoreFolders = {"C:\Night"};
        stored.BackgroundPathTime = c.marked ? FolderTime::Day : FolderTime::Always;
        stored.MoreFoldersTimes = {c.marked ? "Night" : "Always"};
        stored.DayNightRule = c.rule;
        SaveSettings(stored, registry);
        guards.userBusy = false;
        controller.AppModeChanged(true);
        const int64_t start = clock.now;
        // 18:58:30 on 2027-01-03 at UTC + 1 h.
        clock.utcOffsetMinutes = 60;
        clock.calendarAtZero = (int64_t{20821} * 1440 + 17 * 60 + 58) * 60000 + 30000 - start;
        changer.partsTold.clear();
        controller.Start(12345);
        std::vector<int64_t> changesAt;
        std::vector<DayPart> partsAtChange;
        changer.onChange = [&] {
            changesAt.push_back(clock.now - start);
            partsAtChange.push_back(changer.part);
        };
        size_t next = 0;
        // When the controller asked last to be woken, as of its asking.
        const auto due = [&] { return view.wake == kNoWake ? INT64_MAX : clock.now + view.wake; };
        int64_t tickAt = due();
        while (clock.now - start < kEnd) {
            if (next < c.events.size() && start + c.events[next].at <= tickAt) {
                clock.now = start + c.events[next].at;
                switch (c.events[next++].what) {
                case 'p':
                    controller.TogglePause();
                    tickAt = due();
                    break;
                case 'd':
                case 'l':
                    controller.AppModeChanged(c.events[next - 1].what == 'l');
                    tickAt = due();
                    break;
                default:
                    guards.userBusy = !guards.userBusy;
                    break;
                }
                continue;
            }
            ASSERT_NE(tickAt, INT64_MAX);
            if (tickAt - start >= kEnd) {
                break;
            }
            clock.now = tickAt;
            const size_t before = changesAt.size();
            controller.Tick();
            tickAt = due();
            if (changesAt.size() > before) {
                EXPECT_EQ(controller.SecondsLeft(), 600) << "the count starts over";
            }
        }
        EXPECT_EQ(changesAt, c.changesAt);
        EXPECT_EQ(changer.partsTold, c.partsTold);
        // Each change after the first picks from the part it switched to.
        for (size_t i = 1; i < partsAtChange.size() && i < c.partsTold.size(); ++i) {
            EXPECT_EQ(partsAtChange[i], c.partsTold[i]);
        }
        changer.onChange = nullptr;
        if (controller.Paused()) {
            controller.TogglePause();
        }
        changer.part = DayPart::Day;
    }
}

// The rule costs no wake-ups of its own but those of its switches: over 23 quiet hours with the
// sunrise, the sunset, and the fixed times all inside it, the controller wakes as often with a
// marked folder as without, but for each switch its own wake and the one a second later that
// names the new picture.
TEST_F(TrayControllerTest, TheDayAndNightRuleWakesOnlyForTheSwitch) {
    struct Run {
        int wakes, changes;
    };
    const auto overADay = [&](bool marked, DayRule rule) {
        Settings stored = settings;
        stored.IntervalMinutes = 1440;
        stored.BackgroundPathTime = marked ? FolderTime::Night : FolderTime::Always;
        stored.DayNightRule = rule;
        // Oslo.
        stored.Latitude = 59913900;
        stored.Longitude = 10752200;
        SaveSettings(stored, registry);
        const int64_t start = clock.now;
        // 2027-01-03 00:00 UTC.
        clock.calendarAtZero = int64_t{20821} * 86400000 - start;
        clock.utcOffsetMinutes = 0;
        controller.Start(1);
        const int changesBefore = changer.changes;
        Run run = {0, 0};
        while (clock.now - start < 23 * 3600000) {
            EXPECT_NE(view.wake, kNoWake);
            clock.now += view.wake;
            controller.Tick();
            ++run.wakes;
        }
        run.changes = changer.changes - changesBefore;
        return run;
    };
    const Run without = overADay(false, DayRule::FixedTimes);
    EXPECT_EQ(without.changes, 1);
    for (const DayRule rule : {DayRule::FixedTimes, DayRule::Sun, DayRule::AppMode}) {
        SCOPED_TRACE(static_cast<int>(rule));
        const int switches = rule == DayRule::AppMode ? 0 : 2;
        const Run with = overADay(true, rule);
        EXPECT_EQ(with.changes, 1 + switches);
        EXPECT_LE(with.wakes, without.wakes + 2 * switches);
    }
}

TEST_F(TrayControllerTest, TheCountRunsOnTheClock) {
    changer.image = "sea.jpg";
    // The first change takes 20 s: the interval runs from its end.
    changer.onChange = [this] { clock.now += 20000; };
    Tick();
    EXPECT_EQ(clock.now, 21000);
    EXPECT_EQ(controller.SecondsLeft(), 600);
    EXPECT_EQ(view.wake, 1000);
    Tick();
    EXPECT_EQ(view.labels.back(), "Time remaining: 9:59");
    // A tick that comes 3 s late shows the count as of then.
    clock.now += 4000;
    controller.Tick();
    EXPECT_EQ(view.labels.back(), "Time remaining: 9:55");
    // An hour of sleep: the clock stood still, the wake-up reads the 0.4 s passed awake; the
    // count goes on from where it stood and no change is made up.
    clock.now += 400;
    controller.Tick();
    EXPECT_EQ(view.labels.back(), "Time remaining: 9:55");
    // A clock that steps back neither lengthens the count nor ends it early.
    clock.now -= 30000;
    controller.Tick();
    EXPECT_EQ(view.labels.back(), "Time remaining: 9:55");
    EXPECT_EQ(changer.changes, 1);
    // Woken when the controller asks, the change comes 600 s of clock after the first ended.
    int64_t counted = 1000 + 4000 + 400;
    while (changer.changes == 1) {
        ASSERT_NE(view.wake, kNoWake);
        clock.now += view.wake;
        counted += view.wake;
        controller.Tick();
    }
    EXPECT_EQ(counted, 600000);
    // A failing change restarts the count from its end too.
    changer.onChange = [this] {
        clock.now += 5000;
        throw Error("Cannot open file C:\\pictures\\broken.jpg");
    };
    controller.ResetTimer();
    clock.now += 600000;
    EXPECT_THROW(controller.Tick(), Error);
    EXPECT_EQ(controller.SecondsLeft(), 600);
    EXPECT_EQ(view.wake, 1000);
}

// The pictures the controller has shown: each change shows the next of p1.jpg, p2.jpg, ... in
// C:\Work, and the remembered files live in the local application data folder in memory.
class PictureHistoryTest : public TrayControllerTest {
protected:
    PictureHistoryTest() {
        files.AddFolder(kDataFolder);
        changer.onChange = [this] { ShowNew(changer); };
    }

    static constexpr const char* kDataFolder = "C:\\Users\\tester\\AppData\\Local\\Wallvane";

    static std::string Picture(int number) {
        return "C:\\Work\\p" + std::to_string(number) + ".jpg";
    }
    // The next change shows path.
    void NextShows(const std::string& path) {
        changer.onChange = [this, path] {
            changer.shown.paths = {path};
            changer.image = path;
        };
    }
    void ShowNew(FakeChanger& target) {
        const std::string path = Picture(++picked);
        target.shown.paths = {path};
        target.image = path;
    }
    // The picture showing, "" for none.
    std::string Showing() {
        const Texts paths = controller.ShowingPictures();
        return paths.empty() ? std::string() : paths.front();
    }
    // Runs steps: 'c' Change Now, 't' a timed change, 'p' Previous Picture.
    void Run(TrayController& target, const std::string& steps) {
        for (const char step : steps) {
            if (step == 'c') {
                target.ChangeNow();
            } else if (step == 'p') {
                target.PreviousPicture();
            } else {
                clock.now += 3600000;
                target.Tick();
            }
        }
    }
    std::string Remembered(const std::string& name) {
        const auto bytes = files.Content(std::string(kDataFolder) + "\\" + name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    // Another controller over this one's platform and files, with changer.
    TrayController Over(FakeChanger& other) {
        return {{view, guards, priority, other, clock, registry, environment, text, files, shell},
                settings,
                random};
    }

    int picked = 0;
};

// Forward through the history before any new pick, back past gone and excluded pictures, and
// what the menu greys on the way.
TEST_F(PictureHistoryTest, GoingBackAndForward) {
    struct Case {
        const char* name;
        const char* before; // steps before the pictures below go
        std::vector<int> gone, excluded;
        const char* after;
        int showing;      // the number of the picture showing at the end
        int changes;      // new picks in all
        Texts shownAgain; // entries shown again, in order
        bool previousAvailable;
    };
    const Case cases[] = {
        {"nothing shown yet", "", {}, {}, "p", 0, 0, {}, false},
        {"one picture: nothing earlier", "c", {}, {}, "p", 1, 1, {}, false},
        {"back once", "ccc", {}, {}, "p", 2, 3, {Picture(2)}, true},
        {"back to the oldest", "ccc", {}, {}, "pp", 1, 3, {Picture(2), Picture(1)}, false},
        {"back and forward through the history first",
         "ccc",
         {},
         {},
         "ppcc",
         3,
         3,
         {Picture(2), Picture(1), Picture(2), Picture(3)},
         true},
        {"past the newest entry a new pick",
         "cc",
         {},
         {},
         "pcc",
         3,
         3,
         {Picture(1), Picture(2)},
         true},
        {"a timed change goes forward as Change Now",
         "ccc",
         {},
         {},
         "ppt",
         2,
         3,
         {Picture(2), Picture(1), Picture(2)},
         true},
        {"a gone picture is skipped going back", "ccc", {2}, {}, "p", 1, 3, {Picture(1)}, false},
        {"a gone picture is skipped going forward",
         "ccc",
         {},
         {},
         "pp",
         1,
         3,
         {Picture(2), Picture(1)},
         false},
        {"an excluded picture is skipped", "ccc", {}, {2}, "p", 1, 3, {Picture(1)}, false},
        {"every earlier picture gone: nothing happens", "ccc", {1, 2}, {}, "p", 3, 3, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeChanger fresh;
        fresh.onChange = [&] { ShowNew(fresh); };
        files.Remove(std::string(kDataFolder) + "\\" + History::kFileName);
        picked = 0;
        TrayController target{
            {view, guards, priority, fresh, clock, registry, environment, text, files, shell},
            settings,
            random};
        target.Start(1);
        Run(target, c.before);
        for (const int number : c.gone) {
            fresh.gone.insert(Picture(number));
        }
        for (const int number : c.excluded) {
            fresh.excluded.Add(Picture(number));
        }
        Run(target, c.after);
        const Texts showing = target.ShowingPictures();
        EXPECT_EQ(showing, c.showing == 0 ? Texts{} : Texts{Picture(c.showing)});
        EXPECT_EQ(fresh.changes, c.changes);
        Texts again;
        for (const HistoryEntry& entry : fresh.shownAgain) {
            again.push_back(entry.paths.front());
        }
        EXPECT_EQ(again, c.shownAgain);
        EXPECT_EQ(target.Available(TrayCommand::PreviousPicture), c.previousAvailable);
    }
}

TEST_F(PictureHistoryTest, GoneNewerEntriesGiveWayToANewPick) {
    Run(controller, "ccc");
    Run(controller, "pp");
    changer.gone = {Picture(2), Picture(3)};
    controller.ChangeNow();
    EXPECT_EQ(Showing(), Picture(4));
    EXPECT_EQ(changer.changes, 4);
    // The new picture is the newest entry: the one before it is the one shown before.
    changer.gone.clear();
    controller.PreviousPicture();
    EXPECT_EQ(Showing(), Picture(3));
}

TEST_F(PictureHistoryTest, GoingBackLeavesTheCountDownAndNamesThePictureFromTheNextTick) {
    Tick();
    controller.ChangeNow();
    TickTo(300);
    controller.PreviousPicture();
    EXPECT_EQ(controller.SecondsLeft(), 300);
    EXPECT_EQ(changer.image, Picture(1));
    EXPECT_TRUE(view.tips.empty());
    Tick();
    EXPECT_EQ(view.tips.back(), Picture(1) + " - 4:59");
    // While paused too, and the pause stays.
    controller.TogglePause();
    controller.ChangeNow();
    EXPECT_EQ(Showing(), Picture(2));
    EXPECT_TRUE(controller.Paused());
    EXPECT_EQ(controller.SecondsLeft(), 299);
}

TEST_F(PictureHistoryTest, TheHistoryAndWhereItStandsSurviveARestart) {
    Run(controller, "cccc");
    Run(controller, "pp");
    EXPECT_EQ(
        Remembered(History::kFileName),
        "Wallvane history 1\nshowing 1\npicture\tC:\\Work\\p1.jpg\npicture\tC:\\Work\\p2.jpg\n"
        "picture\tC:\\Work\\p3.jpg\npicture\tC:\\Work\\p4.jpg\n");
    FakeChanger fresh;
    fresh.onChange = [&] { ShowNew(fresh); };
    TrayController restarted = Over(fresh);
    restarted.Start(2);
    EXPECT_EQ(restarted.ShowingPictures(), Texts{Picture(2)});
    Run(restarted, "pccc");
    Texts again;
    for (const HistoryEntry& entry : fresh.shownAgain) {
        again.push_back(entry.paths.front());
    }
    EXPECT_EQ(again, (Texts{Picture(1), Picture(2), Picture(3), Picture(4)}));
    EXPECT_EQ(restarted.ShowingPictures(), Texts{Picture(4)});
    EXPECT_EQ(fresh.changes, 0);
    Run(restarted, "c");
    EXPECT_EQ(restarted.ShowingPictures(), Texts{Picture(5)});
    EXPECT_EQ(fresh.changes, 1);
}

// A damaged or missing file is an empty history, without a message; a file that cannot be
// written leaves the program going.
TEST_F(PictureHistoryTest, ADamagedFileIsAnEmptyHistory) {
    const std::string path = std::string(kDataFolder) + "\\" + History::kFileName;
    const char* const damaged[] = {
        "",
        "Wallvane history 2\nshowing 0\npicture\tC:\\a.jpg\n",
        "Wallvane history 1\nshowing 0\npicture\tC:\\a.jpg", // cut off
        "Wallvane history 1\nshowing 0\npicture\n",
        "Wallvane history 1\nshowing 0\ncomposed\t0 0 10\tC:\\a.jpg\n",
        "Wallvane history 1\nshowing 0\ncomposed\t0 0 10 10\n",
        "Wallvane history 1\nshowing 0\nphoto\tC:\\a.jpg\n",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        files.AddFile(path, std::vector<uint8_t>(text, text + std::string(text).size()));
        controller.Start(1);
        EXPECT_TRUE(controller.ShowingPictures().empty());
        EXPECT_FALSE(controller.Available(TrayCommand::PreviousPicture));
    }
    files.Remove(path);
    controller.Start(1);
    EXPECT_TRUE(controller.ShowingPictures().empty());
    files.SetCreateFails(true);
    EXPECT_NO_THROW(Run(controller, "cc"));
    EXPECT_EQ(Showing(), Picture(2));
    files.SetCreateFails(false);
    // Without the folder the history lives as long as the program.
    environment.localAppDataFolder.clear();
    controller.Start(1);
    picked = 0;
    EXPECT_NO_THROW(Run(controller, "ccp"));
    EXPECT_EQ(Showing(), Picture(1));
}

// A remembered file that could not be written (held for a moment by a backup or a scanner, a
// full disk) is written again by the next change: an exclusion made then is not lost at the
// next start, although nothing excluded changes in between.
TEST_F(PictureHistoryTest, AFileThatCouldNotBeWrittenIsWrittenAgainLater) {
    const std::string excludedPath = std::string(kDataFolder) + "\\" + kExclusionsFileName;
    const std::string header = std::string(kExclusionsHeader) + "\n";
    const struct {
        const char* name;
        std::function<void(bool)> fault; // on, then off
    } cases[] = {
        {"no file can be made", [&](bool on) { files.SetCreateFails(on); }},
        {"the file is held by another program",
         [&](bool on) { files.SetLocked(excludedPath, on); }},
        // The history's file is written first, then the exclusions'.
        {"a write fails once",
         [&](bool on) { files.SetFailingWrite(on ? std::optional<uint64_t>(2) : std::nullopt); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files.RemoveTree(kDataFolder);
        files.AddFolder(kDataFolder);
        files.AddFile(excludedPath, std::vector<uint8_t>(header.begin(), header.end()));
        controller.Start(1);
        changer.excluded.Clear();
        controller.ChangeNow();
        const std::string excluded = Showing();
        c.fault(true);
        controller.NeverShow(0);
        c.fault(false);
        EXPECT_EQ(Remembered(kExclusionsFileName), header) << "not written";
        EXPECT_EQ(controller.ExcludedCount(), 1u);

        controller.ChangeNow();
        EXPECT_EQ(Remembered(kExclusionsFileName), header + excluded + "\n");
        FakeChanger fresh;
        TrayController restarted = Over(fresh);
        restarted.Start(2);
        EXPECT_EQ(restarted.ExcludedCount(), 1u);
    }
}

// One damaged line of a full history (a composition's display with an empty path, as an older
// version wrote for a display it had no picture for, a first line that names no entry) costs
// that line alone: the other remembered changes are there after a start.
TEST_F(PictureHistoryTest, ADamagedLineCostsOnlyItselfAtTheNextStart) {
    const std::string path = std::string(kDataFolder) + "\\" + History::kFileName;
    const struct {
        const char* name;
        std::string first, damaged; // the first line, the 50th entry's
        size_t kept;
    } cases[] = {
        {"a display without a path", "showing 99", "composed\t0 0 10 10\tC:\\a.jpg\t10 0 10 10\t",
         99},
        {"a first line out of range", "showing 100", "picture\tC:\\Work\\p50.jpg", 100},
        {"a first line that is no number", "showing x", "picture\tC:\\Work\\p50.jpg", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = std::string(History::kHeader) + "\n" + c.first + "\n";
        for (int i = 1; i <= 100; ++i)
            text += (i == 50 ? c.damaged : "picture\t" + Picture(i)) + "\n";
        files.AddFile(path, std::vector<uint8_t>(text.begin(), text.end()));
        controller.Start(1);
        EXPECT_EQ(controller.ShowingPictures(), Texts{Picture(100)});
        size_t earlier = 0;
        for (; controller.Available(TrayCommand::PreviousPicture); ++earlier)
            controller.PreviousPicture();
        EXPECT_EQ(earlier + 1, c.kept);
        EXPECT_EQ(controller.ShowingPictures(), Texts{Picture(1)});
    }
}

TEST_F(PictureHistoryTest, EachDisplaysPictureIsOpenedShownInItsFolderOrNeverShownAgain) {
    changer.onChange = [this] {
        changer.shown.paths = {Picture(++picked), Picture(++picked)};
        changer.shown.layout = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    };
    controller.OpenPicture(0);
    controller.ShowInFolder(0);
    controller.NeverShow(0);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_EQ(changer.changes, 0);
    controller.ChangeNow();
    EXPECT_EQ(controller.PictureItemTexts(), (Texts{"p1.jpg", "p2.jpg"}));
    controller.OpenPicture(1);
    controller.ShowInFolder(0);
    controller.OpenPicture(2);
    EXPECT_EQ(shell.calls, (Texts{"open " + Picture(2), "folder " + Picture(1)}));

    controller.NeverShow(1);
    EXPECT_TRUE(changer.excluded.Contains(Picture(2)));
    EXPECT_EQ(controller.ExcludedCount(), 1u);
    EXPECT_EQ(changer.changes, 2) << "changed at once";
    EXPECT_EQ(controller.ShowingPictures(), (Texts{Picture(3), Picture(4)}));
    // Going back passes the entry with the excluded picture.
    EXPECT_FALSE(controller.Available(TrayCommand::PreviousPicture));
    EXPECT_EQ(Remembered(kExclusionsFileName),
              "Wallvane excluded pictures 1\n" + Picture(2) + "\n");

    // Remembered across a restart; brought back from the dialog.
    FakeChanger fresh;
    TrayController restarted = Over(fresh);
    restarted.Start(2);
    EXPECT_EQ(restarted.ExcludedCount(), 1u);
    EXPECT_EQ(restarted.ShowingPictures(), (Texts{Picture(3), Picture(4)}));
    EXPECT_TRUE(restarted.Available(TrayCommand::PreviousPicture) == false);
    restarted.BringAllBack();
    EXPECT_EQ(restarted.ExcludedCount(), 0u);
    EXPECT_TRUE(restarted.Available(TrayCommand::PreviousPicture));
    EXPECT_EQ(Remembered(kExclusionsFileName), "Wallvane excluded pictures 1\n");
}

// A change of the display layout is acted on once it has settled: the pictures showing are
// composed again and the entry showing becomes what was composed; the count-down goes on as it
// was, also while paused. Nothing for one picture on the desktop or with the option off.
TEST_F(PictureHistoryTest, ADisplayChangeComposesThePicturesShowingAgainOnceItSettles) {
    const std::vector<DisplayPlace> one = {{0, 0, 1920, 1080}};
    const std::vector<DisplayPlace> two = {{0, 0, 1920, 1080}, {1920, 0, 1080, 1920}};
    changer.onChange = [&] {
        changer.shown.paths = {Picture(++picked)};
        changer.shown.layout = one;
    };
    settings.MultiMon = true;
    Run(controller, "t");
    changer.recomposedAs = {{Picture(1), Picture(9)}, two};

    const int32_t secondsLeft = controller.SecondsLeft();
    controller.DisplaysChanged();
    EXPECT_LE(view.wake, TrayController::kLayoutSettleMs);
    clock.now += 1500;
    controller.DisplaysChanged(); // a docking station reports several in a row
    clock.now += 1500;
    controller.Tick();
    EXPECT_TRUE(changer.recomposed.empty()) << "not settled yet";
    EXPECT_EQ(view.wake, 500);
    clock.now += 500;
    controller.Tick();
    ASSERT_EQ(changer.recomposed.size(), 1u);
    EXPECT_EQ(changer.recomposed[0], (HistoryEntry{{Picture(1)}, one}));
    EXPECT_EQ(controller.ShowingPictures(), (Texts{Picture(1), Picture(9)}));
    EXPECT_EQ(controller.SecondsLeft(), secondsLeft - 3) << "the count goes on, not started over";
    EXPECT_EQ(changer.changes, 1) << "no new change";
    // Going back and forward again shows the entry as composed last.
    controller.ChangeNow();
    controller.PreviousPicture();
    EXPECT_EQ(changer.shownAgain.back(), (HistoryEntry{{Picture(1), Picture(9)}, two}));

    // Paused: composed again all the same; the changer says whether the layout differs.
    controller.TogglePause();
    changer.recomposeResult = false;
    controller.DisplaysChanged();
    EXPECT_EQ(view.wake, TrayController::kLayoutSettleMs);
    clock.now += 2000;
    controller.Tick();
    EXPECT_EQ(changer.recomposed.size(), 2u);
    EXPECT_EQ(view.wake, kNoWake);
    EXPECT_EQ(controller.ShowingPictures(), (Texts{Picture(1), Picture(9)}));
    controller.TogglePause();

    // One picture on the desktop, or the option off: nothing to compose again.
    settings.MultiMon = false;
    controller.DisplaysChanged();
    clock.now += 2000;
    controller.Tick();
    EXPECT_EQ(changer.recomposed.size(), 2u);
}

// The shell opens a file by its own extension: a file the scan took by its pattern whose name
// is no picture format's is shown in its folder instead of opened.
TEST_F(PictureHistoryTest, OpenPictureOpensOnlyAPictureFormatsFile) {
    const struct {
        const char* path;
        const char* call;
    } cases[] = {
        {"C:\\Work\\a.jpg", "open"},       {"C:\\Work\\a.JPEG", "open"},
        {"C:\\Work\\a.png", "open"},       {"C:\\Work\\a.bmp", "open"},
        {"C:\\Work\\x.jp.reg", "folder"},  {"C:\\Work\\x.jpeg.svg", "folder"},
        {"C:\\Work\\x.jpg.lnk", "folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        NextShows(c.path);
        controller.ChangeNow();
        shell.calls.clear();
        controller.OpenPicture(0);
        EXPECT_EQ(shell.calls, Texts{std::string(c.call) + " " + c.path});
    }
}

// Next on This Display, with one picture per display: a new composition from the changer, the
// display under the pointer's picture new, recorded as the newest entry so that Previous Picture
// brings the one before back; nothing (and greyed) without a composition showing, with the
// option off, while a change runs, and nothing recorded when the pointer is over no display.
TEST_F(PictureHistoryTest, NextOnThisDisplayInEachState) {
    settings.MultiMon = true;
    const std::vector<DisplayPlace> two = {{0, 0, 10, 10}, {10, 0, 10, 10}};
    changer.onChange = [&] {
        changer.shown = {{Picture(++picked), Picture(++picked)}, two};
        changer.image = changer.shown.paths.back();
    };
    controller.Start(1);
    EXPECT_FALSE(controller.Available(TrayCommand::NextOnDisplay)) << "nothing showing yet";
    controller.Run(TrayCommand::NextOnDisplay);
    EXPECT_TRUE(changer.displayChanged.empty());

    controller.ChangeNow(); // p1, p2
    const HistoryEntry first = {{Picture(1), Picture(2)}, two};
    changer.changedDisplayAs = {{Picture(1), Picture(7)}, two};
    const struct {
        const char* label;
        bool multiMon, changing, changerResult;
        bool available, asked, recorded;
    } cases[] = {
        {"one picture per display", true, false, true, true, true, true},
        {"the pointer over no display", true, false, false, true, true, false},
        {"the option off", false, false, true, false, false, false},
        {"while a change runs", true, true, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        settings.MultiMon = c.multiMon;
        changer.changeDisplayResult = c.changerResult;
        const size_t asked = changer.displayChanged.size();
        const Texts before = controller.ShowingPictures();
        bool available = false;
        if (c.changing) {
            changer.onChange = [&] {
                available = controller.Available(TrayCommand::NextOnDisplay);
                controller.Run(TrayCommand::NextOnDisplay);
            };
            controller.ChangeNow();
        } else {
            available = controller.Available(TrayCommand::NextOnDisplay);
            controller.Run(TrayCommand::NextOnDisplay);
        }
        EXPECT_EQ(available, c.available);
        EXPECT_EQ(changer.displayChanged.size(), asked + (c.asked ? 1 : 0));
        if (c.asked)
            EXPECT_EQ(changer.displayChanged.back().paths, before) << "the entry showing";
        if (c.recorded) {
            EXPECT_EQ(controller.ShowingPictures(), (Texts{Picture(1), Picture(7)}));
            controller.PreviousPicture();
            EXPECT_EQ(changer.shownAgain.back(), first) << "Previous brings the earlier back";
            controller.ChangeNow(); // forward again to the newest
        } else if (!c.changing) {
            EXPECT_EQ(controller.ShowingPictures(), before);
        }
    }
}

TEST_F(PictureHistoryTest, EachDisplaysPictureIsNamedAsInItsFolder) {
    changer.onChange = [this] {
        changer.shown.paths = {"C:\\Work\\Sub\\Tom & Jerry.jpg", "C:\\Workshop\\a.jpg",
                               "D:\\&.png"};
        changer.shown.layout.resize(3);
    };
    EXPECT_TRUE(controller.PictureItemTexts().empty());
    controller.ChangeNow();
    EXPECT_EQ(controller.PictureItemTexts(),
              (Texts{"Sub\\Tom && Jerry.jpg", "C:\\Workshop\\a.jpg", "D:\\&&.png"}));
}

// Favourite marks the picture showing on the display chosen, or unmarks it, and the menu ticks
// the item of each display whose picture is one; the favourites are saved at once and come back
// after a restart, and a damaged file is no favourites, without a message.
TEST_F(PictureHistoryTest, FavouritesAreMarkedPerDisplayAndSurviveARestart) {
    changer.onChange = [this] {
        changer.shown.paths = {Picture(++picked), Picture(++picked)};
        changer.shown.layout = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    };
    controller.ToggleFavourite(0);
    EXPECT_EQ(changer.favourites.Count(), 0u) << "nothing shows yet";
    controller.ChangeNow();
    const struct {
        size_t display;     // the display whose item is chosen
        bool first, second; // the ticks afterwards
        Texts favourites;
    } steps[] = {
        {1, false, true, {Picture(2)}},
        {0, true, true, {Picture(1), Picture(2)}},
        {1, true, false, {Picture(1)}},
        {2, true, false, {Picture(1)}}, // a display that shows nothing
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.display);
        controller.Run(TrayCommand::Favourite, step.display);
        EXPECT_EQ(controller.Checked(TrayCommand::Favourite, 0), step.first);
        EXPECT_EQ(controller.Checked(TrayCommand::Favourite, 1), step.second);
        EXPECT_EQ(changer.favourites.Lines(), step.favourites);
    }
    EXPECT_FALSE(controller.Checked(TrayCommand::NeverShow, 0)) << "no tick of its own";
    EXPECT_EQ(Remembered(kFavouritesFileName),
              "Wallvane favourite pictures 1\n" + Picture(1) + "\n");

    FakeChanger fresh;
    TrayController restarted = Over(fresh);
    restarted.Start(2);
    EXPECT_EQ(fresh.favourites.Lines(), Texts{Picture(1)});

    files.AddFile(std::string(kDataFolder) + "\\" + kFavouritesFileName,
                  {'W', 'a', 'l', 'l', '\n', 'C', ':', '\n'});
    FakeChanger damaged;
    TrayController again = Over(damaged);
    again.Start(3);
    EXPECT_EQ(damaged.favourites.Count(), 0u);
}

TEST_F(PictureHistoryTest, TheRoundOfNoRepeatsSurvivesARestart) {
    changer.onChange = [this] {
        ShowNew(changer);
        changer.round.Add(changer.image);
    };
    Run(controller, "cc");
    EXPECT_EQ(Remembered(kRoundFileName),
              "Wallvane pictures shown in this round 1\n" + Picture(1) + "\n" + Picture(2) + "\n");
    FakeChanger fresh;
    TrayController restarted = Over(fresh);
    restarted.Start(2);
    EXPECT_EQ(fresh.round.Lines(), (Texts{Picture(1), Picture(2)}));
    // Also when the change fails after its pick.
    changer.onChange = [this] {
        changer.round.Add(Picture(9));
        throw Error("Cannot open file C:\\Work\\p9.jpg");
    };
    EXPECT_THROW(controller.ChangeNow(), Error);
    EXPECT_NE(Remembered(kRoundFileName).find(Picture(9)), std::string::npos);
}

// A round of a large library, 100,000 pictures at paths of a usual length: several megabytes,
// read back whole after a restart.
TEST_F(PictureHistoryTest, ARoundOfALargeLibrarySurvivesARestart) {
    constexpr int kPictures = 100000;
    const auto path = [](int number) {
        return "C:\\Users\\\xC5\x81ukasz\\Pictures\\Holidays 2019\\Camera roll\\IMG_" +
               std::to_string(100000 + number) + ".jpg";
    };
    changer.onChange = [&] {
        ShowNew(changer);
        for (int i = 0; i < kPictures; ++i)
            changer.round.Add(path(i));
    };
    controller.ChangeNow();
    FakeChanger fresh;
    TrayController restarted = Over(fresh);
    restarted.Start(2);
    ASSERT_EQ(fresh.round.Count(), size_t{kPictures});
    EXPECT_EQ(fresh.round.Lines(), changer.round.Lines());
}

// A fetched picture's credit, from its side record in the folder of fetched pictures: the tip
// names its title (when the code page holds it), and About This Picture shows the credit. A
// picture without a record, one in a folder below, or one of the user's (a record beside it is
// none of ours) keeps its path in the tip and the item greyed.
TEST_F(PictureHistoryTest, AFetchedPictureIsNamedByItsTitleAndItsCreditShows) {
    settings.OnlineFolder = "C:\\Online";
    files.AddFolder("C:\\Online");
    files.AddFolder("C:\\Online\\below");
    files.AddFolder("C:\\Work");
    const PictureCredit harbour{"Harbour at dawn", "A. Photographer", "CC BY 4.0",
                                "https://example.org/harbour"};
    const PictureCredit unheld{"Unheld", "B. Painter", "", ""};
    const auto record = [&](const std::string& path, const PictureCredit& credit) {
        const std::string text = WriteSideRecord(credit);
        files.AddFile(path, std::vector<uint8_t>(text.begin(), text.end()));
    };
    record("C:\\Online\\harbour.txt", harbour);
    record("C:\\Online\\unheld.txt", unheld);
    record("C:\\Online\\below\\deeper.txt", harbour);
    record("C:\\Work\\own.txt", harbour);
    controller.TextOfUtf8 = [](const std::string& text) {
        return text == "Unheld" ? std::string() : "[" + text + "]";
    };
    std::vector<PictureCredit> shown;
    controller.ShowCredit = [&](const PictureCredit& credit) { shown.push_back(credit); };

    const struct {
        const char* path;
        const char* tipName; // nullptr: the path
        const PictureCredit* credit;
    } cases[] = {
        {"C:\\Online\\harbour.jpg", "[Harbour at dawn]", &harbour},
        {"C:\\Online\\unheld.png", nullptr, &unheld},
        {"C:\\Online\\unrecorded.jpg", nullptr, nullptr},
        {"C:\\Online\\below\\deeper.jpg", nullptr, nullptr},
        {"C:\\Work\\own.jpg", nullptr, nullptr},
    };
    // The folder of fetched pictures is one of the list, and the changer names the picture
    // showing as the wallpaper engine does: by its name in the folder that holds it.
    settings.OnlinePictures = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string catalogueName = NameInFolders(c.path, PictureFolders(settings));
        changer.onChange = [this, path = std::string(c.path), catalogueName] {
            changer.shown.paths = {path};
            changer.image = catalogueName;
        };
        controller.ChangeNow();
        Tick();
        // Sent at once while the pointer rests on the icon.
        controller.PointerOverIcon();
        ASSERT_FALSE(view.tips.empty());
        const std::string name = c.tipName != nullptr ? c.tipName : catalogueName;
        EXPECT_EQ(view.tips.back().rfind(name + " - ", 0), 0u) << view.tips.back();
        EXPECT_EQ(controller.Available(TrayCommand::AboutPicture), c.credit != nullptr);
        shown.clear();
        controller.Run(TrayCommand::AboutPicture);
        EXPECT_EQ(shown, c.credit != nullptr ? std::vector<PictureCredit>{*c.credit}
                                             : std::vector<PictureCredit>{});
    }
}

// What each command does in each state, and whether the menu offers it: exactly when it does
// something (Options and Exit are the windows' to carry out).
TEST_F(PictureHistoryTest, EachCommandInEachState) {
    enum State { Fresh, OnePicture, TwoPictures, Paused, DialogShown, ChangeRunning };
    struct Case {
        TrayCommand command;
        // What it does in each state, in the order above: "" nothing.
        const char* effects[6];
    };
    const Case cases[] = {
        {TrayCommand::Options, {"", "", "", "", "", ""}},
        {TrayCommand::ChangeNow, {"change", "change", "change", "change", "change", ""}},
        {TrayCommand::Pause, {"pause", "pause", "pause", "resume", "pause", "pause"}},
        {TrayCommand::ResetTimer, {"reset", "reset", "reset", "reset", "reset", "reset"}},
        {TrayCommand::Exit, {"", "", "", "", "", ""}},
        {TrayCommand::PreviousPicture, {"", "", "again", "again", "again", ""}},
        {TrayCommand::OpenPicture, {"", "open", "open", "open", "open", "open"}},
        {TrayCommand::ShowInFolder, {"", "folder", "folder", "folder", "folder", "folder"}},
        {TrayCommand::NeverShow,
         {"", "exclude change", "exclude change", "exclude change", "exclude change", ""}},
        {TrayCommand::Suspend, {"pause", "pause", "pause", "", "pause", "pause"}},
        {TrayCommand::Resume, {"", "", "", "resume", "", ""}},
        // One picture on the desktop in every state here: nothing to change on one display.
        {TrayCommand::NextOnDisplay, {"", "", "", "", "", ""}},
        {TrayCommand::Favourite, {"", "favourite", "favourite", "favourite", "favourite", ""}},
        // The user's own pictures have no credit.
        {TrayCommand::AboutPicture, {"", "", "", "", "", ""}},
    };
    static_assert(std::size(cases) == static_cast<size_t>(kLastTrayCommand) + 1);
    for (const Case& c : cases) {
        for (int state = Fresh; state <= ChangeRunning; ++state) {
            SCOPED_TRACE("command " + std::to_string(static_cast<int>(c.command)) + " state " +
                         std::to_string(state));
            files.RemoveTree(kDataFolder);
            files.AddFolder(kDataFolder);
            controller.Start(1);
            controller.DialogHidden();
            picked = 0;
            Run(controller, state == Fresh ? "" : state == OnePicture ? "c" : "cc");
            if (state == Paused) {
                controller.Suspend();
            }
            if (state == DialogShown) {
                controller.DialogShown();
            }
            clock.now += 5000;
            std::string effect;
            bool available = false;
            const auto run = [&] {
                const int changes = changer.changes;
                const size_t again = changer.shownAgain.size(), excluded = changer.excluded.Count(),
                             calls = shell.calls.size(), favourites = changer.favourites.Count();
                const bool paused = controller.Paused();
                available = controller.Available(c.command);
                controller.Run(c.command);
                const auto add = [&](bool happened, const std::string& what) {
                    if (happened) {
                        effect += (effect.empty() ? "" : " ") + what;
                    }
                };
                add(changer.excluded.Count() != excluded, "exclude");
                add(changer.favourites.Count() != favourites, "favourite");
                add(changer.changes != changes, "change");
                add(changer.shownAgain.size() != again, "again");
                if (shell.calls.size() != calls) {
                    add(true, shell.calls.back().substr(0, shell.calls.back().find(' ')));
                }
                add(controller.Paused() != paused, paused ? "resume" : "pause");
                add(controller.SecondsLeft() == 600, "reset");
            };
            if (state == ChangeRunning) {
                // Given while the change runs (a message handled during it).
                changer.onChange = [&] {
                    ShowNew(changer);
                    run();
                };
                controller.ChangeNow();
                changer.onChange = [this] { ShowNew(changer); };
            } else {
                run();
            }
            EXPECT_EQ(effect, c.effects[state]);
            const bool windows =
                c.command == TrayCommand::Options || c.command == TrayCommand::Exit;
            EXPECT_EQ(available, windows || !effect.empty());
            controller.Resume();
        }
    }
}

TEST_F(PictureHistoryTest, SuspendAndResumeAreThePauseWithoutTheToggle) {
    TickTo(100);
    const struct {
        void (TrayController::*command)();
        bool paused;
    } steps[] = {{&TrayController::Resume, false},
                 {&TrayController::Suspend, true},
                 {&TrayController::Suspend, true},
                 {&TrayController::Resume, false},
                 {&TrayController::Resume, false}};
    for (const auto& step : steps) {
        (controller.*step.command)();
        EXPECT_EQ(controller.Paused(), step.paused);
    }
    EXPECT_EQ(view.pauseStates, (std::vector<bool>{true, false}));
}

TEST(TrayCommands, EveryCommandHasOneRowAndOnlyTheWindowsOwnHaveNoAction) {
    const std::span<const CommandRow> rows = TrayController::Commands();
    for (uint32_t value = 0; value <= static_cast<uint32_t>(kLastTrayCommand); ++value) {
        const auto command = static_cast<TrayCommand>(value);
        SCOPED_TRACE("command " + std::to_string(value));
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const CommandRow& r) { return r.command == command; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [&](const CommandRow& r) { return r.command == command; }),
                  1);
        const bool windows = command == TrayCommand::Options || command == TrayCommand::Exit;
        EXPECT_EQ(row->run == nullptr, windows);
        // A command without an item is reached only through a switch or a hot key.
        EXPECT_TRUE(row->caption != nullptr || !row->perDisplay);
    }
}

// The online pictures' service attached, over fakes: with OnlinePictures at 0 the controller
// wakes, asks and changes exactly as without it, and no source is ever fetched or asked about;
// switched on, a fetch is due within a minute and runs at the tick that finds it due.
class OnlineCalendar : public CalendarClock {
public:
    int64_t Seconds() override { return now; }
    int64_t now = 1799056800;
};

TEST_F(TrayControllerTest, OnlinePicturesStayInertWhileOffAndFetchWhenSwitchedOn) {
    Settings stored = settings;
    stored.PictureOfTheDay = true;
    stored.Feeds = {"https://feeds.example/rss"};
    stored.OnlineFolder = "C:\\Online";
    SaveSettings(stored, registry);
    files.AddFolder("C:\\Online");

    struct Run {
        FakeTrayView view;
        FakeGuards guards;
        FakeChanger changer;
        Settings settings;
        std::unique_ptr<TrayController> controller;
    };
    FakeFetcher fetcher;
    OnlineCalendar calendar;
    OnlinePictures online(fetcher, files, environment, calendar, "C:\\Online\\online.txt");
    Run with, without;
    for (Run* run : {&with, &without}) {
        run->changer.settings = &run->settings;
        run->controller = std::make_unique<TrayController>(
            TrayPlatform{run->view, run->guards, priority, run->changer, clock, registry,
                         environment, text, files, shell},
            run->settings, random);
    }
    with.controller->AttachOnline(&online);
    for (Run* run : {&with, &without})
        run->controller->Start(1);
    for (int second = 0; second < 3600; ++second) {
        clock.now += 1000;
        calendar.now += 1;
        for (Run* run : {&with, &without})
            run->controller->Tick();
        ASSERT_EQ(with.view.wake, without.view.wake) << second;
    }
    EXPECT_EQ(with.guards.asked, without.guards.asked);
    EXPECT_EQ(with.changer.changes, without.changer.changes);
    with.controller->DialogConfirmed();
    EXPECT_EQ(online.MillisecondsToDue(), kNoWake);
    EXPECT_TRUE(fetcher.Requests().empty());
    EXPECT_EQ(fetcher.MeteredQuestions(), 0);
    EXPECT_FALSE(files.Content("C:\\Online\\online.txt").has_value());

    // Switched on in the options: the feed is due half a minute later, and fetched then.
    with.settings.OnlinePictures = true;
    with.controller->DialogConfirmed();
    EXPECT_EQ(online.MillisecondsToDue(), 30000);
    EXPECT_LE(with.view.wake, 30000);
    with.guards.asked.clear();
    for (int second = 0; second < 30; ++second) {
        clock.now += 1000;
        calendar.now += 1;
        with.controller->Tick();
    }
    online.Wait();
    // Asked once, when the fetch was due (a timed change in between asks for itself).
    ASSERT_GE(with.guards.asked.size(), 2u);
    EXPECT_EQ(Texts(with.guards.asked.end() - 2, with.guards.asked.end()),
              (Texts{"remote", "busy"}));
    EXPECT_EQ(std::count(with.guards.asked.begin(), with.guards.asked.end(), "busy"),
              std::count(with.guards.asked.begin(), with.guards.asked.end(), "display") + 1);
    EXPECT_EQ(fetcher.Requests().size(), 2u);
    EXPECT_EQ(online.Result("https://feeds.example/rss"),
              "could not reach the feed: name not found, just now");
}

// The quota keeps the user's favourites among the fetched pictures: the controller hands the
// engine's favourites to the service.
TEST_F(TrayControllerTest, TheOnlineQuotaKeepsAFavouriteFetchedPicture) {
    constexpr const char* kFeed = "https://feeds.example/rss";
    constexpr const char* kFirst = "https://p.example/first.jpg";
    constexpr const char* kSecond = "https://p.example/second.jpg";
    settings.PictureOfTheDay = false;
    settings.Feeds = {kFeed};
    settings.OnlineFolder = "C:\\Online";
    settings.OnlineQuota = kOnlineQuotaRange.min;
    files.AddFolder("C:\\Online");
    // Pictures of 6 MB each (what follows the end of a JPEG is not read): two are over the quota.
    auto picture = [](uint32_t seed) {
        const std::vector<uint8_t> jpeg =
            MakeJpeg(8, 8, JpegColor::Color, TestPicture(8, 8, 3, seed));
        std::string bytes(jpeg.begin(), jpeg.end());
        bytes.resize(6u << 20);
        return bytes;
    };
    auto feed = [](const std::vector<std::string>& addresses) {
        std::string text = "<rss version=\"2.0\"><channel>";
        for (const std::string& address : addresses)
            text += "<item><enclosure url=\"" + address + "\" type=\"image/jpeg\"/></item>";
        return text + "</channel></rss>";
    };
    FakeFetcher fetcher;
    fetcher.Serve(kFirst, picture(1));
    fetcher.Serve(kSecond, picture(2));
    OnlineCalendar calendar;
    OnlinePictures online(fetcher, files, environment, calendar, "C:\\Online\\online.txt");
    controller.AttachOnline(&online);
    const std::string first = "C:\\Online\\" + FetchedName(kFirst, PictureFormatId::Jpeg);
    const std::string second = "C:\\Online\\" + FetchedName(kSecond, PictureFormatId::Jpeg);

    // Each fetch is due a few hours after the one before; a tick a minute finds it.
    auto fetchOnce = [&] {
        const size_t asked = fetcher.Requests().size();
        for (int minute = 0; minute < 6 * 60 && fetcher.Requests().size() == asked; ++minute) {
            clock.now += 60'000;
            calendar.now += 60;
            controller.Tick();
            online.Wait();
        }
        controller.Tick();
    };
    fetcher.Serve(kFeed, feed({kFirst}));
    settings.OnlinePictures = true;
    controller.DialogConfirmed();
    fetchOnce();
    ASSERT_TRUE(files.Content(first).has_value());
    changer.favourites.Add(first);

    fetcher.Serve(kFeed, feed({kSecond, kFirst}));
    fetchOnce();
    EXPECT_TRUE(files.Content(first).has_value()) << "the favourite went for the quota";
    EXPECT_FALSE(files.Content(second).has_value());
}

// A command's row alone says whether it has an item per display: the ids of those items name
// it, and those of any other command name nothing.
TEST(TrayCommands, PictureItemsAreThoseOfTheRowsThatActPerDisplay) {
    for (const CommandRow& row : TrayController::Commands()) {
        SCOPED_TRACE("command " + std::to_string(static_cast<uint32_t>(row.command)));
        for (const uint32_t display : {0u, kPictureItemDisplays - 1}) {
            const std::optional<PictureItem> item =
                PictureItemOfId(PictureItemId(row.command, display));
            EXPECT_EQ(item.has_value(), row.perDisplay);
            if (item) {
                EXPECT_EQ(item->command, row.command);
                EXPECT_EQ(item->display, display);
            }
        }
    }
    EXPECT_EQ(PictureItemOfId(PictureItemId(TrayCommand::End, 0)), std::nullopt);
    EXPECT_EQ(CommandOfId(CommandId(TrayCommand::End)), std::nullopt);
}

} // namespace
} // namespace wv
