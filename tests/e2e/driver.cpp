// driver.exe: drives and inspects a running Wallvane.exe from outside, for the end-to-end
// scripts (tests/e2e/*.sh, through lib.sh). It is built with the program, for its architecture,
// and runs under the same Wine loader in the same prefix, so it shares the virtual desktop, the
// registry and the window manager with the program.
//
//   driver.exe [--desktop NAME] COMMAND [ARGS...]
//
// Exit codes: 0 the command did what it says or its condition holds, 1 it does not (a timeout,
// no such window), 2 wrong usage. What the command found goes to stdout, diagnostics to stderr.
// Every wait is bounded by the timeout given (seconds, fractions allowed).
//
// How the program is found: its main window is hidden, of class "TMainWnd" with the caption
// "MainWnd". Windows are looked up among the top-level windows of the named desktop (default
// "shell", the prefix's virtual desktop) with OpenDesktopA + EnumDesktopWindows, so the driver
// finds them even when it was started outside that desktop.
//
// How the tray icon is seen: Wine's explorer draws every notification icon inside its taskbar
// window (class "Shell_TrayWnd") and gives each icon a tooltip control (class
// "tooltips_class32", owned by the taskbar) with one tool whose rectangle is the icon's place on
// the taskbar and whose text is the icon's tip. A hidden or removed icon's tool has an empty
// rectangle. The driver reads each tool from outside: it allocates a TTTOOLINFOW (as explorer's
// architecture lays it out: 64-bit also for the 32-bit driver of a prefix with both sides) and a
// text buffer inside explorer's process (VirtualAllocEx), has the control fill them
// (TTM_ENUMTOOLSW) and reads them back (ReadProcessMemory). That is the tip a person sees when the
// mouse rests on the icon. The tooltips do not name the icon's owner, so "icons" are all icons
// shown; in the test prefix only Wallvane adds icons (and hold-tray, beside it in
// scripts/measure-idle.sh).
#include "main_window_class.h"
#include "system_handle_list.h"

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <ddraw.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kMainClass = wv::kMainWindowClass;
constexpr const char* kMainCaption = wv::kMainWindowCaption;
constexpr const char* kAppTitle = "Wallvane";
constexpr UINT kTrayCallback = WM_USER + 1;
// The window class of an open pop-up menu.
constexpr const char* kMenuClass = "#32768";
// The bound of the waits the commands make on their own (a menu opening or closing, a message
// box closing): these take a fraction of a second, but much longer on a loaded machine.
constexpr double kStepBound = 30;

std::string g_desktop = "shell";

using Clock = std::chrono::steady_clock;

struct Window {
    HWND handle;
    std::string className;
    std::string caption;
    DWORD processId;
    bool visible;
    RECT rect;
};

std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window) {
    char text[1024] = {};
    // WM_GETTEXT through SendMessageTimeout: a hung owner must not hang the driver.
    DWORD_PTR length = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &length);
    return text;
}

Window Describe(HWND window) {
    Window w{window, ClassOf(window), TextOf(window), 0, IsWindowVisible(window) != FALSE, {}};
    GetWindowThreadProcessId(window, &w.processId);
    GetWindowRect(window, &w.rect);
    return w;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The top-level windows of the desktop, topmost first.
std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> windows;
    HDESK desktop =
        OpenDesktopA(g_desktop.c_str(), 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE);
    if (desktop) {
        EnumDesktopWindows(desktop, CollectWindow, reinterpret_cast<LPARAM>(&windows));
        CloseDesktop(desktop);
    } else {
        // No desktop of that name: the driver itself runs in the program's desktop then.
        EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    }
    return windows;
}

std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<HWND> windows;
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HWND FindMainWindow() {
    for (HWND window : TopLevelWindows()) {
        if (ClassOf(window) == kMainClass && TextOf(window) == kMainCaption)
            return window;
    }
    return nullptr;
}

// Polls condition every 100 ms until it holds or timeoutSeconds have passed; tests it once
// more at the end, so a zero timeout is a single test.
template <typename Condition> bool WaitFor(double timeoutSeconds, Condition condition) {
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000));
    while (Clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

// A message box of the program: a visible dialog (class #32770) with the application title as
// caption. Returns its text (the non-empty Static child) in text.
HWND FindMessageBox(std::string* text) {
    for (HWND window : TopLevelWindows()) {
        if (!IsWindowVisible(window) || ClassOf(window) != "#32770" || TextOf(window) != kAppTitle)
            continue;
        for (HWND child : ChildWindows(window)) {
            if (ClassOf(child) != "Static")
                continue;
            std::string childText = TextOf(child);
            if (childText.empty())
                continue;
            if (text)
                *text = childText;
            return window;
        }
    }
    return nullptr;
}

// One icon on the taskbar, as its tooltip tells.
struct TrayIconInfo {
    std::wstring tip;
    RECT screenRect;
};

std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    return result;
}

// TTTOOLINFOW as a 64-bit process lays it out. The explorer of a prefix with both sides is
// 64-bit whatever the program's build: a 32-bit driver (the product's build) has it fill this.
struct ToolInfo64 {
    UINT cbSize;
    UINT uFlags;
    UINT64 hwnd;
    UINT64 uId;
    RECT rect;
    UINT64 hinst;
    UINT64 lpszText;
    UINT64 lParam;
    UINT64 lpReserved;
};
static_assert(sizeof(ToolInfo64) == 72, "the 64-bit TTTOOLINFOW");

void SetText(TTTOOLINFOW& info, char* remote) { info.lpszText = reinterpret_cast<LPWSTR>(remote); }
void SetText(ToolInfo64& info, char* remote) { info.lpszText = reinterpret_cast<UINT_PTR>(remote); }
HWND HwndOf(const TTTOOLINFOW& info) { return info.hwnd; }
HWND HwndOf(const ToolInfo64& info) {
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(info.hwnd));
}

// True when process is 64-bit and this driver is not (a WoW64 process itself).
bool OtherIs64Bit(HANDLE process) {
    BOOL selfWow = FALSE, otherWow = FALSE;
    return IsWow64Process(GetCurrentProcess(), &selfWow) && selfWow &&
           IsWow64Process(process, &otherWow) && !otherWow;
}

