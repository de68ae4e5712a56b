// The tray controller on fakes: the texts of each tick and when the tip is sent, the guards
// and their order, pause, Change Now, Reset Timer and the dialog's events.
#include "error.h"
#include "fake_settings_environment.h"
#include "fake_text_rules.h"
#include "fake_tray.h"
#include "memory_files.h"
#include "memory_registry.h"
#include "tray_controller.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace wv
