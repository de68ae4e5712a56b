// The main window in process with the real controller: the tray icon record, ticks through
// the real timer, the priority class around a change, the menu and its commands, the options
// dialog's modal loop, and failures reaching the message box. What the controller decides is
// tested natively (tests/core/tray_controller_test.cpp).
#include "application.h"
#include "command_line.h"
#include "error.h"
#include "fake_settings_environment.h"
#include "fake_tray.h"
#include "main_wnd.h"
#include "memory_files.h"
#include "memory_registry.h"
#include "running_instance.h"
#include "settings.h"
#include "win32_priority.h"
#include "win32_text_rules.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace wv {
namespace {

struct NotifyCall {
    DWORD message;
    std::string tip;
};

class FakeServices : public MainWndServices {
public:
    bool directDraw = true;
    int noDirectXReports = 0;

    bool DirectDrawAvailable() override { return directDraw; }
    void ReportNoDirectX() override { ++noDirectXReports; }
    uint32_t Now() override { return 12345; }
};

// The shell's notification area as the tray icon reaches it: every call recorded, each
// answered as set.
struct FakeNotificationArea {
    bool takesIcon = true;
    std::vector<NotifyCall> notifications;

    bool Notify(DWORD message, NOTIFYICONDATAA& data) {
        notifications.push_back({message, data.szTip});
        return takesIcon;
    }
};

// A small real form standing in for the options dialog.
class StandInForm : public Form {
public:
    static constexpr UINT kWhileOpen = WM_APP + 7;
    std::function<void()> whileOpen;
    int closes = 0;

protected:
    void CreateParams(FormParams& params) override {
        params.className = "WallvaneStandInDialog";
        params.caption = "Stand-in";
        params.style = WS_POPUP | WS_CAPTION;
        params.x = params.y = 0;
        params.width = params.height = 100;
    }
    void FormShow() override { PostMessageA(Handle(), kWhileOpen, 0, 0); }
    void FormClose(CloseAction&) override { ++closes; }
    bool PrivateMessage(Message& message) override {
        if (message.msg != kWhileOpen) {
            return false;
        }
        if (whileOpen) {
            whileOpen();
        }
        if (Modal() && ModalResult == mrNone) {
            ModalResult = mrOk;
        }
        return true;
    }
};

class StandInOptions : public OptionsDialog {
public:
    std::vector<std::string> captions;
    int refreshes = 0;
    int showModals = 0;
    int cancels = 0;
    int lastResult = -1;
    StandInForm form;

    void SetRemainingCaption(const std::string& text) override { captions.push_back(text); }
    void RefreshRemaining() override { ++refreshes; }
    bool Visible() override { return form.Visible(); }
    HWND Handle() override { return form.Handle(); }
    int ShowModal() override {
        ++showModals;
        lastResult = form.ShowModal();
        return lastResult;
    }
    void CloseAsCancel() override {
        ++cancels;
        form.Close();
    }
};

struct Box {
    std::string text;
    std::string caption;
    UINT flags;
};

class MainWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        App().Reset();
        App().messageBoxHook = [this](const std::string& text, const std::string& caption,
                                      UINT flags) {
            boxes.push_back({text, caption, flags});
            return IDOK;
        };
    }
    void TearDown() override {
        App().messageBoxHook = nullptr;
        App().Reset();
    }

    // Creates the main window as the application's main form, with the controller and the
    // stand-in dialog attached. The timer is armed as the controller asks, but sets no system
    // timer: only the ticks a test sends arrive.
    void Start() {
        mainWnd.AttachController(controller);
        mainWnd.AttachOptions(options);
        mainWnd.Timer.SystemTicks = false;
        App().CreateForm(mainWnd);
        changer.onChange = [this] {
            priorityDuringChange.push_back(GetPriorityClass(GetCurrentProcess()));
            if (onChange) {
                onChange();
            }
        };
    }

    // A tick the way the loop delivers it, through the timer's window, a second after the last.
    void Tick() {
        clock.now += 1000;
        PostMessageA(mainWnd.Timer.Handle(), WM_TIMER, 1, 0);
        App().ProcessMessages();
    }

    std::vector<std::string> Tips() const {
        std::vector<std::string> tips;
        for (const auto& call : notificationArea.notifications) {
            tips.push_back(call.tip);
        }
        return tips;
    }

    FakeServices services;
    FakeNotificationArea notificationArea;
    FakeGuards guards;
    Win32Priority priority;
    FakeChanger changer;
    FakeClock clock;
    // Runs inside each change, after its priority class is recorded; may throw.
    std::function<void()> onChange;
    std::vector<DWORD> priorityDuringChange;
    MemoryRegistry registry;
    FakeSettingsEnvironment environment;
    Settings settings;
    CRandom random;
    Win32TextRules text;
    StandInOptions options;
    MemoryFileSystem files;
    FakePictureShell shell;
    TMainWnd mainWnd{services,
                     [this](DWORD message, NOTIFYICONDATAA& data) {
                         return notificationArea.Notify(message, data);
                     },
                     text};
    TrayController controller{
        {mainWnd, guards, priority, changer, clock, registry, environment, text, files, shell},
        settings,
        random};
    std::vector<Box> boxes;
};