// Has the tooltip control fill each of its tools, laid out as Info, in the block remote of the
// control's process (the record first, its text at kTextOffset) and reads them back. Returns
// false when the process could not be reached.
template <typename Info>
bool EnumTools(HANDLE process, HWND tooltip, HWND tray, char* remote,
               std::vector<TrayIconInfo>& icons) {
    constexpr size_t kTextOffset = 1024, kTextChars = 1024;
    static_assert(sizeof(Info) <= kTextOffset, "the record fits before its text");
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutW(tooltip, TTM_GETTOOLCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count))
        return false;
    for (DWORD_PTR i = 0; i < count; ++i) {
        Info info = {};
        info.cbSize = sizeof info;
        SetText(info, remote + kTextOffset);
        const WCHAR empty[1] = {0};
        DWORD_PTR found = 0;
        if (!WriteProcessMemory(process, remote, &info, sizeof info, nullptr) ||
            !WriteProcessMemory(process, remote + kTextOffset, empty, sizeof empty, nullptr) ||
            !SendMessageTimeoutW(tooltip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(remote),
                                 SMTO_ABORTIFHUNG, 2000, &found))
            return false;
        if (!found)
            continue;
        std::vector<WCHAR> text(kTextChars + 1, 0);
        if (!ReadProcessMemory(process, remote, &info, sizeof info, nullptr) ||
            !ReadProcessMemory(process, remote + kTextOffset, text.data(), 2 * kTextChars, nullptr))
            return false;
        // An empty rectangle: the icon is not shown (hidden, or removed and not yet gone).
        if (IsRectEmpty(&info.rect))
            continue;
        RECT rect = info.rect;
        const HWND owner = HwndOf(info);
        MapWindowPoints(owner ? owner : tray, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        icons.push_back({text.data(), rect});
    }
    return true;
}

