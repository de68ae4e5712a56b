// The tray controller on fakes: the texts of each tick and when the tip is sent, the guards
// and their order, pause, Change Now, Reset Timer and the dialog's events.
#include "error.h"
#include "fake_settings_environment.h"
#include "fake_text_rules.h"
#include "fake_tray.h"
#include "memory_registry.h"
#include "tray_controller.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace wv {
namespace {

using Texts = std::vector<std::string>;

class TrayControllerTest : public ::testing::Test {
protected:
    void SetUp() override { controller.Start(12345); }

    // Counts down to seconds left (which must lie below the interval), the view's records
    // cleared afterwards.
    void TickTo(int32_t seconds) {
        while (controller.SecondsLeft() != seconds) {
            controller.Tick();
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
    MemoryRegistry registry;
    FakeSettingsEnvironment environment;
    Settings settings;
    CRandom random;
    FakeTextRules text;
    TrayController controller{
        {view, guards, priority, changer, registry, environment, text}, settings, random};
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
        {view, guards, priority, fresh, registry, environment, text}, settings, random};
    second.Start(1);
    EXPECT_EQ(fresh.leftoverRemovals, Texts{"D:\\Pictures\\wallpaper.bmp"});
    for (int i = 0; i < 3; ++i)
        second.Tick();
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
    controller.Tick();
    EXPECT_EQ(view.tips, (Texts{" - 0:00", "Wallvane - (changing)"}));
    EXPECT_EQ(view.labels, (Texts{"Time remaining: 0:00", "Time remaining: (changing)"}));
    EXPECT_EQ(view.paints, 1);
    EXPECT_EQ(guards.asked, (Texts{"display", "remote", "busy"}));
    EXPECT_EQ(changer.changes, 1);
    EXPECT_TRUE(idleDuringChange);
    EXPECT_FALSE(priority.idle);
    EXPECT_EQ(controller.SecondsLeft(), 600);

    controller.Tick();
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
    controller.Tick();
    EXPECT_EQ(view.labels.back(), "Time remaining: 39:59");
    EXPECT_EQ(controller.SecondsLeft(), 300);
    controller.Tick();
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
        controller.Tick();
        EXPECT_EQ(guards.asked, c.asked);
        EXPECT_EQ(changer.changes, changesBefore);
        EXPECT_EQ(view.tips, Texts{"old.bmp - 0:00"});
        EXPECT_EQ(view.labels, Texts{"Time remaining: 0:00"});
        EXPECT_EQ(view.paints, 0);
        // The skipped change is not remembered: the count starts over.
        EXPECT_EQ(controller.SecondsLeft(), 600);
        controller.Tick();
        EXPECT_EQ(view.tips.back(), "old.bmp - 9:59");
        EXPECT_EQ(view.tips.size(), 2u);
        EXPECT_EQ(guards.asked, c.asked);
    }
}

TEST_F(TrayControllerTest, AFailingChangeReachesTheCallerAtNormalPriority) {
    changer.onChange = [] { throw Error("Cannot open file C:\\pictures\\broken.jpg"); };
    EXPECT_THROW(controller.Tick(), Error);
    EXPECT_FALSE(priority.idle);
    // The program goes on counting from the full interval.
    controller.Tick();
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
    controller.Tick();
    EXPECT_EQ(controller.SecondsLeft(), 125);
    EXPECT_EQ(view.tips.size(), 1u);

    controller.TogglePause();
    EXPECT_FALSE(controller.Paused());
    EXPECT_EQ(view.pauseStates, (std::vector<bool>{true, false}));
    // The paused texts stay until the next tick replaces them.
    EXPECT_EQ(view.tips.size(), 1u);
    EXPECT_EQ(view.labels.size(), 1u);
    controller.Tick();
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
    controller.Tick();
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
    controller.Tick();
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
    controller.Tick();
    EXPECT_EQ(view.tips.back(), "sea.jpg - 4:59");
}

TEST_F(TrayControllerTest, CommandsWhileTheDialogIsOpenUseTheSettingsLoadedAtItsShowing) {
    TickTo(100);
    StoreInterval(3);
    controller.DialogShown();
    EXPECT_EQ(settings.IntervalMinutes, 3);
    // Ticks go on while the dialog is open, the count lowered to the reloaded interval.
    controller.Tick();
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
        controller.Tick();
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
    controller.Tick();
    // The shell holds the tip for 500; the pointer arrives after the tick for 499.
    controller.PointerOverIcon();
    EXPECT_EQ(view.tips, Texts{"sea.jpg - 8:19"});
    // More moves in the same second send nothing more.
    controller.PointerOverIcon();
    EXPECT_EQ(view.tips.size(), 1u);
    for (int tick = 1; tick <= TrayController::kHoverTipTicks; ++tick) {
        controller.Tick();
        ASSERT_EQ(view.tips.size(), 1u + static_cast<size_t>(tick));
        EXPECT_EQ(view.tips.back(), CountingTip("sea.jpg", controller.SecondsLeft(), text));
        // A move halfway renews the while.
        if (tick == 10) {
            controller.PointerOverIcon();
        }
    }
    EXPECT_EQ(view.tips.size(), 1u + TrayController::kHoverTipTicks);
    // Ten ticks of the renewed while are left, then the minute's rhythm again.
    for (int tick = 1; tick <= 10; ++tick) {
        controller.Tick();
    }
    EXPECT_EQ(view.tips.size(), 11u + TrayController::kHoverTipTicks);
    for (int tick = 1; tick < TrayController::kTipRefreshTicks; ++tick) {
        controller.Tick();
    }
    EXPECT_EQ(view.tips.size(), 11u + TrayController::kHoverTipTicks);
    controller.Tick();
    EXPECT_EQ(view.tips.size(), 12u + TrayController::kHoverTipTicks);
}

TEST_F(TrayControllerTest, EachStateChangeSendsTheTipAtOnceOrAtTheNextTick) {
    struct Case {
        const char* name;
        std::function<void(TrayController&, Settings&, FakeChanger&)> act;
        // Sent by the command itself, then by the next tick.
        Texts atOnce;
        Texts nextTick;
    };
    const Case cases[] = {
        {"pause", [](TrayController& c, Settings&, FakeChanger&) { c.TogglePause(); },
         Texts{"sea.jpg - 5:10 (paused)"}, Texts{}},
        {"resume",
         [](TrayController& c, Settings&, FakeChanger&) {
             c.TogglePause();
             c.TogglePause();
         },
         Texts{"sea.jpg - 5:10 (paused)"}, Texts{"sea.jpg - 5:09"}},
        {"reset timer", [](TrayController& c, Settings&, FakeChanger&) { c.ResetTimer(); }, Texts{},
         Texts{"sea.jpg - 9:59"}},
        {"new picture",
         [](TrayController& c, Settings&, FakeChanger& changer) {
             changer.onChange = [&changer] { changer.image = "lake.jpg"; };
             c.ChangeNow();
         },
         Texts{}, Texts{"lake.jpg - 5:09"}},
        {"shorter interval",
         [](TrayController& c, Settings& settings, FakeChanger&) {
             settings.IntervalMinutes = 2;
             c.Tick();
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
        c.act(controller, settings, changer);
        EXPECT_EQ(view.tips, c.atOnce);
        view.tips.clear();
        controller.Tick();
        EXPECT_EQ(view.tips, c.nextTick);
        // Then quiet again.
        view.tips.clear();
        controller.Tick();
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
            controller.Tick();
            ++ticks;
        }
        EXPECT_EQ(ticks, 599);
        // The changing texts are sent with the change, and the new count at the next tick.
        EXPECT_EQ(view.tips.back(), kChangingTip);
        EXPECT_EQ(view.labels.back(), kChangingLabel);
        controller.Tick();
        EXPECT_EQ(view.tips.back(), "sea.jpg - 9:59");
    }
}

} // namespace
} // namespace wv