TEST_F(MainWndTest, CreationAddsTheIconAndStartsTheCountDown) {
    Start();
    const NOTIFYICONDATAA& data = mainWnd.TrayIconData();
    EXPECT_EQ(data.cbSize, static_cast<DWORD>(NOTIFYICONDATAA_V2_SIZE));
    EXPECT_EQ(data.hWnd, mainWnd.Handle());
    EXPECT_EQ(data.uID, 1u);
    EXPECT_EQ(data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(data.uCallbackMessage, 0x401u);
    EXPECT_NE(data.hIcon, nullptr);
    EXPECT_STREQ(data.szTip, "Wallvane - Loading");
    EXPECT_EQ(data.dwState, 0u);
    ASSERT_EQ(notificationArea.notifications.size(), 1u);
    EXPECT_EQ(notificationArea.notifications[0].message, static_cast<DWORD>(NIM_ADD));

    // The controller started: the timer is armed for the first change a second later, the
    // generator is seeded with the calendar.
    EXPECT_TRUE(mainWnd.Timer.Enabled());
    EXPECT_EQ(mainWnd.Timer.Interval(), 1000u);
    EXPECT_FALSE(mainWnd.TMPause.Checked());
    EXPECT_EQ(controller.SecondsLeft(), 1);
    EXPECT_EQ(random.state, 12345u * 22695477u + 1u);

    // Never shown, no taskbar button.
    EXPECT_FALSE(IsWindowVisible(mainWnd.Handle()));
    EXPECT_FALSE(mainWnd.Visible());
    LONG_PTR exStyle = GetWindowLongPtrA(mainWnd.Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
}

TEST_F(MainWndTest, WithoutDirectDrawTheUserIsToldBeforeAnyIconExists) {
    services.directDraw = false;
    Start();
    EXPECT_EQ(services.noDirectXReports, 1);
    EXPECT_TRUE(notificationArea.notifications.empty());
    EXPECT_FALSE(mainWnd.Timer.Enabled());
}

TEST_F(MainWndTest, FirstTickChangesAtIdlePriorityAndTheTextsReachTheIconAndTheDialog) {
    Start();
    onChange = [this] { changer.image = "sub\\lake.jpg"; };
    Tick();
    EXPECT_EQ(Tips(),
              (std::vector<std::string>{"Wallvane - Loading", " - 0:00", "Wallvane - (changing)"}));
    EXPECT_EQ(options.captions,
              (std::vector<std::string>{"Time remaining: 0:00", "Time remaining: (changing)"}));
    EXPECT_EQ(options.refreshes, 1);
    EXPECT_EQ(priorityDuringChange, std::vector<DWORD>{IDLE_PRIORITY_CLASS});
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(notificationArea.notifications.back().message, static_cast<DWORD>(NIM_MODIFY));

    // The next tick shows the new count a second after the change ended.
    EXPECT_EQ(mainWnd.Timer.Interval(), 1000u);
    Tick();
    EXPECT_EQ(Tips().back(), "sub\\lake.jpg - 9:59");
    EXPECT_EQ(options.captions.back(), "Time remaining: 9:59");
    EXPECT_EQ(priorityDuringChange.size(), 1u);
    // Then nobody looks: the timer sleeps until the tip's refresh a minute on.
    EXPECT_TRUE(mainWnd.Timer.Enabled());
    EXPECT_EQ(mainWnd.Timer.Interval(), 60000u);
}

TEST_F(MainWndTest, AChangeThatFailsIsReportedAfterThePriorityIsBackToNormal) {
    Start();
    DWORD priorityAtReport = 0;
    App().messageBoxHook = [&](const std::string& text, const std::string& caption, UINT flags) {
        priorityAtReport = GetPriorityClass(GetCurrentProcess());
        boxes.push_back({text, caption, flags});
        return IDOK;
    };
    onChange = [] { throw Error("Cannot open file C:\\pictures\\broken.jpg"); };
    Tick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot open file C:\\pictures\\broken.jpg.");
    EXPECT_EQ(boxes[0].caption, "Wallvane");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(priorityDuringChange, std::vector<DWORD>{IDLE_PRIORITY_CLASS});
    EXPECT_EQ(priorityAtReport, static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));

    // The program runs on: the timer still ticks, counting from the full interval.
    EXPECT_TRUE(mainWnd.Timer.Enabled());
    Tick();
    EXPECT_EQ(options.captions.back(), "Time remaining: 9:59");
}

// Both orders of the shell's refusals are in tray_icon_test.cpp; here the tick's part.
TEST_F(MainWndTest, ATrayIconRefusedAtStartGetsTheTipOfALaterTick) {
    notificationArea.takesIcon = false;
    Start();
    EXPECT_FALSE(mainWnd.TrayIconAdded());
    guards.displayReady = false;
    notificationArea.takesIcon = true;
    Tick();
    ASSERT_EQ(notificationArea.notifications.size(), 2u);
    EXPECT_EQ(notificationArea.notifications[1].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(notificationArea.notifications[1].tip, " - 0:00");
    EXPECT_TRUE(mainWnd.TrayIconAdded());
    Tick();
    EXPECT_EQ(notificationArea.notifications.back().message, static_cast<DWORD>(NIM_MODIFY));
}

TEST_F(MainWndTest, TheIconComesBackWhenTheTaskbarIsCreatedAgain) {
    Start();
    UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    SendMessageA(mainWnd.Handle(), taskbarCreated, 0, 0);
    ASSERT_EQ(notificationArea.notifications.size(), 2u);
    EXPECT_EQ(notificationArea.notifications[1].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(notificationArea.notifications[1].tip, "Wallvane - Loading");
}

TEST_F(MainWndTest, TheMenuHasItsItemsWithOptionsAsDefault) {
    Start();
    HMENU menu = mainWnd.TrayMenu.Handle();
    const char* captions[] = {"&Options...",
                              "",
                              "&Change Now",
                              "Pre&vious Picture",
                              "Next on This &Display",
                              "&Pause",
                              "&Reset Timer",
                              "",
                              "Open P&icture",
                              "Show in &Folder",
                              "&Never Show This Picture",
                              "Favo&urite",
                              "&About This Picture",
                              "",
                              "E&xit"};
    const int count = static_cast<int>(std::size(captions));
    ASSERT_EQ(GetMenuItemCount(menu), count);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOA info = {};
        char text[64] = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_STATE;
        info.dwTypeData = text;
        info.cch = sizeof text;
        ASSERT_TRUE(GetMenuItemInfoA(menu, i, TRUE, &info)) << i;
        EXPECT_EQ((info.fType & MFT_SEPARATOR) != 0, captions[i][0] == '\0') << i;
        EXPECT_STREQ(text, captions[i]) << i;
        EXPECT_EQ((info.fState & MFS_DEFAULT) != 0, i == 0) << i;
        if (captions[i][0] != '\0') {
            EXPECT_EQ((info.fState & (MFS_GRAYED | MFS_CHECKED)), 0u) << i;
        }
    }
    EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 0u);
}

// The picture's commands are greyed until a picture shows, Previous Picture until there is one
// before it; with a picture per display each is a submenu naming the pictures, whose items act on
// their display's picture ("&" shown as it is).
TEST_F(MainWndTest, ThePicturesCommandsFollowWhatShows) {
    Start();
    std::vector<MenuItem*> pictureItems = {&mainWnd.TMPreviousPicture, &mainWnd.TMOpenPicture,
                                           &mainWnd.TMShowInFolder, &mainWnd.TMNeverShow};
    mainWnd.UpdateMenu();
    for (MenuItem* item : pictureItems) {
        EXPECT_FALSE(item->Enabled()) << item->Id();
    }
    onChange = [&] { changer.shown = {{"C:\\Pics\\a.jpg"}, {}}; };
    mainWnd.RunCommand(TrayCommand::ChangeNow);
    onChange = [&] {
        changer.shown = {{"C:\\Pics\\b&c.jpg", "C:\\Pics\\d.jpg"}, {{0, 0, 8, 8}, {8, 0, 8, 8}}};
    };
    mainWnd.RunCommand(TrayCommand::ChangeNow);
    mainWnd.UpdateMenu();
    for (MenuItem* item : pictureItems) {
        EXPECT_TRUE(item->Enabled()) << item->Id();
    }
    EXPECT_FALSE(mainWnd.TMPreviousPicture.HasSubmenu());
    // Their places in the menu.
    const std::pair<MenuItem*, int> submenus[] = {
        {&mainWnd.TMOpenPicture, 8}, {&mainWnd.TMShowInFolder, 9}, {&mainWnd.TMNeverShow, 10}};
    for (const auto& [item, place] : submenus) {
        ASSERT_TRUE(item->HasSubmenu());
        HMENU submenu = GetSubMenu(mainWnd.TrayMenu.Handle(), place);
        ASSERT_NE(submenu, nullptr);
        ASSERT_EQ(GetMenuItemCount(submenu), 2);
        char text[64] = {};
        GetMenuStringA(submenu, 0, text, sizeof text, MF_BYPOSITION);
        // Outside the picture folder, the whole path.
        EXPECT_STREQ(text, "C:\\Pics\\b&&c.jpg");
        const std::optional<PictureItem> second = PictureItemOfId(GetMenuItemID(submenu, 1));
        ASSERT_TRUE(second);
        EXPECT_EQ(second->command, *CommandOfId(item->Id()));
        EXPECT_EQ(second->display, 1u);
    }
    mainWnd.RunCommand(TrayCommand::OpenPicture, 1);
    mainWnd.RunCommand(TrayCommand::ShowInFolder, 0);
    EXPECT_EQ(shell.calls,
              (std::vector<std::string>{"open C:\\Pics\\d.jpg", "folder C:\\Pics\\b&c.jpg"}));
    // Back to one picture: plain items again.
    onChange = [&] { changer.shown = {{"C:\\Pics\\e.jpg"}, {}}; };
    mainWnd.RunCommand(TrayCommand::ChangeNow);
    mainWnd.UpdateMenu();
    EXPECT_FALSE(mainWnd.TMOpenPicture.HasSubmenu());
    mainWnd.RunCommand(TrayCommand::PreviousPicture);
    EXPECT_EQ(changer.shownAgain.size(), 1u);
}

// Favourite ticks its item while the picture showing is a favourite; with a picture per display
// the item of each display whose picture is one, in the submenu, and the item itself not.
TEST_F(MainWndTest, FavouriteTicksTheFavouritesShowing) {
    Start();
    MenuItem& favourite = *mainWnd.TrayMenu.Find(CommandId(TrayCommand::Favourite));
    mainWnd.UpdateMenu();
    EXPECT_FALSE(favourite.Enabled());
    onChange = [&] { changer.shown = {{"C:\\Pics\\a.jpg"}, {}}; };
    mainWnd.RunCommand(TrayCommand::ChangeNow);
    for (const bool ticked : {true, false, true}) {
        mainWnd.RunCommand(TrayCommand::Favourite);
        mainWnd.UpdateMenu();
        EXPECT_TRUE(favourite.Enabled());
        EXPECT_EQ(favourite.Checked(), ticked);
        EXPECT_EQ(changer.favourites.Contains("C:\\Pics\\a.jpg"), ticked);
    }
    onChange = [&] {
        changer.shown = {{"C:\\Pics\\a.jpg", "C:\\Pics\\b.jpg"}, {{0, 0, 8, 8}, {8, 0, 8, 8}}};
    };
    mainWnd.RunCommand(TrayCommand::ChangeNow);
    mainWnd.RunCommand(TrayCommand::Favourite, 1);
    mainWnd.RunCommand(TrayCommand::Favourite, 0);
    mainWnd.UpdateMenu();
    ASSERT_TRUE(favourite.HasSubmenu());
    EXPECT_FALSE(favourite.Checked());
    HMENU submenu = GetSubMenu(mainWnd.TrayMenu.Handle(), 11);
    ASSERT_NE(submenu, nullptr);
    ASSERT_EQ(GetMenuItemCount(submenu), 2);
    EXPECT_EQ(GetMenuState(submenu, 0, MF_BYPOSITION) & MF_CHECKED, 0u) << "unmarked again";
    EXPECT_NE(GetMenuState(submenu, 1, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_EQ(changer.favourites.Lines(), std::vector<std::string>{"C:\\Pics\\b.jpg"});
}

// A display change reaches the controller, which composes the pictures showing again once the
// changes have settled, through the timer like every other wake-up.
TEST_F(MainWndTest, ADisplayChangeComposesAgainOnceSettled) {
    Settings stored;
    stored.MultiMon = true;
    SaveSettings(stored, registry);
    onChange = [&] { changer.shown = {{"C:\\Pics\\a.jpg"}, {{0, 0, 8, 8}}}; };
    Start();
    Tick();
    ASSERT_EQ(changer.changes, 1);
    changer.recomposedAs = {{"C:\\Pics\\a.jpg", "C:\\Pics\\b.jpg"}, {{0, 0, 8, 8}, {8, 0, 8, 8}}};
    SendMessageA(mainWnd.Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(16, 8));
    EXPECT_TRUE(mainWnd.Timer.Enabled());
    Tick();
    EXPECT_TRUE(changer.recomposed.empty());
    Tick();
    EXPECT_EQ(changer.recomposed.size(), 1u);
    EXPECT_EQ(changer.changes, 1);
}

TEST_F(MainWndTest, AnUnlockOrAResumeChangesOnceSettledAndOtherSessionNewsNothing) {
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
        int changes;
    } cases[] = {
        {"unlock", WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1},
        {"resume", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 1},
        {"lock", WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0},
        {"suspend", WM_POWERBROADCAST, PBT_APMSUSPEND, 0},
    };
    Settings stored;
    stored.ChangeOnReturn = true;
    SaveSettings(stored, registry);
    Start();
    Tick();
    ASSERT_EQ(changer.changes, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.now += TrayController::kReturnQuietMs;
        const int before = changer.changes;
        SendMessageA(mainWnd.Handle(), c.message, c.wParam, 0);
        // Settled two seconds on: the change at the third tick, none after.
        for (int tick = 0; tick < 4; ++tick) {
            Tick();
        }
        EXPECT_EQ(changer.changes - before, c.changes);
    }
}

TEST_F(MainWndTest, PauseChecksTheItemAndStopsTheTimerUntilChosenAgain) {
    Start();
    changer.image = "sea.jpg";
    PostMessageA(mainWnd.Handle(), WM_COMMAND, MAKEWPARAM(mainWnd.TMPause.Id(), 0), 0);
    App().ProcessMessages();
    EXPECT_TRUE(mainWnd.TMPause.Checked());
    EXPECT_FALSE(mainWnd.Timer.Enabled());
    EXPECT_EQ(Tips().back(), "sea.jpg - 0:01 (paused)");
    EXPECT_EQ(options.captions.back(), "Time remaining: 0:01 (paused)");

    PostMessageA(mainWnd.Handle(), WM_COMMAND, MAKEWPARAM(mainWnd.TMPause.Id(), 0), 0);
    App().ProcessMessages();
    EXPECT_FALSE(mainWnd.TMPause.Checked());
    EXPECT_TRUE(mainWnd.Timer.Enabled());
    // Reset Timer through the menu: the count is the full interval.
    PostMessageA(mainWnd.Handle(), WM_COMMAND, MAKEWPARAM(mainWnd.TMResetTimer.Id(), 0), 0);
    App().ProcessMessages();
    EXPECT_EQ(controller.SecondsLeft(), 600);
}

TEST_F(MainWndTest, AFailingMenuCommandIsReportedAndTheProgramRunsOn) {
    Start();
    onChange = [] { throw Error("Is this a picture?"); };
    // The command as the menu posts it when the item is chosen.
    PostMessageA(mainWnd.Handle(), WM_COMMAND, MAKEWPARAM(mainWnd.TMChangeNow.Id(), 0), 0);
    App().ProcessMessages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Is this a picture?.");
    EXPECT_EQ(boxes[0].caption, "Wallvane");
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));

    PostMessageA(mainWnd.Handle(), WM_COMMAND, MAKEWPARAM(mainWnd.TMPause.Id(), 0), 0);
    App().ProcessMessages();
    EXPECT_TRUE(mainWnd.TMPause.Checked());
    EXPECT_FALSE(App().Terminated());
}