// Reads the tools of one tooltip control in another process, in that process's own layout.
// Returns false when the process could not be reached.
bool ReadTools(HWND tooltip, HWND tray, std::vector<TrayIconInfo>& icons) {
    DWORD processId = 0;
    GetWindowThreadProcessId(tooltip, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                                     PROCESS_QUERY_LIMITED_INFORMATION,
                                 FALSE, processId);
    if (!process)
        return false;
    constexpr size_t kSize = 1024 + 2 * 1024;
    char* remote = static_cast<char*>(
        VirtualAllocEx(process, nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    bool ok = remote != nullptr;
    if (ok)
        ok = OtherIs64Bit(process) ? EnumTools<ToolInfo64>(process, tooltip, tray, remote, icons)
                                   : EnumTools<TTTOOLINFOW>(process, tooltip, tray, remote, icons);
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return ok;
}

// The icons shown on the taskbar, right to left. Sets reachable to false when a tooltip could
// not be read (the caller then does not conclude that an icon is absent).
std::vector<TrayIconInfo> TrayIcons(bool* reachable = nullptr) {
    std::vector<TrayIconInfo> icons;
    bool allRead = true;
    const std::vector<HWND> windows = TopLevelWindows();
    for (HWND tray : windows) {
        if (ClassOf(tray) != "Shell_TrayWnd")
            continue;
        for (HWND window : windows) {
            if (ClassOf(window) == TOOLTIPS_CLASSA && GetWindow(window, GW_OWNER) == tray)
                allRead = ReadTools(window, tray, icons) && allRead;
        }
    }
    if (reachable)
        *reachable = allRead;
    return icons;
}

double Seconds(const char* text) {
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || *end || value < 0) {
        std::fprintf(stderr, "driver: not a number of seconds: %s\n", text);
        std::exit(2);
    }
    return value;
}

int Usage() {
    std::fputs(
        "usage: driver.exe [--desktop NAME] COMMAND [ARGS]\n"
        "  hold SECONDS              wait for the desktop's taskbar, print ready, then stay\n"
        "                            alive for SECONDS (keeps the Wine desktop up)\n"
        "  main-window TIMEOUT       wait for the program's main window; print handle and pid\n"
        "  no-main-window TIMEOUT    wait until the main window is gone\n"
        "  wait-window CLASS TIMEOUT wait for a visible top-level window of CLASS; print its\n"
        "                            handle and left top right bottom\n"
        "  no-window CLASS TIMEOUT   wait until no top-level window of CLASS is visible\n"
        "  tray left|right           post the tray callback with WM_LBUTTONUP / WM_RBUTTONUP\n"
        "  come-back unlock|resume   post a session unlock (WM_WTSSESSION_CHANGE) or a resume\n"
        "                            from sleep (WM_POWERBROADCAST) to the main window\n"
        "  setting-change AREA       broadcast WM_SETTINGCHANGE naming AREA (ImmersiveColorSet:\n"
        "                            the app mode changed)\n"
        "  key KEY...                press and release keys as keyboard input (a letter or digit,\n"
        "                            escape, return, up, down); they go where a person's\n"
        "                            typing goes: to the foreground window, or an open menu\n"
        "  command NAME              choose a tray-menu command: options, change-now,\n"
        "                            previous-picture, next-on-display, pause, reset-timer,\n"
        "                            never-show, favourite, exit\n"
        "                            (opens the menu with the tray callback for a right click,\n"
        "                            types the item's underlined letter)\n"
        "  msgbox TIMEOUT [dismiss]  wait for a message box captioned Wallvane, print its text,\n"
        "                            press its OK button when dismiss is given\n"
        "  no-msgbox SECONDS         succeed when no such message box shows within SECONDS\n"
        "  dialog-texts CAPTION TIMEOUT\n"
        "                            wait for a visible window whose caption matches the regex\n"
        "                            CAPTION; print each of its controls as CLASS, a tab and\n"
        "                            its text, one a line\n"
        "  dialog-press CAPTION TEXT TIMEOUT\n"
        "                            in that window, click the enabled button whose text is\n"
        "                            TEXT (with its & marks)\n"
        "  dialog-select CAPTION AFTER ITEM TIMEOUT\n"
        "                            in that window, choose item ITEM (from 0) of the first list\n"
        "                            box after the control whose text is AFTER, telling the\n"
        "                            window as a click does\n"
        "  icons                     print the tip of every taskbar icon, one a line\n"
        "  wait-tip REGEX TIMEOUT    wait for an icon whose tip matches REGEX; print the tip\n"
        "  no-tip REGEX TIMEOUT      wait until no icon's tip matches REGEX\n"
        "  icon-rect REGEX           print left top right bottom of the matching icon\n"
        "  clear-wallpaper           set the desktop wallpaper to none\n"
        "  display-mode W H          set the primary display's mode to W x H for this session\n"
        "  windows                   list the desktop's windows (for diagnosis)\n"
        "  change-now-wait TIMEOUT   choose Change Now and wait until the change has ended: the\n"
        "                            wallpaper set prints \"changed SECONDS\"; a message box of\n"
        "                            the program prints \"error SECONDS TEXT\" and is closed;\n"
        "                            then waits until the main window answers again\n"
        "  sample main|PID|HWND|NAME.exe\n"
        "                            print the resources of a process (the main window's, a\n"
        "                            decimal process id's, a hex window handle's, or the first\n"
        "                            other process of an executable name) as one line of\n"
        "                            name=value: handles, gdi, user (objects), private\n"
        "                            (PrivateUsage), commit (committed private bytes),\n"
        "                            workingset, cpu (kernel + user seconds), and where each\n"
        "                            count came from\n"
        "  hold-ddraw SECONDS        hold a hidden window and DirectDraw as Wallvane does, and\n"
        "                            nothing else; print ready PID, then stay SECONDS\n"
        "  hold-tray SECONDS         hold a hidden window with a tray icon and no DirectDraw,\n"
        "                            and nothing else; print ready PID, then stay SECONDS\n"
        "  hold-ticking SECONDS      as hold-tray, with DirectDraw made and released once\n"
        "                            before and a one-second timer whose ticks do nothing\n"
        "  busy-main BUSY take|refuse SECONDS\n"
        "                            a stand-in for a running Wallvane busy with a long change:\n"
        "                            a hidden window of its main window's class and caption;\n"
        "                            prints ready PID, looks at no message for BUSY seconds\n"
        "                            (printing hung once the system would call it so, after\n"
        "                            5.5 s), then answers the first command sent to it with\n"
        "                            TRUE (take) or FALSE (refuse), prints took or refused and\n"
        "                            ends; fails when none came within SECONDS\n",
        stderr);
    return 2;
}

int MainWindow(double timeout) {
    HWND window = nullptr;
    if (!WaitFor(timeout, [&] { return (window = FindMainWindow()) != nullptr; })) {
        std::fprintf(stderr, "driver: no main window (class %s) after %g s\n", kMainClass, timeout);
        return 1;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    std::printf("%p %lu\n", static_cast<void*>(window), static_cast<unsigned long>(processId));
    return 0;
}

int NoMainWindow(double timeout) {
    if (WaitFor(timeout, [] { return FindMainWindow() == nullptr; }))
        return 0;
    std::fprintf(stderr, "driver: the main window still exists after %g s\n", timeout);
    return 1;
}

HWND FindVisible(const std::string& className) {
    for (HWND window : TopLevelWindows()) {
        if (IsWindowVisible(window) && ClassOf(window) == className)
            return window;
    }
    return nullptr;
}

int WaitWindow(const std::string& className, double timeout, bool print = true) {
    HWND window = nullptr;
    if (!WaitFor(timeout, [&] { return (window = FindVisible(className)) != nullptr; })) {
        std::fprintf(stderr, "driver: no visible window of class %s after %g s\n",
                     className.c_str(), timeout);
        return 1;
    }
    if (!print)
        return 0;
    RECT rect = {};
    GetWindowRect(window, &rect);
    std::printf("%p %ld %ld %ld %ld\n", static_cast<void*>(window), rect.left, rect.top, rect.right,
                rect.bottom);
    return 0;
}

int NoWindow(const std::string& className, double timeout) {
    if (WaitFor(timeout, [&] { return FindVisible(className) == nullptr; }))
        return 0;
    std::fprintf(stderr, "driver: a window of class %s is still visible after %g s\n",
                 className.c_str(), timeout);
    return 1;
}

// The keeper: the first program of the desktop, which it keeps up while it lives. A second
// Wine program started while the desktop is still being set up can stall it, so the keeper
// itself waits for the taskbar and then says "ready"; the scripts start nothing else before.
int Hold(double seconds) {
    if (!WaitFor(120, [] { return FindVisible("Shell_TrayWnd") != nullptr; })) {
        std::fputs("driver: the desktop shows no taskbar after 120 s\n", stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
    return 0;
}

int Post(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = FindMainWindow();
    if (!window) {
        std::fputs("driver: no main window to post to\n", stderr);
        return 1;
    }
    if (!PostMessageA(window, message, wParam, lParam)) {
        std::fprintf(stderr, "driver: PostMessage failed (%lu)\n", GetLastError());
        return 1;
    }
    return 0;
}

int ComeBack(const std::string& how) {
    if (how == "unlock")
        return Post(WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    if (how == "resume")
        return Post(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    return Usage();
}

// Windows' own way of telling every top-level window that a setting changed: a broadcast of
// WM_SETTINGCHANGE naming the area (the app mode's is "ImmersiveColorSet").
int SettingChange(const std::string& area) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area.c_str()),
                        SMTO_ABORTIFHUNG, 5000, &result);
    return 0;
}

int Tray(const std::string& button) {
    if (button == "left")
        return Post(kTrayCallback, 1, WM_LBUTTONUP);
    if (button == "right")
        return Post(kTrayCallback, 1, WM_RBUTTONUP);
    return Usage();
}

// Keyboard input through SendInput: Wine routes it like the keyboard's own input, to the
// thread of the foreground window, where an open menu's tracking loop reads it. (Keys typed
// on the X display with xdotool do not reach Wine's virtual desktop without a window manager.)
int Keys(const std::vector<std::string>& keys) {
    struct Named {
        const char* name;
        WORD key;
    };
    static const Named kNamed[] = {
        {"escape", VK_ESCAPE}, {"return", VK_RETURN}, {"up", VK_UP}, {"down", VK_DOWN}};
    for (const std::string& key : keys) {
        WORD virtualKey = 0;
        if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
            virtualKey = static_cast<WORD>(std::toupper(static_cast<unsigned char>(key[0])));
        } else {
            for (const Named& named : kNamed) {
                if (key == named.name)
                    virtualKey = named.key;
            }
        }
        if (!virtualKey)
            return Usage();
        INPUT input[2] = {};
        input[0].type = INPUT_KEYBOARD;
        input[0].ki.wVk = virtualKey;
        input[1] = input[0];
        input[1].ki.dwFlags = KEYEVENTF_KEYUP;
        if (SendInput(2, input, sizeof(INPUT)) != 2) {
            std::fprintf(stderr, "driver: SendInput failed (%lu)\n", GetLastError());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

// Chooses a tray-menu command as a person does: the shell's callback for a right click on the
// icon opens the menu, and the item's underlined letter chooses it. So the command runs through
// the program's own menu, whatever command ids the program gives its items.
int Command(const std::string& name) {
    struct Entry {
        const char* name;
        const char* key;
    };
    // The captions: "&Options...", "&Change Now", "Pre&vious Picture", "Next on This &Display",
    // "&Pause", "&Reset Timer", "&Never Show This Picture", "Favo&urite", "E&xit".
    static const Entry kCommands[] = {
        {"options", "o"},         {"change-now", "c"}, {"previous-picture", "v"},
        {"next-on-display", "d"}, {"pause", "p"},      {"reset-timer", "r"},
        {"never-show", "n"},      {"favourite", "u"},  {"exit", "x"},
    };
    const char* key = nullptr;
    for (const Entry& entry : kCommands) {
        if (name == entry.name)
            key = entry.key;
    }
    if (!key)
        return Usage();
    if (int status = Post(kTrayCallback, 1, WM_RBUTTONUP))
        return status;
    if (WaitWindow(kMenuClass, kStepBound, false) != 0)
        return 1;
    if (int status = Keys({key}))
        return status;
    return NoWindow(kMenuClass, kStepBound);
}

int MsgBox(double timeout, bool dismiss) {
    std::string text;
    HWND box = nullptr;
    if (!WaitFor(timeout, [&] { return (box = FindMessageBox(&text)) != nullptr; })) {
        std::fprintf(stderr, "driver: no message box after %g s\n", timeout);
        return 1;
    }
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    if (!dismiss)
        return 0;
    HWND ok = GetDlgItem(box, IDOK);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    if (WaitFor(kStepBound, [&] { return !IsWindow(box) || !IsWindowVisible(box); }))
        return 0;
    std::fputs("driver: the message box did not close\n", stderr);
    return 1;
}

int NoMsgBox(double seconds) {
    std::string text;
    if (WaitFor(seconds, [&] { return FindMessageBox(&text) != nullptr; })) {
        std::printf("%s\n", text.c_str());
        std::fputs("driver: a message box is shown\n", stderr);
        return 1;
    }
    return 0;
}

int Icons() {
    bool reachable = true;
    const std::vector<TrayIconInfo> icons = TrayIcons(&reachable);
    for (const TrayIconInfo& icon : icons)
        std::printf("%s\n", Utf8(icon.tip).c_str());
    if (!reachable)
        std::fputs("driver: a taskbar tooltip could not be read\n", stderr);
    return icons.empty() ? 1 : 0;
}

std::regex Pattern(const std::string& text) {
    try {
        return std::regex(text, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        std::fprintf(stderr, "driver: bad regular expression: %s\n", text.c_str());
        std::exit(2);
    }
}

// --- The controls of an open dialog of the program.

// Waits up to timeout for a visible top-level window whose caption matches regex, then returns
// what act returns for it (0 done, 1 not); 1 when no such window came.
template <typename Act> int WithDialog(const std::string& regex, double timeout, Act act) {
    const std::regex pattern = Pattern(regex);
    HWND dialog = nullptr;
    const bool found = WaitFor(timeout, [&] {
        for (HWND window : TopLevelWindows())
            if (IsWindowVisible(window) && std::regex_search(TextOf(window), pattern)) {
                dialog = window;
                return true;
            }
        return false;
    });
    if (!found) {
        std::fprintf(stderr, "driver: no visible window captioned /%s/ after %g s\n", regex.c_str(),
                     timeout);
        return 1;
    }
    return act(dialog);
}

// Prints each control of the dialog as CLASS, a tab and its text, one a line, in their order.
int DialogTexts(const std::string& caption, double timeout) {
    return WithDialog(caption, timeout, [](HWND dialog) {
        for (HWND child : ChildWindows(dialog))
            std::printf("%s\t%s\n", ClassOf(child).c_str(), TextOf(child).c_str());
        return 0;
    });
}

// Presses the enabled button of the dialog whose text is exactly text (with its & marks), as a
// click does: the dialog hears of it when its own thread gets to it.
int DialogPress(const std::string& caption, const std::string& text, double timeout) {
    return WithDialog(caption, timeout, [&](HWND dialog) {
        for (HWND child : ChildWindows(dialog))
            if (_stricmp(ClassOf(child).c_str(), "Button") == 0 && TextOf(child) == text &&
                IsWindowEnabled(child)) {
                return PostMessageA(child, BM_CLICK, 0, 0) ? 0 : 1;
            }
        std::fprintf(stderr, "driver: no enabled button \"%s\" in the dialog\n", text.c_str());
        return 1;
    });
}

// Chooses item (counted from 0) of the first list box that follows the control whose text is
// after, in the order of the dialog's controls, as a person's click does: the selection, then
// the list box's notification to the dialog. Only messages without pointers go to the dialog's
// process: the system does not carry a list box's texts across processes everywhere.
int DialogSelect(const std::string& caption, const std::string& after, long item, double timeout) {
    return WithDialog(caption, timeout, [&](HWND dialog) {
        bool passed = false;
        for (HWND list : ChildWindows(dialog)) {
            if (!passed) {
                passed = TextOf(list) == after;
                continue;
            }
            if (_stricmp(ClassOf(list).c_str(), "ListBox") != 0)
                continue;
            DWORD_PTR count = 0;
            DWORD_PTR chosen = 0;
            if (!SendMessageTimeoutA(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count) ||
                item < 0 || static_cast<DWORD_PTR>(item) >= count) {
                std::fprintf(stderr, "driver: the list box has no item %ld\n", item);
                return 1;
            }
            if (!SendMessageTimeoutA(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0,
                                     SMTO_ABORTIFHUNG, 2000, &chosen) ||
                static_cast<LRESULT>(chosen) != item)
                return 1;
            const WORD id = static_cast<WORD>(GetDlgCtrlID(list));
            return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE),
                                reinterpret_cast<LPARAM>(list))
                       ? 0
                       : 1;
        }
        std::fprintf(stderr, "driver: no list box after \"%s\" in the dialog\n", after.c_str());
        return 1;
    });
}

bool FindIcon(const std::regex& pattern, TrayIconInfo* found, bool* reachable) {
    for (const TrayIconInfo& icon : TrayIcons(reachable)) {
        if (std::regex_search(Utf8(icon.tip), pattern)) {
            if (found)
                *found = icon;
            return true;
        }
    }
    return false;
}

int WaitTip(const std::string& regex, double timeout) {
    const std::regex pattern = Pattern(regex);
    TrayIconInfo icon;
    if (WaitFor(timeout, [&] { return FindIcon(pattern, &icon, nullptr); })) {
        std::printf("%s\n", Utf8(icon.tip).c_str());
        return 0;
    }
    std::fprintf(stderr, "driver: no icon's tip matches /%s/ after %g s; tips now:\n",
                 regex.c_str(), timeout);
    for (const TrayIconInfo& other : TrayIcons())
        std::fprintf(stderr, "  %s\n", Utf8(other.tip).c_str());
    return 1;
}

int NoTip(const std::string& regex, double timeout) {
    const std::regex pattern = Pattern(regex);
    bool reachable = true;
    if (WaitFor(timeout, [&] { return !FindIcon(pattern, nullptr, &reachable) && reachable; }))
        return 0;
    std::fprintf(stderr, "driver: an icon's tip still matches /%s/ after %g s\n", regex.c_str(),
                 timeout);
    return 1;
}

int IconRect(const std::string& regex) {
    TrayIconInfo icon;
    if (!FindIcon(Pattern(regex), &icon, nullptr)) {
        std::fprintf(stderr, "driver: no icon's tip matches /%s/\n", regex.c_str());
        return 1;
    }
    std::printf("%ld %ld %ld %ld\n", icon.screenRect.left, icon.screenRect.top,
                icon.screenRect.right, icon.screenRect.bottom);
    return 0;
}

int ClearWallpaper() {
    char none[1] = "";
    return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, none,
                                 SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)
               ? 0
               : 1;
}

// Sets the primary display's mode to width x height for this session only (no registry
// change), as a docking station or a resolution change does; the system sends WM_DISPLAYCHANGE
// to every top-level window. Prints the mode in force afterwards.
int DisplayMode(const std::string& width, const std::string& height) {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(std::strtoul(width.c_str(), nullptr, 10));
    mode.dmPelsHeight = static_cast<DWORD>(std::strtoul(height.c_str(), nullptr, 10));
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const LONG result = ChangeDisplaySettingsExA(nullptr, &mode, nullptr, 0, nullptr);
    DEVMODEA now = {};
    now.dmSize = sizeof now;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &now);
    std::printf("%lu %lu\n", now.dmPelsWidth, now.dmPelsHeight);
    if (result != DISP_CHANGE_SUCCESSFUL) {
        std::fprintf(stderr, "driver: ChangeDisplaySettingsEx answered %ld\n", result);
        return 1;
    }
    return 0;
}

int Windows() {
    for (HWND top : TopLevelWindows()) {
        for (HWND window : [&] {
                 std::vector<HWND> all{top};
                 for (HWND child : ChildWindows(top))
                     all.push_back(child);
                 return all;
             }()) {
            const Window w = Describe(window);
            std::printf("%s%p pid %lu %s class \"%s\" text \"%s\" (%ld,%ld)-(%ld,%ld)\n",
                        window == top ? "" : "    ", static_cast<void*>(w.handle),
                        static_cast<unsigned long>(w.processId), w.visible ? "visible" : "hidden",
                        w.className.c_str(), w.caption.c_str(), w.rect.left, w.rect.top,
                        w.rect.right, w.rect.bottom);
        }
    }
    return 0;
}

// --- Change Now, waited for.

// Set by the listener's window procedure when the desktop wallpaper was set.
bool g_wallpaperSet = false;

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTINGCHANGE && wParam == SPI_SETDESKWALLPAPER)
        g_wallpaperSet = true;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Change Now through the menu, then the end of the change. Every change that succeeds ends by
// setting the desktop wallpaper with SPIF_SENDCHANGE, which sends WM_SETTINGCHANGE for
// SPI_SETDESKWALLPAPER to every top-level window, this driver's hidden listener among them; a
// change that fails shows the program's message box instead. (The temporary bitmap's time or the
// wallpaper's value do not tell: a bitmap picture picked twice in a row changes neither.) Once
// the outcome is seen, a message sent to the main window returns when its thread takes messages
// again, that is when the change is done.
int ChangeNowWait(double timeout) {
    const auto start = Clock::now();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ListenerProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "WallvaneDriverListener";
    RegisterClassA(&windowClass);
    HWND listener = CreateWindowExA(WS_EX_TOOLWINDOW, windowClass.lpszClassName, "", WS_POPUP, 0, 0,
                                    0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!listener) {
        std::fprintf(stderr, "driver: cannot create the listener window (%lu)\n", GetLastError());
        return 1;
    }
    const auto pump = [] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    };
    if (int status = Command("change-now")) {
        DestroyWindow(listener);
        return status;
    }
    const auto deadline = start + std::chrono::milliseconds(static_cast<long long>(timeout * 1000));
    std::string text;
    HWND box = nullptr;
    for (;;) {
        pump();
        if (g_wallpaperSet || (box = FindMessageBox(&text)) != nullptr)
            break;
        if (Clock::now() >= deadline) {
            DestroyWindow(listener);
            std::fprintf(stderr,
                         "driver: Change Now set no wallpaper and showed no message box in %g s\n",
                         timeout);
            return 1;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    DestroyWindow(listener);
    if (!g_wallpaperSet) {
        HWND ok = GetDlgItem(box, IDOK);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
        if (!WaitFor(kStepBound, [&] { return !IsWindow(box) || !IsWindowVisible(box); })) {
            std::fputs("driver: the message box did not close\n", stderr);
            return 1;
        }
    }
    HWND window = FindMainWindow();
    DWORD_PTR result = 0;
    if (!window || !SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL,
                                        static_cast<UINT>(timeout * 1000), &result)) {
        std::fputs("driver: the main window does not answer after the change\n", stderr);
        return 1;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (g_wallpaperSet)
        std::printf("changed %.2f\n", seconds);
    else
        std::printf("error %.2f %s\n", seconds, text.c_str());
    return 0;
}

// --- Resources of a process.

// The process of the main window, of a window handle in hex (as main-window prints it), of a
// process id in decimal, or of an executable's name (NAME.exe, another process than this one).
DWORD TargetProcess(const std::string& target) {
    DWORD processId = 0;
    if (target == "main") {
        HWND window = FindMainWindow();
        if (window)
            GetWindowThreadProcessId(window, &processId);
        return processId;
    }
    char* end = nullptr;
    if (target.size() < 10 && target.find_first_not_of("0123456789") == std::string::npos)
        return static_cast<DWORD>(std::strtoul(target.c_str(), &end, 10));
    if (target.size() > 4 && _stricmp(target.c_str() + target.size() - 4, ".exe") == 0) {
        // The first other process of that executable name.
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return 0;
        PROCESSENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32First(snapshot, &entry); more && !processId;
             more = Process32Next(snapshot, &entry)) {
            if (_stricmp(entry.szExeFile, target.c_str()) == 0 &&
                entry.th32ProcessID != GetCurrentProcessId())
                processId = entry.th32ProcessID;
        }
        CloseHandle(snapshot);
        return processId;
    }
    HWND window =
        reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(target.c_str(), &end, 16)));
    if (*end || !IsWindow(window))
        return 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

