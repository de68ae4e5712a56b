// The form base and its modal loop, the timer's exception boundary, the application's
// message box.
#include "application.h"
#include "dpi_awareness.h"
#include "error.h"
#include "form.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wtsapi32.h>

namespace wv {
namespace {

constexpr UINT kStep = WM_APP + 11;

// A small pop-up window of its own class at the screen's corner.
void SmallPopup(FormParams& params, const char* className) {
    params.className = className;
    params.style = WS_POPUP;
    params.x = params.y = 0;
    params.width = params.height = 50;
}

// A form that runs the steps queued for it, one per posted message, while it is shown.
class ScriptedForm : public Form {
public:
    std::vector<std::function<void(ScriptedForm&)>> steps;
    bool useDialogTemplate = false;
    bool perMonitorDpi = false;
    bool refuseClose = false;
    int closes = 0;
    int shows = 0;
    // Runs when the window is being hidden.
    std::function<void()> onHide;

    void Post() { PostMessageA(Handle(), kStep, 0, 0); }

protected:
    void CreateParams(FormParams& params) override {
        SmallPopup(params, "WallvaneScriptedForm");
        params.perMonitorDpi = perMonitorDpi;
        if (useDialogTemplate) {
            // An empty dialog: style, position and size, no controls.
            static const struct {
                DLGTEMPLATE header;
                WORD menu, windowClass, title;
            } empty = {{WS_POPUP, 0, 0, 0, 0, 50, 50}, 0, 0, 0};
            params.dialogTemplate = &empty.header;
            params.dialogKeys = true;
        }
    }
    void FormShow() override {
        ++shows;
        Post();
    }
    void FormClose(CloseAction& action) override {
        ++closes;
        if (refuseClose) {
            refuseClose = false;
            action = CloseAction::None;
            Post();
        }
    }
    void Dispatch(Message& message) override {
        if (message.msg == kStep) {
            if (!steps.empty()) {
                auto step = steps.front();
                steps.erase(steps.begin());
                step(*this);
            }
            return;
        }
        if (message.msg == WM_SHOWWINDOW && message.wParam == FALSE && onHide) {
            onHide();
        }
        Form::Dispatch(message);
    }
};

class FormTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        App().Reset();
        App().messageBoxHook = [this](const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        };
        form.useDialogTemplate = GetParam();
    }
    void TearDown() override {
        App().messageBoxHook = nullptr;
        App().Reset();
    }
    ScriptedForm form;
    std::vector<std::string> boxes;
};