TEST_F(MainWndTest, OptionsIsGreyedWhileTheDialogIsOpenAndTicksGoOn) {
    Start();
    Tick(); // the first change; 600 seconds to the next
    bool greyedWhileOpen = false;
    options.form.whileOpen = [&] {
        greyedWhileOpen = !mainWnd.TMOptions.Enabled();
        // A left click on the icon while open only brings the dialog forward.
        SendMessageA(mainWnd.Handle(), kTrayIconMessage, 1, WM_LBUTTONUP);
        // Ticks arrive through the modal loop.
        clock.now += 1000;
        PostMessageA(mainWnd.Timer.Handle(), WM_TIMER, 1, 0);
        App().ProcessMessages();
    };
    SendMessageA(mainWnd.Handle(), kTrayIconMessage, 1, WM_LBUTTONUP);
    EXPECT_TRUE(greyedWhileOpen);
    EXPECT_EQ(options.showModals, 1);
    EXPECT_EQ(options.lastResult, mrOk);
    EXPECT_EQ(options.form.closes, 1);
    EXPECT_FALSE(options.form.Visible());
    EXPECT_TRUE(mainWnd.TMOptions.Enabled());
    EXPECT_EQ(controller.SecondsLeft(), 599);
    EXPECT_EQ(options.captions.back(), "Time remaining: 9:59");
}