using NtQueryInformationProcessFn = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG,
                                                     PULONG);

template <typename Function> Function Ntdll(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
}

// A 32-bit process of a prefix with both sides has Wine's 64-bit PEB too, a page below its own,
// and Wine keeps the GDI handle table's address there only (offset 0xF8), leaving the 32-bit
// PEB's field empty. The 64-bit PEB is known by its image base (offset 0x10), the same as the
// 32-bit PEB's (offset 8). 0 when there is no such PEB (a 64-bit driver, or not under WoW64).
ULONG_PTR TableOfPeb64(HANDLE process, BYTE* peb) {
    if (sizeof(void*) == 8)
        return 0;
    constexpr size_t kPage = 0x1000, kImage32 = 8, kImage64 = 0x10, kTable64 = 0xF8;
    ULONG image32 = 0;
    UINT64 image64 = 0, table = 0;
    BYTE* peb64 = peb - kPage;
    if (!ReadProcessMemory(process, peb + kImage32, &image32, sizeof image32, nullptr) ||
        !ReadProcessMemory(process, peb64 + kImage64, &image64, sizeof image64, nullptr) ||
        image32 == 0 || image64 != image32 ||
        !ReadProcessMemory(process, peb64 + kTable64, &table, sizeof table, nullptr) ||
        table > static_cast<UINT64>(static_cast<ULONG_PTR>(-1)))
        return 0;
    return static_cast<ULONG_PTR>(table);
}