TEST_P(FormTest, ShowModalReturnsTheResultAHandlerSets) {
    form.steps.push_back([](ScriptedForm& f) {
        EXPECT_TRUE(f.Visible());
        EXPECT_TRUE(f.Modal());
        f.ModalResult = mrOk;
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.shows, 1);
    EXPECT_EQ(form.closes, 1);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(IsWindowVisible(form.Handle()));
    EXPECT_FALSE(form.Modal());
}

TEST_P(FormTest, CancelAndTheCloseBoxEndTheModalLoopWithCancel) {
    form.steps.push_back([](ScriptedForm& f) {
        // Esc reaches a dialog as IDCANCEL.
        SendMessageA(f.Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    form.steps.push_back([](ScriptedForm& f) { SendMessageA(f.Handle(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(form.closes, 2);
}

TEST_P(FormTest, FormCloseCanKeepTheFormOpen) {
    form.refuseClose = true;
    form.steps.push_back([](ScriptedForm& f) { f.ModalResult = mrCancel; });
    form.steps.push_back([](ScriptedForm& f) { f.ModalResult = mrOk; });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.closes, 2);
}

TEST_P(FormTest, AFailingHandlerInsideTheModalLoopIsShownAndTheLoopGoesOn) {
    form.steps.push_back([](ScriptedForm& f) {
        f.Post();
        throw Error("The disk is full");
    });
    form.steps.push_back([](ScriptedForm& f) { f.ModalResult = mrOk; });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(boxes, std::vector<std::string>{"The disk is full."});
}

TEST_P(FormTest, TerminateEndsTheModalLoopWithCancel) {
    form.steps.push_back([](ScriptedForm&) { App().Terminate(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_TRUE(App().Terminated());
}

TEST_P(FormTest, OtherVisibleWindowsAreDisabledWhileModal) {
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    bool enabledWhileModal = true;
    form.steps.push_back([&](ScriptedForm& f) {
        enabledWhileModal = IsWindowEnabled(other);
        f.ModalResult = mrOk;
    });
    // Enabled again before the modal form hides, so that the activation can go back to it.
    bool enabledAtHide = false;
    form.onHide = [&] { enabledAtHide = IsWindowEnabled(other); };
    form.ShowModal();
    EXPECT_FALSE(enabledWhileModal);
    EXPECT_TRUE(enabledAtHide);
    EXPECT_TRUE(IsWindowEnabled(other));
    DestroyWindow(other);
}

TEST_P(FormTest, ShowModalOnAVisibleFormFails) {
    form.Show();
    EXPECT_THROW(form.ShowModal(), Error);
    form.Hide();
}

// A form that asks for it is per-monitor DPI aware whatever the thread is, its handlers run so
// (and with them every window they make), and the thread's own context is left as it was; a form
// that does not ask has the thread's awareness. WindowDpiScope gives the thread the form's.
TEST_P(FormTest, APerMonitorFormIsPerMonitorAwareAndTheThreadKeepsItsAwareness) {
    const DpiAwareness awareness;
    if (!awareness.Available()) {
        GTEST_SKIP() << "no thread DPI awareness on this system";
    }
    const SystemAwareThread systemAware;
    const DPI_AWARENESS thread = awareness.Thread();
    ASSERT_EQ(thread, DPI_AWARENESS_SYSTEM_AWARE);

    for (bool perMonitor : {false, true}) {
        SCOPED_TRACE(perMonitor ? "per-monitor" : "as the thread");
        const DPI_AWARENESS expected = perMonitor ? DPI_AWARENESS_PER_MONITOR_AWARE : thread;
        ScriptedForm subject;
        subject.useDialogTemplate = GetParam();
        subject.perMonitorDpi = perMonitor;
        DPI_AWARENESS inHandler = DPI_AWARENESS_INVALID;
        DPI_AWARENESS madeInHandler = DPI_AWARENESS_INVALID;
        subject.steps.push_back([&](ScriptedForm& f) {
            inHandler = awareness.Thread();
            HWND made = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        nullptr, nullptr);
            madeInHandler = awareness.Window(made);
            DestroyWindow(made);
            f.ModalResult = mrOk;
        });
        EXPECT_EQ(awareness.Window(subject.Handle()), expected);
        EXPECT_EQ(awareness.Thread(), thread);
        {
            // What another window's handler does to this one, it can do in this one's awareness.
            const WindowDpiScope asTheForm(subject.Handle());
            EXPECT_EQ(awareness.Thread(), expected);
        }
        EXPECT_EQ(awareness.Thread(), thread);
        subject.ShowModal();
        EXPECT_EQ(inHandler, expected);
        EXPECT_EQ(madeInHandler, expected);
        EXPECT_EQ(awareness.Thread(), thread);
    }
    {
        const WindowDpiScope noWindow(nullptr);
        EXPECT_EQ(awareness.Thread(), thread);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowAndDialog, FormTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Dialog" : "Window"; });

TEST(TimerTest, AFailingHandlerIsShownAndTheTimerGoesOn) {
    App().Reset();
    std::vector<std::string> boxes;
    App().messageBoxHook = [&](const std::string& text, const std::string& caption, UINT flags) {
        boxes.push_back(text + "|" + caption + "|" + std::to_string(flags));
        return IDOK;
    };
    Timer timer;
    int ticks = 0;
    timer.OnTimer = [&] {
        if (++ticks == 1) {
            throw Error("x?");
        }
    };
    timer.SetInterval(USER_TIMER_MAXIMUM);
    // A disabled timer runs nothing, even for a stray tick.
    PostMessageA(timer.Handle(), WM_TIMER, 1, 0);
    App().ProcessMessages();
    EXPECT_EQ(ticks, 0);

    timer.SetEnabled(true);
    PostMessageA(timer.Handle(), WM_TIMER, 1, 0);
    PostMessageA(timer.Handle(), WM_TIMER, 1, 0);
    App().ProcessMessages();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(boxes,
              std::vector<std::string>{"x?.|Wallvane|" + std::to_string(MB_OK | MB_ICONERROR)});
    App().messageBoxHook = nullptr;
}

TEST(TimerTest, TicksArriveAtTheInterval) {
    App().Reset();
    Timer timer;
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(10);
    timer.SetEnabled(true);
    while (ticks < 3) {
        App().HandleMessage();
    }
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(ticks, 3);
}

// A form whose typed handlers record what they were given and take the message as told.
class RecordingForm : public Form {
public:
    static constexpr UINT kOwnMessage = WM_APP + 12;
    bool handles = true;
    std::vector<std::string> calls;

protected:
    void CreateParams(FormParams& params) override { SmallPopup(params, "WallvaneRecordingForm"); }
    bool Record(const std::string& call) {
        calls.push_back(call);
        return handles;
    }
    HBRUSH CtlColorStatic(HDC, HWND control) override {
        return Record(control == Handle() ? "colour of the form" : "colour")
                   ? GetSysColorBrush(COLOR_WINDOW)
                   : nullptr;
    }
    bool CursorOver(HWND window) override {
        return Record(window == Handle() ? "cursor over the form" : "cursor");
    }
    bool EndSession(bool ending) override { return Record(ending ? "ending" : "not ending"); }
    bool DisplayChange() override { return Record("displays"); }
    bool SessionChange(WPARAM event) override { return Record("session " + std::to_string(event)); }
    bool PowerBroadcast(WPARAM event) override { return Record("power " + std::to_string(event)); }
    bool CopyData(const COPYDATASTRUCT& data) override {
        return Record("data " + std::to_string(data.dwData) + " of " + std::to_string(data.cbData));
    }
    bool HotKey(int id) override { return Record("hot key " + std::to_string(id)); }
    bool SettingChange(const char* area) override { return Record(std::string("setting ") + area); }
    bool MeasureItem(MEASUREITEMSTRUCT& item) override {
        item.itemWidth = 77;
        return Record("measure " + std::to_string(item.itemID));
    }
    bool DrawItem(const DRAWITEMSTRUCT& item) override {
        return Record("draw " + std::to_string(item.itemID));
    }
    bool MenuChar(WPARAM wParam, LPARAM, LRESULT& result) override {
        result = MAKELRESULT(3, MNC_EXECUTE);
        return Record(std::string("letter ") + static_cast<char>(LOWORD(wParam)));
    }
    bool PrivateMessage(Message& message) override {
        if (message.msg != kOwnMessage) {
            return false;
        }
        message.result = 42;
        return Record("own " + std::to_string(message.wParam));
    }
};

// Each message reaches its typed handler with its parameters unpacked; a message the handler
// takes answers as the handler says, one it leaves answers as Windows' own handling does.
TEST(FormMessages, EachMessageReachesItsHandlerAndAnUnhandledOneIsWindowsOwn) {
    App().Reset();
    RecordingForm form;
    HWND window = form.Handle();
    HDC dc = GetDC(window);
    COPYDATASTRUCT data = {7, 3, const_cast<char*>("abc")};
    MEASUREITEMSTRUCT measure = {ODT_MENU, 0, 0x6001, 0, 0, 0};
    DRAWITEMSTRUCT draw = {ODT_MENU, 0, 0x6002, ODA_DRAWENTIRE, 0, nullptr, dc, {0, 0, 9, 9}, 0};
    const struct {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        const char* call;
        LRESULT handled; // the answer when the handler takes it
    } cases[] = {
        {WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window),
         "colour of the form", reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW))},
        {WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE),
         "cursor over the form", TRUE},
        {WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, "ending", 0},
        {WM_ENDSESSION, FALSE, 0, "not ending", 0},
        {WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768), "displays", 0},
        {WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1, "session 8", TRUE},
        {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, "power 18", TRUE},
        {WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), "data 7 of 3", TRUE},
        {WM_HOTKEY, 5, MAKELPARAM(MOD_CONTROL, 'N'), "hot key 5", 0},
        {WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("ImmersiveColorSet"),
         "setting ImmersiveColorSet", 0},
        {WM_SETTINGCHANGE, SPI_SETWORKAREA, 0, "setting ", 0},
        {WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure), "measure 24577", TRUE},
        {WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw), "draw 24578", TRUE},
        {WM_MENUCHAR, MAKEWPARAM('x', MF_POPUP), 0, "letter x", MAKELRESULT(3, MNC_EXECUTE)},
        {RecordingForm::kOwnMessage, 9, 0, "own 9", 42},
    };
    for (const bool handles : {true, false}) {
        form.handles = handles;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.call) + (handles ? ", handled" : ", left"));
            form.calls.clear();
            const LRESULT expected =
                handles ? c.handled : DefWindowProcA(window, c.msg, c.wParam, c.lParam);
            EXPECT_EQ(SendMessageA(window, c.msg, c.wParam, c.lParam), expected);
            EXPECT_EQ(form.calls, std::vector<std::string>{c.call});
        }
    }
    EXPECT_EQ(measure.itemWidth, 77u);
    ReleaseDC(window, dc);
}

TEST(ApplicationTest, NonStandardExceptionsAreShownToo) {
    App().Reset();
    std::vector<std::string> boxes;
    App().messageBoxHook = [&](const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDOK;
    };
    ExceptionBoundary([] { throw 42; });
    ExceptionBoundary([] { throw Error(""); });
    EXPECT_EQ(boxes, (std::vector<std::string>{"Unknown exception.", ""}));
    App().messageBoxHook = nullptr;
}

} // namespace
} // namespace wv