TEST_F(MainWndTest, ExitWhileTheDialogIsOpenCancelsItRemovesTheIconAndEnds) {
    Start();
    options.form.whileOpen = [&] { mainWnd.TMExitClick(); };
    mainWnd.TMOptionsClick();
    EXPECT_EQ(options.cancels, 1);
    EXPECT_EQ(options.lastResult, mrCancel);
    EXPECT_FALSE(options.form.Visible());
    EXPECT_EQ(notificationArea.notifications.back().message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_TRUE(App().Terminated());
    EXPECT_TRUE(mainWnd.TMOptions.Enabled());
}

TEST_F(MainWndTest, ExitRemovesTheIconAndEndsTheLoop) {
    Start();
    PostMessageA(mainWnd.Handle(), WM_COMMAND, MAKEWPARAM(mainWnd.TMExit.Id(), 0), 0);
    App().Run();
    EXPECT_TRUE(App().Terminated());
    EXPECT_EQ(notificationArea.notifications.back().message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(options.cancels, 0);
}

// Windows Installer's Restart Manager, sign-out and shut-down ask first, then end the session;
// the process may be gone right after WM_ENDSESSION, so the icon must already be removed then.
TEST_F(MainWndTest, TheEndOfTheSessionRemovesTheIconAndEnds) {
    Start();
    EXPECT_EQ(SendMessageA(mainWnd.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP), TRUE);
    EXPECT_EQ(notificationArea.notifications.size(), 1u) << "asking changed nothing";
    EXPECT_FALSE(App().Terminated());
    SendMessageA(mainWnd.Handle(), WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
    EXPECT_EQ(notificationArea.notifications.back().message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_TRUE(App().Terminated());
}

TEST_F(MainWndTest, ASessionEndThatWasCancelledLeavesTheProgramRunning) {
    Start();
    SendMessageA(mainWnd.Handle(), WM_ENDSESSION, FALSE, ENDSESSION_CLOSEAPP);
    EXPECT_FALSE(App().Terminated());
    EXPECT_EQ(notificationArea.notifications.back().message, static_cast<DWORD>(NIM_ADD));
}

TEST_F(MainWndTest, TheSessionEndWhileTheDialogIsOpenCancelsItAndEnds) {
    Start();
    options.form.whileOpen = [&] {
        SendMessageA(mainWnd.Handle(), WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
    };
    mainWnd.TMOptionsClick();
    EXPECT_EQ(options.lastResult, mrCancel);
    EXPECT_EQ(notificationArea.notifications.back().message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_TRUE(App().Terminated());
}

TEST_F(MainWndTest, ThePointerOverTheIconBringsTheCountDownToTheTip) {
    Start();
    guards.displayReady = false;
    Tick();
    Tick();
    // Nothing changed since the last tick's tip: this one stays with the window.
    Tick();
    EXPECT_EQ(Tips().back(), " - 9:59");
    SendMessageA(mainWnd.Handle(), kTrayIconMessage, 1, WM_MOUSEMOVE);
    EXPECT_EQ(Tips().back(), " - 9:58");
    EXPECT_EQ(notificationArea.notifications.back().message, static_cast<DWORD>(NIM_MODIFY));
    Tick();
    EXPECT_EQ(Tips().back(), " - 9:57");
}

TEST_F(MainWndTest, OtherTrayMouseMessagesDoNothing) {
    Start();
    for (LPARAM mouse : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK}) {
        SendMessageA(mainWnd.Handle(), kTrayIconMessage, 1, mouse);
    }
    EXPECT_EQ(options.showModals, 0);
    EXPECT_EQ(notificationArea.notifications.size(), 1u);
}

// What another Wallvane.exe started with a switch sends. The answer comes before the command
// runs, so that neither a modal dialog nor a change holds the sender.
TEST_F(MainWndTest, ACommandFromAnotherInstanceRunsAfterTheAnswer) {
    Start();
    auto send = [this](TrayCommand command) {
        std::vector<uint8_t> bytes = EncodeCommand(command);
        COPYDATASTRUCT data = {kCommandTag, static_cast<DWORD>(bytes.size()), bytes.data()};
        return SendMessageA(mainWnd.Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    };
    onChange = [this] { changer.shown.paths = {"C:\\p" + std::to_string(changer.changes)}; };
    EXPECT_EQ(send(TrayCommand::ChangeNow), TRUE);
    EXPECT_EQ(changer.changes, 0);
    App().ProcessMessages();
    EXPECT_EQ(changer.changes, 1);
    send(TrayCommand::ChangeNow);
    EXPECT_EQ(send(TrayCommand::PreviousPicture), TRUE);
    App().ProcessMessages();
    EXPECT_EQ(changer.changes, 2);
    ASSERT_EQ(changer.shownAgain.size(), 1u);
    EXPECT_EQ(changer.shownAgain[0].paths, std::vector<std::string>{"C:\\p1"});

    EXPECT_EQ(send(TrayCommand::Suspend), TRUE);
    App().ProcessMessages();
    EXPECT_TRUE(mainWnd.TMPause.Checked());
    send(TrayCommand::Suspend);
    App().ProcessMessages();
    EXPECT_TRUE(controller.Paused()) << "Suspend never resumes";
    EXPECT_EQ(send(TrayCommand::Resume), TRUE);
    App().ProcessMessages();
    EXPECT_FALSE(mainWnd.TMPause.Checked());

    LRESULT answerWhileOpen = FALSE;
    options.form.whileOpen = [&] {
        answerWhileOpen = send(TrayCommand::Exit);
        App().ProcessMessages();
    };
    EXPECT_EQ(send(TrayCommand::Options), TRUE);
    EXPECT_EQ(options.showModals, 0);
    App().ProcessMessages();
    EXPECT_EQ(options.showModals, 1);
    EXPECT_EQ(answerWhileOpen, TRUE);
    EXPECT_EQ(options.cancels, 1);
    EXPECT_TRUE(App().Terminated());
}

TEST_F(MainWndTest, AMessageThatNamesNoSwitchsCommandIsRefused) {
    Start();
    const std::vector<uint8_t> changeNow = EncodeCommand(TrayCommand::ChangeNow);
    const struct {
        const char* what;
        ULONG_PTR tag;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"another tag", kCommandTag + 1, changeNow},
        {"no bytes", kCommandTag, {}},
        {"three bytes", kCommandTag, {changeNow.begin(), changeNow.end() - 1}},
        {"five bytes", kCommandTag, {1, 0, 0, 0, 0}},
        {"a command of the menu alone", kCommandTag, EncodeCommand(TrayCommand::ResetTimer)},
        {"no command at all", kCommandTag, {0x40, 0, 0, 0}},
    };
    for (const auto& entry : cases) {
        std::vector<uint8_t> bytes = entry.bytes;
        COPYDATASTRUCT data = {entry.tag, static_cast<DWORD>(bytes.size()),
                               bytes.empty() ? nullptr : bytes.data()};
        EXPECT_EQ(SendMessageA(mainWnd.Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)),
                  FALSE)
            << entry.what;
    }
    App().ProcessMessages();
    EXPECT_EQ(changer.changes, 0);
    EXPECT_EQ(controller.SecondsLeft(), 1);
    EXPECT_EQ(options.showModals, 0);
    EXPECT_FALSE(App().Terminated());
}

// The sending side, as Wallvane.exe with a switch uses it: it finds this process's main window
// by its class and caption, and its command arrives.
TEST_F(MainWndTest, AnotherInstanceFindsTheMainWindowAndItsCommandArrives) {
    EXPECT_EQ(FindRunningInstance(), nullptr);
    Start();
    HWND found = FindRunningInstance();
    ASSERT_EQ(found, mainWnd.Handle());
    EXPECT_TRUE(SendCommand(found, TrayCommand::ChangeNow));
    App().ProcessMessages();
    EXPECT_EQ(changer.changes, 1);
}

// Lets the application handle what arrives until done() holds, for at most a minute.
void ProcessMessagesUntil(const std::function<bool()>& done) {
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (!done() && GetTickCount64() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        App().ProcessMessages();
    }
}

// Wallvane.exe with a switch, as its exit code tells: 1 with none running; 0 when the running
// one took the command, also when it was busy meanwhile with a change longer than the system's
// bound for calling a window hung (5 s), which it runs after the change; 3 when the running one
// does not know the command (a newer Wallvane's switch reaching an older one).
TEST_F(MainWndTest, ASwitchWaitsForABusyInstanceAndEndsWithItsExitCode) {
    EXPECT_EQ(SendToRunningInstance(TrayCommand::ChangeNow), kExitNoInstance);
    Start();
    std::future<int> sent;
    onChange = [&] {
        if (changer.changes > 1) {
            return;
        }
        // Busy long enough to be taken for hung before the switch comes, and as long again
        // after it.
        Sleep(5500);
        sent = std::async(std::launch::async,
                          [] { return SendToRunningInstance(TrayCommand::ChangeNow); });
        Sleep(6000);
    };
    SendMessageA(mainWnd.Handle(), WM_COMMAND, CommandId(TrayCommand::ChangeNow), 0);
    ASSERT_TRUE(sent.valid());
    ProcessMessagesUntil([&] {
        return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
               changer.changes > 1;
    });
    EXPECT_EQ(sent.get(), kExitSent);
    EXPECT_EQ(changer.changes, 2) << "the switch's change follows the long one";

    constexpr auto kUnknown = static_cast<TrayCommand>(0x7FFF);
    std::future<int> refused =
        std::async(std::launch::async, [] { return SendToRunningInstance(kUnknown); });
    ProcessMessagesUntil(
        [&] { return refused.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_EQ(refused.get(), kExitNotDelivered);
    EXPECT_EQ(changer.changes, 2);
}

// Holds a combination for the thread, as another program would; let go at the end of the scope.
class HeldHotKey {
public:
    HeldHotKey(UINT modifiers, UINT key) : held_(RegisterHotKey(nullptr, kId, modifiers, key)) {}
    ~HeldHotKey() { Release(); }
    bool Held() const { return held_; }
    void Release() {
        if (held_) {
            UnregisterHotKey(nullptr, kId);
            held_ = false;
        }
    }

private:
    static constexpr int kId = 0x7000;
    bool held_;
};

// Whether somebody holds the combination: it cannot be registered now.
bool Taken(UINT modifiers, UINT key) { return !HeldHotKey(modifiers, key).Held(); }

TEST_F(MainWndTest, HotKeysAreRegisteredAtStartAndAgainAfterOk) {
    const int32_t ctrlAltN = MAKEWORD('N', HOTKEYF_CONTROL | HOTKEYF_ALT);
    const int32_t ctrlAltP = MAKEWORD('P', HOTKEYF_CONTROL | HOTKEYF_ALT);
    const int32_t shiftF9 = MAKEWORD(VK_F9, HOTKEYF_SHIFT);
    ASSERT_FALSE(Taken(MOD_CONTROL | MOD_ALT, 'N'));
    HeldHotKey other(MOD_CONTROL | MOD_ALT, 'N');
    ASSERT_TRUE(other.Held());
    settings.HotKeyNext = ctrlAltN;
    settings.HotKeyPrevious = ctrlAltP;
    SaveSettings(settings, registry);
    Start();
    // The combination held elsewhere is reported, and the other works.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The hot key Ctrl+Alt+N cannot be used: another program holds it.");
    EXPECT_EQ(boxes[0].caption, "Wallvane");
    EXPECT_TRUE(Taken(MOD_CONTROL | MOD_ALT, 'P'));

    // OK with the settings as they were: tried again, but not reported again.
    mainWnd.TMOptionsClick();
    EXPECT_EQ(boxes.size(), 1u);
    // Let go elsewhere, the next OK gets it.
    other.Release();
    mainWnd.TMOptionsClick();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Taken(MOD_CONTROL | MOD_ALT, 'N'));

    // OK after the dialog changed them: the old ones are let go, the new ones held.
    settings.HotKeyNext = shiftF9;
    settings.HotKeyPrevious = 0;
    mainWnd.TMOptionsClick();
    EXPECT_FALSE(Taken(MOD_CONTROL | MOD_ALT, 'N'));
    EXPECT_FALSE(Taken(MOD_CONTROL | MOD_ALT, 'P'));
    EXPECT_TRUE(Taken(MOD_SHIFT, VK_F9));
    EXPECT_EQ(boxes.size(), 1u);

    // A cancelled dialog registers nothing anew.
    settings.HotKeyNext = 0;
    options.form.whileOpen = [this] { options.CloseAsCancel(); };
    mainWnd.TMOptionsClick();
    EXPECT_EQ(options.lastResult, mrCancel);
    EXPECT_TRUE(Taken(MOD_SHIFT, VK_F9));
}

// Types the combination through the system's input, as a person at the keyboard does.
void Type(std::initializer_list<WORD> modifiers, WORD key) {
    std::vector<INPUT> inputs;
    const auto push = [&](WORD virtualKey, DWORD flags) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    for (WORD modifier : modifiers) {
        push(modifier, 0);
    }
    push(key, 0);
    push(key, KEYEVENTF_KEYUP);
    for (WORD modifier : modifiers) {
        push(modifier, KEYEVENTF_KEYUP);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The two rows' combinations swapped in the dialog: neither row may find the other holding
// its new combination, and each then gives its new command.
TEST_F(MainWndTest, SwappedHotKeysAreBothHeldAndGiveTheirNewCommands) {
    const int32_t ctrlAltN = MAKEWORD('N', HOTKEYF_CONTROL | HOTKEYF_ALT);
    const int32_t ctrlAltP = MAKEWORD('P', HOTKEYF_CONTROL | HOTKEYF_ALT);
    ASSERT_FALSE(Taken(MOD_CONTROL | MOD_ALT, 'N'));
    ASSERT_FALSE(Taken(MOD_CONTROL | MOD_ALT, 'P'));
    settings.HotKeyNext = ctrlAltN;
    settings.HotKeyPrevious = ctrlAltP;
    SaveSettings(settings, registry);
    Start();
    onChange = [this] { changer.shown.paths = {"C:\\p" + std::to_string(changer.changes)}; };
    // Two pictures shown, so that there is one to go back to.
    SendMessageA(mainWnd.Handle(), WM_COMMAND, CommandId(TrayCommand::ChangeNow), 0);
    SendMessageA(mainWnd.Handle(), WM_COMMAND, CommandId(TrayCommand::ChangeNow), 0);
    options.form.whileOpen = [this] {
        settings.HotKeyNext = ctrlAltP;
        settings.HotKeyPrevious = ctrlAltN;
    };
    mainWnd.TMOptionsClick();
    EXPECT_EQ(options.lastResult, mrOk);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_TRUE(Taken(MOD_CONTROL | MOD_ALT, 'N'));
    EXPECT_TRUE(Taken(MOD_CONTROL | MOD_ALT, 'P'));

    const int changes = changer.changes;
    const size_t shownAgain = changer.shownAgain.size();
    Type({VK_CONTROL, VK_MENU}, 'P');
    ProcessMessagesUntil([&] { return changer.changes > changes; });
    EXPECT_EQ(changer.changes, changes + 1) << "Ctrl+Alt+P changes the picture now";
    EXPECT_EQ(changer.shownAgain.size(), shownAgain);
    Type({VK_CONTROL, VK_MENU}, 'N');
    ProcessMessagesUntil([&] { return changer.shownAgain.size() > shownAgain; });
    EXPECT_EQ(changer.shownAgain.size(), shownAgain + 1) << "Ctrl+Alt+N goes back now";
    EXPECT_EQ(changer.changes, changes + 1);
}

// Both rows with one combination (the dialog refuses it, the registry may still hold it): the
// first row has it, and nobody is told that another program holds it.
TEST_F(MainWndTest, OneCombinationInBothRowsGoesToTheFirstWithoutAMessage) {
    const int32_t ctrlAltN = MAKEWORD('N', HOTKEYF_CONTROL | HOTKEYF_ALT);
    settings.HotKeyNext = ctrlAltN;
    settings.HotKeyPrevious = ctrlAltN;
    SaveSettings(settings, registry);
    Start();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    mainWnd.TMOptionsClick();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    const int changes = changer.changes;
    Type({VK_CONTROL, VK_MENU}, 'N');
    ProcessMessagesUntil([&] { return changer.changes > changes; });
    EXPECT_EQ(changer.changes, changes + 1) << "Ctrl+Alt+N is Next's";
}

TEST_F(MainWndTest, AHotKeyRunsItsCommandAndAnyOtherIdNothing) {
    Start();
    onChange = [this] { changer.shown.paths = {"C:\\p" + std::to_string(changer.changes)}; };
    for (const HotKeyRow& row : HotKeyRows()) {
        SCOPED_TRACE(row.id);
        const int changes = changer.changes;
        const size_t shownAgain = changer.shownAgain.size();
        SendMessageA(mainWnd.Handle(), WM_HOTKEY, static_cast<WPARAM>(row.id), 0);
        if (row.command == TrayCommand::ChangeNow) {
            EXPECT_EQ(changer.changes, changes + 1);
        } else if (row.command == TrayCommand::NextOnDisplay) {
            // One picture on the desktop: no display of its own to change.
            EXPECT_EQ(changer.changes, changes);
            EXPECT_TRUE(changer.displayChanged.empty());
        } else {
            ASSERT_EQ(row.command, TrayCommand::PreviousPicture);
            EXPECT_EQ(changer.shownAgain.size(), shownAgain + 1);
        }
        // Each command with something to act on: one picture before the next row's.
        SendMessageA(mainWnd.Handle(), WM_COMMAND, CommandId(TrayCommand::ChangeNow), 0);
        SendMessageA(mainWnd.Handle(), WM_COMMAND, CommandId(TrayCommand::ChangeNow), 0);
    }
    const int changes = changer.changes;
    // No row's id, and one of the system's own (negative) ids.
    for (int id : {0, 3, IDHOT_SNAPWINDOW}) {
        SendMessageA(mainWnd.Handle(), WM_HOTKEY, static_cast<WPARAM>(id), 0);
    }
    EXPECT_EQ(changer.changes, changes);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace wv