// The GDI objects a process holds, counted in its GDI handle table (the PEB's
// GdiSharedHandleTable). Under Wine, whose GetGuiResources answers nothing, the table is the
// process's own: 65536 entries of 24 bytes; a live object's entry has a non-zero type byte at
// offset 14 (a freed one keeps the rest), and its extended type in the low seven bits of the
// byte at offset 12 (NTGDI_OBJ_* >> 16: 01 DC, 41 memory DC, 04 region, 08 palette, 09 bitmap,
// 0a font, 10 brush, 30 pen, ...); types gets the count of each, "type:count,...". -1 when the
// table cannot be read.
long CountGdiInHandleTable(HANDLE process, std::string* types) {
    auto query = Ntdll<NtQueryInformationProcessFn>("NtQueryInformationProcess");
    PROCESS_BASIC_INFORMATION basic = {};
    if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) < 0 ||
        !basic.PebBaseAddress)
        return -1;
    constexpr size_t kTableOffset = sizeof(void*) == 8 ? 0xF8 : 0x94;
    ULONG_PTR table = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<BYTE*>(basic.PebBaseAddress) + kTableOffset,
                           &table, sizeof table, nullptr))
        return -1;
    if (!table)
        table = TableOfPeb64(process, reinterpret_cast<BYTE*>(basic.PebBaseAddress));
    if (!table)
        return -1;
    constexpr size_t kEntries = 0x10000, kEntrySize = 24, kExtTypeOffset = 12, kTypeOffset = 14;
    std::vector<BYTE> entries(kEntries * kEntrySize);
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<void*>(table), entries.data(), entries.size(),
                           &read) ||
        read != entries.size())
        return -1;
    long live = 0;
    std::map<int, long> byType;
    for (size_t i = 0; i < kEntries; ++i) {
        if (entries[i * kEntrySize + kTypeOffset] == 0)
            continue;
        ++live;
        ++byType[entries[i * kEntrySize + kExtTypeOffset] & 0x7F];
    }
    if (types) {
        for (const auto& [type, count] : byType) {
            char item[32];
            std::snprintf(item, sizeof item, "%s%02x:%ld", types->empty() ? "" : ",", type, count);
            *types += item;
        }
    }
    return live;
}

// The windows a process owns: top-level ones of the desktop, their children, and message-only
// windows (for a system that does not answer GetGuiResources for USER objects).
long CountWindows(DWORD processId) {
    std::vector<HWND> windows = TopLevelWindows();
    for (HWND message = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); message;
         message = FindWindowExA(HWND_MESSAGE, message, nullptr, nullptr))
        windows.push_back(message);
    long mine = 0;
    for (HWND top : windows) {
        DWORD owner = 0;
        GetWindowThreadProcessId(top, &owner);
        if (owner != processId)
            continue;
        mine += 1 + static_cast<long>(ChildWindows(top).size());
    }
    return mine;
}

// Committed private memory of a process as its address space shows it (VirtualQueryEx).
unsigned long long CommittedPrivate(HANDLE process) {
    unsigned long long total = 0;
    MEMORY_BASIC_INFORMATION info = {};
    for (BYTE* address = nullptr;
         VirtualQueryEx(process, address, &info, sizeof info) == sizeof info;
         address = static_cast<BYTE*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE)
            total += info.RegionSize;
        if (info.RegionSize == 0)
            break;
    }
    return total;
}

ULONGLONG Ticks(const FILETIME& time) {
    return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// Kernel and user time of a process in seconds; -1 when it cannot be had.
double ProcessCpuSeconds(HANDLE process) {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user))
        return -1;
    return static_cast<double>(Ticks(kernel) + Ticks(user)) / 1e7;
}

// Kernel and user time of the live threads of a process in seconds; -1 when it cannot be had.
double ThreadsCpuSeconds(DWORD processId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    ULONGLONG total = 0;
    bool any = false;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId)
            continue;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread)
            continue;
        FILETIME created, ended, kernel, user;
        if (GetThreadTimes(thread, &created, &ended, &kernel, &user)) {
            total += Ticks(kernel) + Ticks(user);
            any = true;
        }
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return any ? static_cast<double>(total) / 1e7 : -1;
}

int Sample(const std::string& target) {
    const DWORD processId = TargetProcess(target);
    if (!processId) {
        std::fprintf(stderr, "driver: no process for %s\n", target.c_str());
        return 1;
    }
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process) {
        std::fprintf(stderr, "driver: cannot open process %lu (%lu)\n",
                     static_cast<unsigned long>(processId), GetLastError());
        return 1;
    }
    // Each count from the documented call when it answers, else from the fallback named.
    DWORD handleCount = 0;
    long handles = GetProcessHandleCount(process, &handleCount) && handleCount
                       ? static_cast<long>(handleCount)
                       : -1;
    const char* handlesFrom = "api";
    if (handles < 0) {
        handles = wv::CountHandlesInSystemList(processId);
        handlesFrom = "system-list";
    }
    long gdi = static_cast<long>(GetGuiResources(process, GR_GDIOBJECTS));
    const char* gdiFrom = "api";
    std::string gdiTypes;
    if (gdi == 0) {
        gdi = CountGdiInHandleTable(process, &gdiTypes);
        gdiFrom = "handle-table";
    }
    long user = static_cast<long>(GetGuiResources(process, GR_USEROBJECTS));
    const char* userFrom = "api";
    if (user == 0) {
        user = CountWindows(processId);
        userFrom = "windows";
    }
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    const bool haveMemory = K32GetProcessMemoryInfo(
        process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
    // Under Wine GetProcessTimes answers for another process with the caller's own times; the
    // times of each thread are the target's (read from the host's per-thread accounting), so
    // there the process's time is their sum: that of the threads alive now.
    const bool underWine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version");
    const double cpu = underWine ? ThreadsCpuSeconds(processId) : ProcessCpuSeconds(process);
    const char* cpuFrom = underWine ? "threads" : "api";
    const unsigned long long commit = CommittedPrivate(process);
    CloseHandle(process);
    std::printf("pid=%lu handles=%ld gdi=%ld user=%ld private=%lld commit=%llu workingset=%lld "
                "cpu=%.4f handles_from=%s gdi_from=%s user_from=%s cpu_from=%s%s%s\n",
                static_cast<unsigned long>(processId), handles, gdi, user,
                haveMemory ? static_cast<long long>(memory.PrivateUsage) : -1LL, commit,
                haveMemory ? static_cast<long long>(memory.WorkingSetSize) : -1LL, cpu, handlesFrom,
                gdiFrom, userFrom, cpuFrom,
                gdiTypes.empty() ? "" : " gdi_types=", gdiTypes.c_str());
    return 0;
}

// --- What Wine costs a program at rest.

// Prints "ready PID", then runs the message loop for seconds.
void WaitReady(double seconds) {
    std::printf("ready %lu\n", static_cast<unsigned long>(GetCurrentProcessId()));
    std::fflush(stdout);
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    MSG message;
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()) + 1,
                                  QS_ALLINPUT);
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }
}

// DirectDraw as Wallvane makes it: its IDirectDraw4 at the normal cooperative level, ddraw.dll
// loaded once for it. Null when it cannot be made.
IDirectDraw4* CreateDirectDraw4() {
    using DirectDrawCreateFn = HRESULT(WINAPI*)(GUID*, LPDIRECTDRAW*, IUnknown*);
    HMODULE library = LoadLibraryA("ddraw.dll");
    auto create = library ? reinterpret_cast<DirectDrawCreateFn>(reinterpret_cast<void*>(
                                GetProcAddress(library, "DirectDrawCreate")))
                          : nullptr;
    IDirectDraw* directDraw = nullptr;
    void* directDraw4 = nullptr;
    if (!create || create(nullptr, &directDraw, nullptr) != DD_OK || !directDraw)
        return nullptr;
    const HRESULT found = directDraw->QueryInterface(IID_IDirectDraw4, &directDraw4);
    directDraw->Release();
    if (found != S_OK || !directDraw4)
        return nullptr;
    static_cast<IDirectDraw4*>(directDraw4)->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    return static_cast<IDirectDraw4*>(directDraw4);
}

// Holds a hidden window and DirectDraw, the message loop running. Prints "ready PID" once it
// holds them, then stays SECONDS. Measured beside the program, it shows how much of the
// program's cost at rest is the system's.
int HoldDirectDraw(double seconds) {
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    IDirectDraw4* directDraw = CreateDirectDraw4();
    if (!window || !directDraw) {
        std::fputs("driver: no hidden window with DirectDraw\n", stderr);
        return 1;
    }
    WaitReady(seconds);
    directDraw->Release();
    DestroyWindow(window);
    return 0;
}

// Holds what Wallvane holds from the system between its changes: a hidden window with a tray
// icon (its tip set once), the message loop running, and no DirectDraw. With ticking, it also
// does what Wallvane cannot do without: DirectDraw made, asked and released once (ddraw.dll
// freed) before, and a one-second timer whose ticks do nothing. Prints "ready PID", then stays
// SECONDS.
int HoldTray(double seconds, bool ticking) {
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    NOTIFYICONDATAA icon = {};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = 1;
    icon.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    icon.uCallbackMessage = WM_USER + 1;
    icon.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    std::snprintf(icon.szTip, sizeof icon.szTip, "%s", "stand-in - 59:59");
    if (!window || !Shell_NotifyIconA(NIM_ADD, &icon)) {
        std::fputs("driver: no hidden window with a tray icon\n", stderr);
        return 1;
    }
    if (ticking) {
        IDirectDraw4* directDraw = CreateDirectDraw4();
        if (!directDraw || !SetTimer(window, 1, 1000, nullptr)) {
            std::fputs("driver: no DirectDraw or no timer\n", stderr);
            return 1;
        }
        directDraw->TestCooperativeLevel();
        directDraw->Release();
        FreeLibrary(GetModuleHandleA("ddraw.dll"));
    }
    WaitReady(seconds);
    Shell_NotifyIconA(NIM_DELETE, &icon);
    DestroyWindow(window);
    return 0;
}

// --- A running Wallvane that is busy.

// What the stand-in answers to a WM_COPYDATA, and whether one came.
LRESULT g_standInAnswer = FALSE;
bool g_standInAsked = false;

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        g_standInAsked = true;
        return g_standInAnswer;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int BusyMain(double busy, bool take, double seconds) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = StandInProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kMainClass;
    HWND window = RegisterClassA(&windowClass)
                      ? CreateWindowExA(WS_EX_TOOLWINDOW, kMainClass, kMainCaption, WS_POPUP, 0, 0,
                                        0, 0, nullptr, nullptr, windowClass.hInstance, nullptr)
                      : nullptr;
    if (!window) {
        std::fputs("driver: no stand-in main window\n", stderr);
        return 1;
    }
    g_standInAnswer = take ? TRUE : FALSE;
    std::printf("ready %lu\n", static_cast<unsigned long>(GetCurrentProcessId()));
    std::fflush(stdout);
    // As a change on the window's thread: no message is looked at meanwhile. The system calls a
    // window hung that has looked at none for 5 s.
    const auto busyFor = std::chrono::milliseconds(static_cast<long long>(busy * 1000));
    const auto hungAfter = std::chrono::milliseconds(5500);
    if (busyFor > hungAfter) {
        std::this_thread::sleep_for(hungAfter);
        std::puts("hung");
        std::fflush(stdout);
        std::this_thread::sleep_for(busyFor - hungAfter);
    } else {
        std::this_thread::sleep_for(busyFor);
    }
    const bool asked = WaitFor(seconds, [] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        return g_standInAsked;
    });
    DestroyWindow(window);
    if (!asked) {
        std::fprintf(stderr, "driver: no command came to the stand-in within %g s\n", seconds);
        return 1;
    }
    std::puts(take ? "took" : "refused");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--desktop") {
        g_desktop = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty())
        return Usage();
    const std::string& command = args[0];
    const size_t n = args.size() - 1;
    if (command == "hold" && n == 1)
        return Hold(Seconds(args[1].c_str()));
    if (command == "main-window" && n == 1)
        return MainWindow(Seconds(args[1].c_str()));
    if (command == "no-main-window" && n == 1)
        return NoMainWindow(Seconds(args[1].c_str()));
    if (command == "wait-window" && n == 2)
        return WaitWindow(args[1], Seconds(args[2].c_str()));
    if (command == "no-window" && n == 2)
        return NoWindow(args[1], Seconds(args[2].c_str()));
    if (command == "tray" && n == 1)
        return Tray(args[1]);
    if (command == "come-back" && n == 1)
        return ComeBack(args[1]);
    if (command == "setting-change" && n == 1)
        return SettingChange(args[1]);
    if (command == "key" && n >= 1)
        return Keys({args.begin() + 1, args.end()});
    if (command == "command" && n == 1)
        return Command(args[1]);
    if (command == "msgbox" && (n == 1 || (n == 2 && args[2] == "dismiss")))
        return MsgBox(Seconds(args[1].c_str()), n == 2);
    if (command == "no-msgbox" && n == 1)
        return NoMsgBox(Seconds(args[1].c_str()));
    if (command == "dialog-texts" && n == 2)
        return DialogTexts(args[1], Seconds(args[2].c_str()));
    if (command == "dialog-press" && n == 3)
        return DialogPress(args[1], args[2], Seconds(args[3].c_str()));
    if (command == "dialog-select" && n == 4)
        return DialogSelect(args[1], args[2], std::strtol(args[3].c_str(), nullptr, 10),
                            Seconds(args[4].c_str()));
    if (command == "icons" && n == 0)
        return Icons();
    if (command == "wait-tip" && n == 2)
        return WaitTip(args[1], Seconds(args[2].c_str()));
    if (command == "no-tip" && n == 2)
        return NoTip(args[1], Seconds(args[2].c_str()));
    if (command == "icon-rect" && n == 1)
        return IconRect(args[1]);
    if (command == "clear-wallpaper" && n == 0)
        return ClearWallpaper();
    if (command == "display-mode" && n == 2)
        return DisplayMode(args[1], args[2]);
    if (command == "windows" && n == 0)
        return Windows();
    if (command == "change-now-wait" && n == 1)
        return ChangeNowWait(Seconds(args[1].c_str()));
    if (command == "sample" && n == 1)
        return Sample(args[1]);
    if (command == "hold-ddraw" && n == 1)
        return HoldDirectDraw(Seconds(args[1].c_str()));
    if (command == "hold-tray" && n == 1)
        return HoldTray(Seconds(args[1].c_str()), false);
    if (command == "busy-main" && n == 3 && (args[2] == "take" || args[2] == "refuse"))
        return BusyMain(Seconds(args[1].c_str()), args[2] == "take", Seconds(args[3].c_str()));
    if (command == "hold-ticking" && n == 1)
        return HoldTray(Seconds(args[1].c_str()), true);
    return Usage();
}
