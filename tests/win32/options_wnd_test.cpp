// The options dialog, driven through its real controls inside its real modal
// loop.
#include "advanced_options_wnd.h"
#include "application.h"
#include "display_settings.h"
#include "dpi_awareness.h"
#include "fake_tray.h"
#include "memory_files.h"
#include "options_wnd.h"
#include "scope_exit.h"
#include "tray_controller.h"
#include "win32_displays.h"
#include "win32_settings_environment.h"
#include "win32_text_rules.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using wv::TOptionsWnd;

constexpr const char* kSettingsKey = "Software\\Kestrow\\Wallvane";
constexpr const char* kBrowserKey = "Software\\Microsoft\\Internet Explorer\\Main";

// ------------------------------------------------------------------ registry,
// from outside

void DeleteKey(const char* path) {
    RegDeleteTreeA(HKEY_CURRENT_USER, path);
    RegDeleteKeyA(HKEY_CURRENT_USER, path);
}

bool KeyExists(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

void WriteDword(const char* path, const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// A REG_SZ of value, or with type REG_MULTI_SZ one whose bytes are value (its zeros included).
void WriteString(const char* path, const char* name, const std::string& value,
                 DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + (type == REG_SZ ? 1 : 0)));
    RegCloseKey(key);
}

// The value's type and bytes; nullopt when it is missing.
std::optional<std::pair<DWORD, std::vector<BYTE>>> ReadValue(const char* path, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD size = 0;
    std::optional<std::pair<DWORD, std::vector<BYTE>>> result;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::vector<BYTE> data(size);
        if (RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
            data.resize(size);
            result.emplace(type, data);
        }
    }
    RegCloseKey(key);
    return result;
}

// The number when the value is a REG_DWORD; nullopt otherwise.
std::optional<DWORD> ReadDword(const char* path, const char* name) {
    auto value = ReadValue(path, name);
    if (!value || value->first != REG_DWORD || value->second.size() != 4) {
        return std::nullopt;
    }
    DWORD number = 0;
    memcpy(&number, value->second.data(), 4);
    return number;
}

std::optional<std::string> ReadString(const char* path, const char* name) {
    auto value = ReadValue(path, name);
    if (!value || value->first != REG_SZ) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(value->second.data()));
}

// Moves the browser's key aside for the life of the object and puts it back
// afterwards, so a test can run without it.
class BrowserKeyAside {
public:
    BrowserKeyAside() {
        DeleteKey(kBackup);
        existed_ = KeyExists(kBrowserKey);
        if (existed_) {
            HKEY from = nullptr;
            HKEY to = nullptr;
            RegOpenKeyExA(HKEY_CURRENT_USER, kBrowserKey, 0, KEY_READ, &from);
            RegCreateKeyExA(HKEY_CURRENT_USER, kBackup, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to,
                            nullptr);
            EXPECT_EQ(RegCopyTreeA(from, nullptr, to), ERROR_SUCCESS);
            RegCloseKey(from);
            RegCloseKey(to);
            DeleteKey(kBrowserKey);
        }
    }
    ~BrowserKeyAside() {
        DeleteKey(kBrowserKey);
        if (existed_) {
            HKEY from = nullptr;
            HKEY to = nullptr;
            RegOpenKeyExA(HKEY_CURRENT_USER, kBackup, 0, KEY_READ, &from);
            RegCreateKeyExA(HKEY_CURRENT_USER, kBrowserKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &to, nullptr);
            RegCopyTreeA(from, nullptr, to);
            RegCloseKey(from);
            RegCloseKey(to);
        }
        DeleteKey(kBackup);
    }
    BrowserKeyAside(const BrowserKeyAside&) = delete;
    BrowserKeyAside& operator=(const BrowserKeyAside&) = delete;

private:
    static constexpr const char* kBackup = "Software\\Kestrow\\WallvaneTestBrowserKey";
    bool existed_ = false;
};

// ------------------------------------------------------------------ driving
// the dialog

std::string Text(HWND window) {
    char buffer[1024] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

bool IsChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetCheck(HWND button, bool on) {
    SendMessageA(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Click(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }

// The bound of every wait for the dialogs below. The tests wait for the state they need, never
// for a time; the bound only ends a wait that would never end, and is generous because a
// brand-new Wine prefix makes the shell's dialogs take several seconds the first time.
constexpr ULONGLONG kWaitBoundMs = 60000;

// Shows the dialog modally and runs actions inside its modal loop once it is
// up. The actions end the loop (OK, Cancel, a key); a dialog still open after
// twice the wait bound is cancelled and the test fails.
const std::function<void()>* pendingActions = nullptr;
TOptionsWnd* modalDialog = nullptr;

void CALLBACK RunPendingActions(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    try {
        (*pendingActions)();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "exception in the modal loop: " << e.what();
        modalDialog->ModalResult = wv::mrCancel;
    }
}

// The advanced options while they show; null when they do not.
HWND AdvancedDialog() {
    HWND dialog = FindWindowA("#32770", "Advanced options");
    return dialog != nullptr && IsWindowVisible(dialog) ? dialog : nullptr;
}

void CALLBACK CancelStuckDialog(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    ADD_FAILURE() << "the dialog did not close";
    if (HWND advanced = AdvancedDialog()) {
        PostMessageA(advanced, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    modalDialog->ModalResult = wv::mrCancel;
}

int RunModal(TOptionsWnd& wnd, const std::function<void()>& actions) {
    pendingActions = &actions;
    modalDialog = &wnd;
    UINT_PTR start = SetTimer(nullptr, 0, 1, RunPendingActions);
    UINT_PTR guard = SetTimer(nullptr, 0, 2 * kWaitBoundMs, CancelStuckDialog);
    int result = wnd.ShowModal();
    KillTimer(nullptr, start);
    KillTimer(nullptr, guard);
    return result;
}

// Lets the dialog handle what is waiting (painting, posted keys) without
// blocking.
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Handles this thread's messages until done() holds, for at most kWaitBoundMs; returns
// done().
bool PumpUntil(const std::function<bool()>& done) {
    const ULONGLONG deadline = GetTickCount64() + kWaitBoundMs;
    while (!done()) {
        if (GetTickCount64() >= deadline) {
            return done();
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    return true;
}

// The settings and their keeper as the program has them: the real controller over the real
// registry, its other parts faked.
struct SettingsKeeper {
    wv::FakeTrayView view;
    wv::FakeGuards guards;
    wv::FakePriority priority;
    wv::FakeChanger changer;
    wv::FakeClock clock;
    wv::Win32Registry registry;
    wv::Win32SettingsEnvironment environment;
    wv::Settings settings;
    wv::CRandom random;
    wv::Win32TextRules text;
    wv::MemoryFileSystem files;
    wv::FakePictureShell shell;
    wv::TrayController controller{
        {view, guards, priority, changer, clock, registry, environment, text, files, shell},
        settings,
        random};
};

class OptionsWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteKey(kSettingsKey);
        wnd.Create();
    }
    void TearDown() override { DeleteKey(kSettingsKey); }

    HWND C(int id) { return wnd.Control(id); }

    SettingsKeeper keeper;
    TOptionsWnd wnd{keeper.settings, keeper.controller, keeper.registry};
};

// ------------------------------------------------------------------ settings
// through the dialog

TEST_F(OptionsWndTest, IntervalTextAtOkIsReadAsItsLeadingNumberOrResetToTheLoadedValue) {
    struct Case {
        const char* text;
        DWORD saved;
        bool reset; // the edit is put back to the loaded value
    };
    const Case cases[] = {
        {"abc", 25, true},  {"", 25, true},        {"0", 25, true},           {"-3", 25, true},
        {"1441", 25, true}, {"15abc", 15, false},  {" 7", 7, false},          {"+8", 8, false},
        {"1", 1, false},    {"1440", 1440, false}, {"99999999999", 25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("interval text \"") + c.text + "\"");
        WriteDword(kSettingsKey, "Interval", 25);
        std::string editAfterOk;
        int result = RunModal(wnd, [&] {
            EXPECT_EQ(Text(C(wv::IDC_INTERVAL)), "25");
            SetWindowTextA(C(wv::IDC_INTERVAL), c.text);
            Click(C(IDOK));
            editAfterOk = Text(C(wv::IDC_INTERVAL));
        });
        EXPECT_EQ(result, wv::mrOk);
        EXPECT_EQ(ReadDword(kSettingsKey, "Interval"), c.saved);
        EXPECT_EQ(keeper.settings.IntervalMinutes, static_cast<int32_t>(c.saved));
        EXPECT_EQ(editAfterOk, c.reset ? "25" : c.text);
        EXPECT_FALSE(wnd.Visible());
    }
}

TEST_F(OptionsWndTest, OkSavesEveryControl) {
    WriteString(kSettingsKey, "TempBitmap", "C:\\temp\\shown.bmp");
    WriteString(kSettingsKey, "BackgroundPath", "C:\\pictures");
    RunModal(wnd, [&] {
        EXPECT_EQ(Text(C(wv::IDC_TEMPORARYBITMAP)), "C:\\temp\\shown.bmp");
        EXPECT_EQ(Text(C(wv::IDC_BGPATH)), "C:\\pictures");
        // Defaults of a fresh key: recurse, every type, random, one display, no pause on
        // battery.
        EXPECT_TRUE(IsChecked(C(wv::IDC_BGRDIRS)));
        EXPECT_TRUE(IsChecked(C(wv::IDC_ITBMP)));
        EXPECT_TRUE(IsChecked(C(wv::IDC_ITJPEG)));
        EXPECT_TRUE(IsChecked(C(wv::IDC_ITPNG)));
        EXPECT_TRUE(IsChecked(C(wv::IDC_ITOTHER)));
        EXPECT_EQ(Text(C(wv::IDC_ITOTHER)), "&Other formats");
        EXPECT_TRUE(IsChecked(C(wv::IDC_DORANDOM)));
        EXPECT_FALSE(IsChecked(C(wv::IDC_DOCYCLED)));
        EXPECT_FALSE(IsChecked(C(wv::IDC_OMULTIMON)));
        EXPECT_FALSE(IsChecked(C(wv::IDC_OPAUSEONBATTERY)));
        EXPECT_FALSE(IsChecked(C(wv::IDC_OCHANGEONRETURN)));
        EXPECT_EQ(Text(C(wv::IDC_OCHANGEONRETURN)),
                  "Change when I sign in, unlock or wake the computer");
        EXPECT_FALSE(IsChecked(C(wv::IDC_OMATCHSHAPE)));
        EXPECT_EQ(Text(C(wv::IDC_OMATCHSHAPE)), "Match pictures to each display's &shape");
        SetWindowTextA(C(wv::IDC_INTERVAL), "42");
        Click(C(wv::IDC_BGRDIRS));
        Click(C(wv::IDC_ITBMP));
        Click(C(wv::IDC_ITPNG));
        Click(C(wv::IDC_ITOTHER));
        Click(C(wv::IDC_DOCYCLED));
        Click(C(wv::IDC_OMULTIMON));
        Click(C(wv::IDC_OPAUSEONBATTERY));
        Click(C(wv::IDC_OCHANGEONRETURN));
        Click(C(wv::IDC_OMATCHSHAPE));
        Click(C(IDOK));
    });
    EXPECT_EQ(ReadDword(kSettingsKey, "Interval"), 42u);
    EXPECT_EQ(ReadString(kSettingsKey, "TempBitmap"), "C:\\temp\\shown.bmp");
    EXPECT_EQ(ReadString(kSettingsKey, "BackgroundPath"), "C:\\pictures");
    EXPECT_EQ(ReadDword(kSettingsKey, "RecurseDirs"), 0u);
    EXPECT_EQ(ReadDword(kSettingsKey, "ImageTypeBMP"), 0u);
    EXPECT_EQ(ReadDword(kSettingsKey, "ImageTypeJPEG"), 1u);
    EXPECT_EQ(ReadDword(kSettingsKey, "ImageTypePNG"), 0u);
    EXPECT_EQ(ReadDword(kSettingsKey, "ImageTypeOther"), 0u);
    EXPECT_EQ(ReadDword(kSettingsKey, "OrderRandom"), 0u);
    EXPECT_EQ(ReadDword(kSettingsKey, "MultiMon"), 1u);
    EXPECT_EQ(ReadDword(kSettingsKey, "PauseOnBattery"), 1u);
    EXPECT_FALSE(keeper.settings.OrderRandom);
    EXPECT_TRUE(keeper.settings.MultiMon);
    EXPECT_TRUE(keeper.settings.PauseOnBattery);
    EXPECT_EQ(ReadDword(kSettingsKey, "ChangeOnReturn"), 1u);
    EXPECT_TRUE(keeper.settings.ChangeOnReturn);
    EXPECT_EQ(ReadDword(kSettingsKey, "MatchOrientation"), 1u);
    EXPECT_TRUE(keeper.settings.MatchOrientation);
}

// The stored value name of a setting's member.
template <typename Member> std::string ValueNameOf(Member member) {
    for (const wv::SettingRow& row : wv::SettingRows()) {
        if (const Member* named = std::get_if<Member>(&row.member); named && *named == member)
            return row.valueName;
    }
    ADD_FAILURE() << "a control is bound to a member without a row of the settings";
    return "";
}

// Every control the layout binds to a setting shows the stored value at each showing, and OK
// keeps what it shows then: each check box both ways, one at a time, each edit a new path.
TEST_F(OptionsWndTest, EveryControlBoundToASettingShowsItAndOkKeepsIt) {
    for (const wv::OptionsControlLayout& control : wv::OptionsLayout()) {
        SCOPED_TRACE(control.name);
        if (const auto* member = std::get_if<bool wv::Settings::*>(&control.binding)) {
            const std::string name = ValueNameOf(*member);
            for (const bool stored : {true, false}) {
                WriteDword(kSettingsKey, name.c_str(), stored ? 1 : 0);
                RunModal(wnd, [&] {
                    EXPECT_EQ(IsChecked(C(control.id)), stored);
                    SetCheck(C(control.id), !stored);
                    Click(C(IDOK));
                });
                EXPECT_EQ(ReadDword(kSettingsKey, name.c_str()), stored ? 0u : 1u);
                EXPECT_EQ(keeper.settings.**member, !stored);
            }
        } else if (const auto* text = std::get_if<std::string wv::Settings::*>(&control.binding)) {
            const std::string name = ValueNameOf(*text);
            WriteString(kSettingsKey, name.c_str(), "C:\\stored\\" + name);
            RunModal(wnd, [&] {
                EXPECT_EQ(Text(C(control.id)), "C:\\stored\\" + name);
                SetWindowTextA(C(control.id), ("C:\\entered\\" + name).c_str());
                Click(C(IDOK));
            });
            EXPECT_EQ(ReadString(kSettingsKey, name.c_str()), "C:\\entered\\" + name);
            EXPECT_EQ(keeper.settings.**text, "C:\\entered\\" + name);
        }
        DeleteKey(kSettingsKey);
    }
}

// The names of the values in the settings key.
std::vector<std::string> ValueNames(const char* path) {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return names;
    }
    char name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof name;
        if (RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    std::sort(names.begin(), names.end());
    return names;
}

std::string RunningProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

// The box shows and changes the sign-in entry, the Run value naming the running program in
// quotes, and keeps nothing of its own among the settings.
TEST_F(OptionsWndTest, StartWithWindowsWritesAndDeletesTheSignInEntry) {
    const char* runKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const wv::ScopeExit removeEntry(
        [runKey] { RegDeleteKeyValueA(HKEY_CURRENT_USER, runKey, "Wallvane"); });
    RegDeleteKeyValueA(HKEY_CURRENT_USER, runKey, "Wallvane");

    RunModal(wnd, [&] {
        EXPECT_FALSE(IsChecked(C(wv::IDC_OSTARTWITHWINDOWS)));
        Click(C(IDOK));
    });
    EXPECT_EQ(ReadString(runKey, "Wallvane"), std::nullopt);
    std::vector<std::string> settingsWithout = ValueNames(kSettingsKey);

    RunModal(wnd, [&] {
        Click(C(wv::IDC_OSTARTWITHWINDOWS));
        Click(C(IDCANCEL));
    });
    EXPECT_EQ(ReadString(runKey, "Wallvane"), std::nullopt) << "Cancel wrote the entry";

    RunModal(wnd, [&] {
        Click(C(wv::IDC_OSTARTWITHWINDOWS));
        Click(C(IDOK));
    });
    EXPECT_EQ(ReadString(runKey, "Wallvane"), "\"" + RunningProgram() + "\"");
    EXPECT_EQ(ValueNames(kSettingsKey), settingsWithout);

    RunModal(wnd, [&] {
        EXPECT_TRUE(IsChecked(C(wv::IDC_OSTARTWITHWINDOWS)));
        Click(C(wv::IDC_OSTARTWITHWINDOWS));
        Click(C(IDOK));
    });
    EXPECT_EQ(ReadString(runKey, "Wallvane"), std::nullopt);
    EXPECT_EQ(ValueNames(kSettingsKey), settingsWithout);
}

// The Run value as stored: its type and raw bytes, read through the wide call (UTF-16 text as
// it is); nullopt when it is missing.
std::optional<std::pair<DWORD, std::vector<BYTE>>> RawWideValue(const wchar_t* path,
                                                                const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD size = 0;
    std::optional<std::pair<DWORD, std::vector<BYTE>>> result;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::vector<BYTE> data(size);
        if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
            data.resize(size);
            result.emplace(type, data);
        }
    }
    RegCloseKey(key);
    return result;
}

std::wstring RunningProgramWide() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// OK with the box as it was shown leaves the sign-in entry alone, byte for byte, whatever form
// it has: an entry for this program written in another case, by its short name, as an
// expandable string or with an argument (the box shows it ticked or not, as it recognises it),
// or one naming another copy in a folder outside the ANSI code page.
TEST_F(OptionsWndTest, OkWithTheBoxUntouchedLeavesTheSignInEntryByteForByte) {
    const wchar_t* runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const wv::ScopeExit removeEntry(
        [runKey] { RegDeleteKeyValueW(HKEY_CURRENT_USER, runKey, L"Wallvane"); });

    const std::wstring program = RunningProgramWide();
    std::wstring upper = program;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](wchar_t c) {
        return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    });
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(program.c_str(), shortPath, MAX_PATH), 0u);
    EXPECT_NE(std::wstring(shortPath), program) << "no short form to test with";
    struct Case {
        const char* name;
        DWORD type;
        std::wstring command;
        bool shownTicked;
    };
    const Case cases[] = {
        {"OtherCase", REG_SZ, L"\"" + upper + L"\"", true},
        {"Expandable", REG_EXPAND_SZ, L"\"" + program + L"\"", true},
        {"WithArgument", REG_SZ, L"\"" + program + L"\" /min", true},
        {"Unquoted", REG_SZ, program, true},
        {"ShortName", REG_SZ, L"\"" + std::wstring(shortPath) + L"\"", false},
        {"OtherCopyOutsideTheCodePage", REG_SZ,
         L"\"C:\\Users\\\u0141\u0105ka\\AppData\\Local\\Programs\\Wallvane\\Wallvane.exe\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, runKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, L"Wallvane", 0, c.type,
                       reinterpret_cast<const BYTE*>(c.command.c_str()),
                       static_cast<DWORD>((c.command.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        const auto stored = RawWideValue(runKey, L"Wallvane");
        ASSERT_TRUE(stored.has_value());

        RunModal(wnd, [&] {
            EXPECT_EQ(IsChecked(C(wv::IDC_OSTARTWITHWINDOWS)), c.shownTicked);
            Click(C(IDOK));
        });
        EXPECT_EQ(RawWideValue(runKey, L"Wallvane"), stored);
    }
}

// The picture size goes with one picture per display: its list follows the check box, shows
// the stored value (a number it does not know as Centre) and saves the one chosen.
TEST_F(OptionsWndTest, PictureSizeListFollowsTheMultiMonitorBoxAndSavesItsChoice) {
    struct Case {
        DWORD stored;
        int shown;
        int chosen;
        DWORD saved;
    };
    for (const Case c : {Case{2, 2, 1, 1}, Case{7, 0, 2, 2}, Case{1, 1, 0, 0}, Case{3, 3, 3, 3},
                         Case{0, 0, 3, 3}}) {
        SCOPED_TRACE(c.stored);
        WriteDword(kSettingsKey, "PictureSize", c.stored);
        WriteDword(kSettingsKey, "MultiMon", 0);
        RunModal(wnd, [&] {
            HWND list = C(wv::IDC_OPICTURESIZE);
            ASSERT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 4);
            for (const auto& [index, caption] :
                 {std::pair{0, "Centre"}, {1, "Fill"}, {2, "Fit"}, {3, "Span"}}) {
                char text[16] = {};
                SendMessageA(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
                EXPECT_STREQ(text, caption);
            }
            EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), c.shown);
            EXPECT_FALSE(IsWindowEnabled(list));
            EXPECT_FALSE(IsWindowEnabled(C(wv::IDC_LPICTURESIZE)));
            Click(C(wv::IDC_OMULTIMON));
            EXPECT_TRUE(IsWindowEnabled(list));
            EXPECT_TRUE(IsWindowEnabled(C(wv::IDC_LPICTURESIZE)));
            SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(c.chosen), 0);
            Click(C(wv::IDC_OMULTIMON));
            EXPECT_FALSE(IsWindowEnabled(list));
            Click(C(wv::IDC_OMULTIMON));
            Click(C(IDOK));
        });
        EXPECT_EQ(ReadDword(kSettingsKey, "PictureSize"), c.saved);
        EXPECT_EQ(ReadDword(kSettingsKey, "MultiMon"), 1u);
        EXPECT_EQ(static_cast<DWORD>(keeper.settings.PictureSize), c.saved);
    }
}

// What fills the rest of a display goes with the sizes that leave some: the label and its pair
// are enabled while the multi-monitor box is ticked and the list shows Centre or Fit, follow a
// choice in the list at once, show the stored choice and save the one made.
TEST_F(OptionsWndTest, FillOfTheRestFollowsThePictureSizeAndSavesItsChoice) {
    struct Case {
        DWORD multiMon, size;
        DWORD storedBlur;
        bool enabled;
        DWORD chosenSize; // chosen in the list while the dialog is open
        bool enabledAfter;
    };
    for (const Case c : {Case{1, 0, 0, true, 1, false}, Case{1, 2, 1, true, 3, false},
                         Case{1, 1, 0, false, 2, true}, Case{1, 3, 1, false, 0, true},
                         Case{0, 2, 0, false, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.multiMon) + " " + std::to_string(c.size) + " " +
                     std::to_string(c.storedBlur));
        WriteDword(kSettingsKey, "MultiMon", c.multiMon);
        WriteDword(kSettingsKey, "PictureSize", c.size);
        WriteDword(kSettingsKey, "BlurredBars", c.storedBlur);
        RunModal(wnd, [&] {
            EXPECT_EQ(Text(C(wv::IDC_LBARS)), "Fill the rest with:");
            EXPECT_EQ(Text(C(wv::IDC_BARSCOLOUR)), "the &desktop colour");
            EXPECT_EQ(Text(C(wv::IDC_BARSBLURRED)), "a &blurred copy of the picture");
            EXPECT_EQ(IsChecked(C(wv::IDC_BARSCOLOUR)), c.storedBlur == 0);
            EXPECT_EQ(IsChecked(C(wv::IDC_BARSBLURRED)), c.storedBlur != 0);
            for (int id : {wv::IDC_LBARS, wv::IDC_BARSCOLOUR, wv::IDC_BARSBLURRED}) {
                EXPECT_EQ(IsWindowEnabled(C(id)) != FALSE, c.enabled) << id;
            }
            HWND list = C(wv::IDC_OPICTURESIZE);
            SendMessageA(list, CB_SETCURSEL, c.chosenSize, 0);
            SendMessageA(wnd.Handle(), WM_COMMAND, MAKEWPARAM(wv::IDC_OPICTURESIZE, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list));
            for (int id : {wv::IDC_LBARS, wv::IDC_BARSCOLOUR, wv::IDC_BARSBLURRED}) {
                EXPECT_EQ(IsWindowEnabled(C(id)) != FALSE, c.enabledAfter) << id;
            }
            // A disabled pair still saves its choice, made as a click made it while enabled.
            const int chosen = c.storedBlur != 0 ? wv::IDC_BARSCOLOUR : wv::IDC_BARSBLURRED;
            const int other = c.storedBlur != 0 ? wv::IDC_BARSBLURRED : wv::IDC_BARSCOLOUR;
            if (c.enabledAfter) {
                Click(C(chosen));
            } else {
                SendMessageA(C(chosen), BM_SETCHECK, BST_CHECKED, 0);
                SendMessageA(C(other), BM_SETCHECK, BST_UNCHECKED, 0);
            }
            EXPECT_FALSE(IsChecked(C(other)));
            Click(C(IDOK));
        });
        EXPECT_EQ(ReadDword(kSettingsKey, "BlurredBars"), c.storedBlur != 0 ? 0u : 1u);
        EXPECT_EQ(keeper.settings.BlurredBars, c.storedBlur == 0);
    }
}

// No repeats, like the picture-size list, follows what it depends on: random order.
TEST_F(OptionsWndTest, NoRepeatsFollowsRandomOrderAndIsSavedAsTicked) {
    struct Case {
        DWORD orderRandom;
        DWORD stored;
        DWORD saved;
    };
    for (const Case c : {Case{1, 0, 1}, Case{0, 1, 0}, Case{1, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "random " << c.orderRandom << ", stored " << c.stored);
        WriteDword(kSettingsKey, "OrderRandom", c.orderRandom);
        WriteDword(kSettingsKey, "NoRepeats", c.stored);
        RunModal(wnd, [&] {
            HWND box = C(wv::IDC_ONOREPEATS);
            EXPECT_EQ(Text(box), "No repeats until all are &shown");
            EXPECT_EQ(IsChecked(box), c.stored == 1);
            EXPECT_EQ(IsWindowEnabled(box) != FALSE, c.orderRandom == 1);
            Click(C(wv::IDC_DOCYCLED));
            EXPECT_FALSE(IsWindowEnabled(box));
            Click(C(wv::IDC_DORANDOM));
            EXPECT_TRUE(IsWindowEnabled(box));
            SetCheck(box, c.saved == 1);
            Click(C(IDOK));
        });
        EXPECT_EQ(ReadDword(kSettingsKey, "NoRepeats"), c.saved);
        EXPECT_EQ(keeper.settings.NoRepeats, c.saved == 1);
    }
}

// The hot-key controls show the stored combinations (none by default) and store what they
// report: the virtual key in the low byte, HOTKEYF_ flags (shift 1, control 2, alt 4, extended
// 8) above it.
TEST_F(OptionsWndTest, HotKeysAreShownAndSavedAsTheControlsReportThem) {
    EXPECT_EQ(Text(C(wv::IDC_LHOTKEYNEXT)), "Next picture");
    EXPECT_EQ(Text(C(wv::IDC_LHOTKEYPREVIOUS)), "Previous picture");
    char className[32] = {};
    GetClassNameA(C(wv::IDC_HOTKEYNEXT), className, sizeof className);
    EXPECT_STREQ(className, HOTKEY_CLASSA);
    struct Case {
        std::optional<DWORD> storedNext, storedPrevious;
        WORD shownNext, shownPrevious;
        WORD enteredNext, enteredPrevious;
    };
    const WORD ctrlAltN = MAKEWORD('N', HOTKEYF_CONTROL | HOTKEYF_ALT);
    const WORD shiftF9 = MAKEWORD(VK_F9, HOTKEYF_SHIFT);
    const WORD ctrlRight = MAKEWORD(VK_RIGHT, HOTKEYF_CONTROL | HOTKEYF_EXT);
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0, 0, ctrlAltN, shiftF9},
        {ctrlAltN, shiftF9, ctrlAltN, shiftF9, ctrlRight, 0},
        {0, ctrlRight, 0, ctrlRight, 0, ctrlAltN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "entered " << c.enteredNext << ", " << c.enteredPrevious);
        DeleteKey(kSettingsKey);
        if (c.storedNext) {
            WriteDword(kSettingsKey, "HotKeyNext", *c.storedNext);
            WriteDword(kSettingsKey, "HotKeyPrevious", *c.storedPrevious);
        }
        RunModal(wnd, [&] {
            HWND next = C(wv::IDC_HOTKEYNEXT);
            HWND previous = C(wv::IDC_HOTKEYPREVIOUS);
            EXPECT_EQ(LOWORD(SendMessageA(next, HKM_GETHOTKEY, 0, 0)), c.shownNext);
            EXPECT_EQ(LOWORD(SendMessageA(previous, HKM_GETHOTKEY, 0, 0)), c.shownPrevious);
            SendMessageA(next, HKM_SETHOTKEY, c.enteredNext, 0);
            SendMessageA(previous, HKM_SETHOTKEY, c.enteredPrevious, 0);
            Click(C(IDOK));
        });
        EXPECT_EQ(ReadDword(kSettingsKey, "HotKeyNext"), c.enteredNext);
        EXPECT_EQ(ReadDword(kSettingsKey, "HotKeyPrevious"), c.enteredPrevious);
        EXPECT_EQ(keeper.settings.HotKeyNext, c.enteredNext);
        EXPECT_EQ(keeper.settings.HotKeyPrevious, c.enteredPrevious);
    }
}

// One combination in both rows cannot work (a combination is registered once): OK refuses it
// with its own message, keeps the dialog open with nothing saved, and puts the focus on the
// second row for another choice. The extended-key flag makes no other combination.
TEST_F(OptionsWndTest, OkRefusesOneHotKeyInBothRows) {
    struct Shown {
        std::string text;
        UINT flags;
    };
    std::vector<Shown> boxes;
    wv::App().messageBoxHook = [&](const std::string& text, const std::string&, UINT flags) {
        boxes.push_back({text, flags});
        return IDOK;
    };
    const WORD ctrlAltN = MAKEWORD('N', HOTKEYF_CONTROL | HOTKEYF_ALT);
    const WORD ctrlRight = MAKEWORD(VK_RIGHT, HOTKEYF_CONTROL | HOTKEYF_EXT);
    const WORD ctrlRightPlain = MAKEWORD(VK_RIGHT, HOTKEYF_CONTROL);
    const WORD shiftF9 = MAKEWORD(VK_F9, HOTKEYF_SHIFT);
    const struct {
        WORD next, previous;
        const char* text;
    } cases[] = {
        {ctrlAltN, ctrlAltN,
         "Next picture and Previous picture cannot both have the hot key Ctrl+Alt+N: choose "
         "another for one of them."},
        {ctrlRight, ctrlRightPlain,
         "Next picture and Previous picture cannot both have the hot key Ctrl+Right: choose "
         "another for one of them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DeleteKey(kSettingsKey);
        boxes.clear();
        const int result = RunModal(wnd, [&] {
            HWND previous = C(wv::IDC_HOTKEYPREVIOUS);
            SendMessageA(C(wv::IDC_HOTKEYNEXT), HKM_SETHOTKEY, c.next, 0);
            SendMessageA(previous, HKM_SETHOTKEY, c.previous, 0);
            Click(C(IDOK));
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.text);
            EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
            EXPECT_TRUE(wnd.Visible()) << "the dialog stays open";
            EXPECT_EQ(GetFocus(), previous);
            EXPECT_EQ(ReadDword(kSettingsKey, "HotKeyNext"), std::nullopt) << "nothing saved";
            SendMessageA(previous, HKM_SETHOTKEY, shiftF9, 0);
            Click(C(IDOK));
        });
        EXPECT_EQ(result, wv::mrOk);
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(ReadDword(kSettingsKey, "HotKeyNext"), c.next);
        EXPECT_EQ(ReadDword(kSettingsKey, "HotKeyPrevious"), shiftF9);
    }
    wv::App().messageBoxHook = nullptr;
}

// The hot key of the display under the pointer, beside the displays' rows, as the other two.
TEST_F(OptionsWndTest, TheHotKeyOfTheDisplayUnderThePointerIsShownAndSaved) {
    EXPECT_EQ(Text(C(wv::IDC_LHOTKEYNEXTDISPLAY)), "Next picture on the display under the pointer");
    const WORD ctrlAltD = MAKEWORD('D', HOTKEYF_CONTROL | HOTKEYF_ALT);
    const WORD shiftF8 = MAKEWORD(VK_F8, HOTKEYF_SHIFT);
    const struct {
        std::optional<DWORD> stored;
        WORD shown, entered;
    } cases[] = {{std::nullopt, 0, ctrlAltD}, {ctrlAltD, ctrlAltD, shiftF8}, {shiftF8, shiftF8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entered " << c.entered);
        DeleteKey(kSettingsKey);
        if (c.stored)
            WriteDword(kSettingsKey, "HotKeyNextDisplay", *c.stored);
        RunModal(wnd, [&] {
            HWND key = C(wv::IDC_HOTKEYNEXTDISPLAY);
            EXPECT_EQ(LOWORD(SendMessageA(key, HKM_GETHOTKEY, 0, 0)), c.shown);
            SendMessageA(key, HKM_SETHOTKEY, c.entered, 0);
            Click(C(IDOK));
        });
        EXPECT_EQ(ReadDword(kSettingsKey, "HotKeyNextDisplay"), c.entered);
        EXPECT_EQ(keeper.settings.HotKeyNextDisplay, c.entered);
    }
}

// The button acts at once: the pictures are back even when the dialog is then cancelled.
TEST_F(OptionsWndTest, BringAllBackShowsTheCountAndActsAtOnce) {
    for (const char* path : {"C:\\a.jpg", "C:\\b.jpg", "C:\\c.png"}) {
        keeper.changer.excluded.Add(path);
    }
    RunModal(wnd, [&] {
        HWND label = C(wv::IDC_LEXCLUDED);
        HWND button = C(wv::IDC_BRINGBACK);
        EXPECT_EQ(Text(label), "&Excluded pictures: 3");
        EXPECT_EQ(Text(button), "Bring &all back");
        EXPECT_TRUE(IsWindowEnabled(button));
        Click(button);
        EXPECT_EQ(keeper.changer.excluded.Count(), 0u);
        EXPECT_EQ(Text(label), "&Excluded pictures: 0");
        EXPECT_FALSE(IsWindowEnabled(button));
        Click(C(IDCANCEL));
    });
    EXPECT_EQ(keeper.changer.excluded.Count(), 0u);
    RunModal(wnd, [&] {
        EXPECT_EQ(Text(C(wv::IDC_LEXCLUDED)), "&Excluded pictures: 0");
        EXPECT_FALSE(IsWindowEnabled(C(wv::IDC_BRINGBACK)));
        Click(C(IDCANCEL));
    });
}

TEST_F(OptionsWndTest, AllImageTypesUncheckedBecomeAllCheckedAndSaved) {
    WriteDword(kSettingsKey, "ImageTypeBMP", 0);
    WriteDword(kSettingsKey, "ImageTypeJPEG", 1);
    WriteDword(kSettingsKey, "ImageTypePNG", 0);
    WriteDword(kSettingsKey, "ImageTypeOther", 0);
    RunModal(wnd, [&] {
        EXPECT_FALSE(IsChecked(C(wv::IDC_ITBMP)));
        EXPECT_FALSE(IsChecked(C(wv::IDC_ITPNG)));
        EXPECT_FALSE(IsChecked(C(wv::IDC_ITOTHER)));
        Click(C(wv::IDC_ITJPEG));
        Click(C(IDOK));
        // Read before the dialog closes: its window goes with it.
        EXPECT_TRUE(IsChecked(C(wv::IDC_ITBMP)));
        EXPECT_TRUE(IsChecked(C(wv::IDC_ITJPEG)));
        EXPECT_TRUE(IsChecked(C(wv::IDC_ITPNG)));
        EXPECT_TRUE(IsChecked(C(wv::IDC_ITOTHER)));
    });
    EXPECT_EQ(ReadDword(kSettingsKey, "ImageTypeBMP"), 1u);
    EXPECT_EQ(ReadDword(kSettingsKey, "ImageTypeJPEG"), 1u);
    EXPECT_EQ(ReadDword(kSettingsKey, "ImageTypePNG"), 1u);
    EXPECT_EQ(ReadDword(kSettingsKey, "ImageTypeOther"), 1u);
}

TEST_F(OptionsWndTest, PngAloneIsEnoughAndIsSavedAndLoaded) {
    RunModal(wnd, [&] {
        Click(C(wv::IDC_ITBMP));
        Click(C(wv::IDC_ITJPEG));
        Click(C(IDOK));
    });
    EXPECT_EQ(ReadDword(kSettingsKey, "ImageTypeBMP"), 0u);
    EXPECT_EQ(ReadDword(kSettingsKey, "ImageTypeJPEG"), 0u);
    EXPECT_EQ(ReadDword(kSettingsKey, "ImageTypePNG"), 1u);
    // Shown as stored when the dialog opens again.
    RunModal(wnd, [&] {
        EXPECT_FALSE(IsChecked(C(wv::IDC_ITBMP)));
        EXPECT_FALSE(IsChecked(C(wv::IDC_ITJPEG)));
        EXPECT_TRUE(IsChecked(C(wv::IDC_ITPNG)));
        Click(C(IDCANCEL));
    });
}

TEST_F(OptionsWndTest, StoredIntervalOutsideTheRangeIsShownAndSavedUnchanged) {
    for (DWORD stored : {DWORD{5000}, DWORD{0}, static_cast<DWORD>(-5)}) {
        SCOPED_TRACE(stored);
        WriteDword(kSettingsKey, "Interval", stored);
        RunModal(wnd, [&] {
            EXPECT_EQ(Text(C(wv::IDC_INTERVAL)), std::to_string(static_cast<int32_t>(stored)));
            Click(C(IDOK));
        });
        EXPECT_EQ(ReadDword(kSettingsKey, "Interval"), stored);
    }
}

TEST_F(OptionsWndTest, EveryWayOfCancellingSavesNothing) {
    struct Way {
        const char* name;
        std::function<void(TOptionsWnd&)> close;
    };
    const Way ways[] = {
        {"Cancel button", [](TOptionsWnd& w) { Click(w.Control(IDCANCEL)); }},
        {"Esc", [](TOptionsWnd&) { PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"close box", [](TOptionsWnd& w) { PostMessageA(w.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"CloseAsCancel", [](TOptionsWnd& w) { w.CloseAsCancel(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        DeleteKey(kSettingsKey);
        WriteDword(kSettingsKey, "Interval", 30);
        int result = RunModal(wnd, [&] {
            SetWindowTextA(C(wv::IDC_INTERVAL), "99");
            SetWindowTextA(C(wv::IDC_BGPATH), "C:\\elsewhere");
            Click(C(wv::IDC_ITJPEG));
            Click(C(wv::IDC_ITPNG));
            Click(C(wv::IDC_DOCYCLED));
            Click(C(wv::IDC_OMULTIMON));
            Click(C(wv::IDC_OPAUSEONBATTERY));
            way.close(wnd);
        });
        EXPECT_EQ(result, wv::mrCancel);
        EXPECT_FALSE(wnd.Visible());
        EXPECT_EQ(ReadDword(kSettingsKey, "Interval"), 30u);
        // Nothing else was written either: the key holds only what the test put
        // there.
        for (const char* name :
             {"TempBitmap", "BackgroundPath", "RecurseDirs", "ImageTypeBMP", "ImageTypeJPEG",
              "OrderRandom", "MultiMon", "ImageTypePNG", "PauseOnBattery", "ImageTypeOther"}) {
            EXPECT_FALSE(ReadValue(kSettingsKey, name)) << name;
        }
        EXPECT_EQ(keeper.settings.IntervalMinutes, 30);
        EXPECT_TRUE(keeper.settings.OrderRandom);
        EXPECT_FALSE(keeper.settings.MultiMon);
        EXPECT_FALSE(keeper.settings.PauseOnBattery);
    }
}

TEST_F(OptionsWndTest, EnterInTheIntervalEditPressesOk) {
    RunModal(wnd, [&] {
        SetWindowTextA(C(wv::IDC_INTERVAL), "12");
        SetFocus(C(wv::IDC_INTERVAL));
        PostMessageA(C(wv::IDC_INTERVAL), WM_KEYDOWN, VK_RETURN, 0);
    });
    EXPECT_EQ(ReadDword(kSettingsKey, "Interval"), 12u);
}

TEST_F(OptionsWndTest, ChangesMadeOutsideAppearAtTheNextShowingEvenWhenCancelled) {
    RunModal(wnd, [&] { Click(C(IDCANCEL)); });
    EXPECT_EQ(keeper.settings.IntervalMinutes, 10);

    WriteDword(kSettingsKey, "Interval", 33);
    WriteDword(kSettingsKey, "MultiMon", 1);
    WriteDword(kSettingsKey, "OrderRandom", 0);
    WriteDword(kSettingsKey, "PauseOnBattery", 1);
    WriteString(kSettingsKey, "BackgroundPath", "D:\\outside");
    RunModal(wnd, [&] {
        EXPECT_EQ(Text(C(wv::IDC_INTERVAL)), "33");
        EXPECT_TRUE(IsChecked(C(wv::IDC_OMULTIMON)));
        EXPECT_TRUE(IsChecked(C(wv::IDC_OPAUSEONBATTERY)));
        EXPECT_TRUE(IsChecked(C(wv::IDC_DOCYCLED)));
        EXPECT_FALSE(IsChecked(C(wv::IDC_DORANDOM)));
        EXPECT_EQ(Text(C(wv::IDC_BGPATH)), "D:\\outside");
        Click(C(IDCANCEL));
    });
    EXPECT_EQ(keeper.settings.IntervalMinutes, 33);
    EXPECT_TRUE(keeper.settings.MultiMon);
    EXPECT_TRUE(keeper.settings.PauseOnBattery);
    EXPECT_FALSE(keeper.settings.OrderRandom);
    EXPECT_EQ(keeper.settings.BackgroundPath, "D:\\outside");
}

TEST_F(OptionsWndTest, UpDownStepsWithinOneTo1440WithoutSeparators) {
    struct Step {
        const char* start;
        int key; // VK_UP or VK_DOWN, pressed in the edit
        int presses;
        const char* shown;
    };
    const Step steps[] = {
        {"1439", VK_UP, 1, "1440"}, {"1440", VK_UP, 3, "1440"},   {"999", VK_UP, 1, "1000"},
        {"2", VK_DOWN, 5, "1"},     {"1001", VK_DOWN, 1, "1000"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.start) + (step.key == VK_UP ? " up" : " down"));
        std::string shown;
        RunModal(wnd, [&] {
            HWND edit = C(wv::IDC_INTERVAL);
            SetWindowTextA(edit, step.start);
            SetFocus(edit);
            for (int i = 0; i < step.presses; ++i) {
                SendMessageA(edit, WM_KEYDOWN, step.key, 0);
                SendMessageA(edit, WM_KEYUP, step.key, 0);
            }
            shown = Text(edit);
            Click(C(IDOK));
        });
        EXPECT_EQ(shown, step.shown);
        EXPECT_EQ(ReadDword(kSettingsKey, "Interval"), static_cast<DWORD>(std::stoi(step.shown)));
    }
}

// ------------------------------------------------------------------ the browse buttons

// The system dialog the browse buttons open: a visible #32770 window of this thread other
// than the program's own dialogs.
struct SystemDialogSearch {
    std::vector<HWND> exclude;
    HWND found;
};

BOOL CALLBACK FindSystemDialog(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<SystemDialogSearch*>(param);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::find(search->exclude.begin(), search->exclude.end(), window) ==
            search->exclude.end() &&
        IsWindowVisible(window) && std::string(className) == "#32770") {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectTexts(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<std::string>*>(param)->push_back(Text(window));
    return TRUE;
}

// Runs while a system dialog is open: waits for it, hands it to the pending handler once,
// and gives up after kWaitBoundMs.
const std::function<void(HWND)>* pendingSystemDialog = nullptr;
std::vector<HWND> systemDialogExclude;
ULONGLONG systemDialogDeadline = 0;

void CALLBACK HandleSystemDialog(HWND, UINT, UINT_PTR id, DWORD) {
    SystemDialogSearch search = {systemDialogExclude, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindSystemDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        if (GetTickCount64() >= systemDialogDeadline) {
            KillTimer(nullptr, id);
            ADD_FAILURE() << "no system dialog appeared";
        }
        return;
    }
    KillTimer(nullptr, id);
    (*pendingSystemDialog)(search.found);
}

// Presses the button of one of the program's dialogs ours, and handles the system dialog it
// opens with handler.
void WithSystemDialog(const std::vector<HWND>& ours, HWND button,
                      const std::function<void(HWND)>& handler) {
    pendingSystemDialog = &handler;
    systemDialogExclude = ours;
    systemDialogDeadline = GetTickCount64() + kWaitBoundMs;
    UINT_PTR timer = SetTimer(nullptr, 0, 50, HandleSystemDialog);
    Click(button);
    KillTimer(nullptr, timer);
}
void WithSystemDialog(TOptionsWnd& wnd, int button, const std::function<void(HWND)>& handler) {
    WithSystemDialog({wnd.Handle()}, wnd.Control(button), handler);
}

// The file name the file dialog offers, once its set-up has filled the box; empty when it
// offers none within the bound.
std::string OfferedFileName(HWND dialog) {
    std::string spec;
    PumpUntil([&] {
        wchar_t text[MAX_PATH] = {};
        SendMessageW(dialog, CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(text));
        spec = std::string(text, text + wcslen(text));
        return !spec.empty();
    });
    return spec;
}

// The text of the folder browser's selected tree item; empty while none is selected.
std::string SelectedTreeItem(HWND tree) {
    char text[MAX_PATH] = {};
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    item.hItem = TreeView_GetSelection(tree);
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    if (item.hItem == nullptr || !TreeView_GetItem(tree, &item)) {
        return {};
    }
    return text;
}

// Selects folder in the folder browser and waits until its tree shows it selected, which is
// when the browser has taken it as its choice (it reports BFFM_SELCHANGED then). The browser
// fills its tree from the shell namespace, which takes seconds the first time in a new Wine
// prefix; a selection asked for before the tree holds the folder does not take, so it is asked
// for again until it does.
bool SelectInFolderBrowser(HWND dialog, const std::string& folder) {
    HWND tree = FindWindowExA(dialog, nullptr, WC_TREEVIEWA, nullptr);
    const std::string name = folder.substr(folder.find_last_of('\\') + 1);
    return tree != nullptr && PumpUntil([&] {
               if (TreeView_GetRoot(tree) == nullptr) {
                   return false;
               }
               SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE,
                            reinterpret_cast<LPARAM>(folder.c_str()));
               return SelectedTreeItem(tree) == name;
           });
}

std::string TempFolder(const char* name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    char full[MAX_PATH] = {};
    GetLongPathNameA(folder.c_str(), full, MAX_PATH);
    return full;
}

// A folder directly below the system drive's root. The folder browser finds a folder through
// the shell's records of it and of every folder above it, which carry their modification times;
// the temporary folder is written to by other programs of the prefix, so below it a record the
// browser took when it filled its tree can be out of date a moment later, and the folder then
// cannot be selected. A drive's record carries no time.
std::string RootFolder(const char* name) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    std::string folder = std::string(windows, 3) + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

TEST_F(OptionsWndTest, TemporaryBitmapBrowserStartsAtTheEditsFileAndAddsTheBmpExtension) {
    const std::string folder = TempFolder("wallvane-options-test");
    WriteString(kSettingsKey, "TempBitmap", folder + "\\current.bmp");
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, before);
    std::string offered;
    bool optionsEnabledMeanwhile = true;
    RunModal(wnd, [&] {
        // Cancelled: the edit keeps its text.
        // The dialog speaks UTF-16: its CDM_ messages take wide text whoever sends them.
        WithSystemDialog(wnd, wv::IDC_TBPATHBROWSER, [&](HWND dialog) {
            offered = OfferedFileName(dialog);
            optionsEnabledMeanwhile = IsWindowEnabled(wnd.Handle());
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(Text(C(wv::IDC_TEMPORARYBITMAP)), folder + "\\current.bmp");
        EXPECT_TRUE(IsWindowEnabled(wnd.Handle()));
        // Confirmed: the full name, with the default extension added. The name is typed once
        // the dialog's set-up has filled the box, so that the set-up cannot overwrite it, and
        // confirmed at once, so that nothing can come in between.
        WithSystemDialog(wnd, wv::IDC_TBPATHBROWSER, [&](HWND dialog) {
            EXPECT_EQ(OfferedFileName(dialog), "current.bmp");
            SendMessageW(dialog, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(L"chosen"));
            SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(L"chosen"));
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        Click(C(IDOK));
    });
    EXPECT_EQ(offered, "current.bmp");
    EXPECT_FALSE(optionsEnabledMeanwhile) << "the options dialog is disabled while it is open";
    EXPECT_EQ(ReadString(kSettingsKey, "TempBitmap"), folder + "\\chosen.bmp");
    char after[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, after);
    SetCurrentDirectoryA(before);
    EXPECT_EQ(std::string(after), folder) << "the choice moves the working directory";
}

TEST_F(OptionsWndTest, FolderBrowserSetsTheImagePathOnlyWhenConfirmed) {
    const std::string folder = RootFolder("wallvane-options-images");
    WriteString(kSettingsKey, "BackgroundPath", "C:\\before");
    std::vector<std::string> texts;
    bool optionsEnabledMeanwhile = true;
    RunModal(wnd, [&] {
        WithSystemDialog(wnd, wv::IDC_BGPATHBROWSE, [&](HWND dialog) {
            EnumChildWindows(dialog, CollectTexts, reinterpret_cast<LPARAM>(&texts));
            optionsEnabledMeanwhile = IsWindowEnabled(wnd.Handle());
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(Text(C(wv::IDC_BGPATH)), "C:\\before");
        // Confirmed at once when the selection has taken, so that nothing can come in between.
        WithSystemDialog(wnd, wv::IDC_BGPATHBROWSE, [&](HWND dialog) {
            EXPECT_TRUE(SelectInFolderBrowser(dialog, folder))
                << "the browser never selected " << folder;
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        Click(C(IDOK));
    });
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Select background path"), texts.end());
    EXPECT_FALSE(optionsEnabledMeanwhile) << "the options dialog is disabled while it is open";
    EXPECT_EQ(ReadString(kSettingsKey, "BackgroundPath"), folder);
}

// The texts of a list box (LB_GETCOUNT, LB_GETTEXT) or a drop-down list (CB_GETCOUNT,
// CB_GETLBTEXT), in their order.
std::vector<std::string> ItemTexts(HWND list, UINT countMessage, UINT textMessage) {
    std::vector<std::string> texts;
    const LRESULT count = SendMessageA(list, countMessage, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[MAX_PATH] = {};
        SendMessageA(list, textMessage, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}
std::vector<std::string> ListTexts(HWND list) { return ItemTexts(list, LB_GETCOUNT, LB_GETTEXT); }
std::vector<std::string> ComboTexts(HWND combo) {
    return ItemTexts(combo, CB_GETCOUNT, CB_GETLBTEXT);
}

// The further picture folders: shown as stored, added through the folder browser in the order
// chosen (a folder chosen again is not listed twice), removed by the selection, and saved as
// one REG_MULTI_SZ on OK; Cancel keeps the stored list.
TEST_F(OptionsWndTest, MorePictureFoldersAreAddedThroughTheBrowserAndRemoved) {
    const std::string first = RootFolder("wallvane-options-more-a");
    const std::string second = RootFolder("wallvane-options-more-b");
    const char stored[] = "X:\\Stored\0Y:\\Kept\0"; // and the list's end, the literal's zero
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "MoreFolders", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(stored),
                   sizeof stored);
    RegCloseKey(key);
    const auto choose = [&](const std::string& folder) {
        WithSystemDialog(wnd, wv::IDC_BGADD, [&](HWND dialog) {
            EXPECT_TRUE(SelectInFolderBrowser(dialog, folder))
                << "the browser never selected " << folder;
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
    };
    RunModal(wnd, [&] {
        HWND list = C(wv::IDC_BGMOREFOLDERS);
        EXPECT_EQ(Text(C(wv::IDC_BGADD)), "A&dd...");
        EXPECT_EQ(Text(C(wv::IDC_BGREMOVE)), "R&emove");
        EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"X:\\Stored", "Y:\\Kept"}));
        EXPECT_FALSE(IsWindowEnabled(C(wv::IDC_BGREMOVE))) << "nothing selected";
        // Cancelled: nothing is added.
        WithSystemDialog(wnd, wv::IDC_BGADD,
                         [&](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
        EXPECT_EQ(ListTexts(list).size(), 2u);
        choose(first);
        choose(second);
        choose(first);
        EXPECT_EQ(ListTexts(list),
                  (std::vector<std::string>{"X:\\Stored", "Y:\\Kept", first, second}));
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2) << "the folder chosen again";
        // The first stored folder goes; the one after it is selected for the next removal.
        SendMessageA(list, LB_SETCURSEL, 0, 0);
        SendMessageA(wnd.Handle(), WM_COMMAND, MAKEWPARAM(wv::IDC_BGMOREFOLDERS, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
        EXPECT_TRUE(IsWindowEnabled(C(wv::IDC_BGREMOVE)));
        Click(C(wv::IDC_BGREMOVE));
        EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"Y:\\Kept", first, second}));
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
        Click(C(IDOK));
    });
    const auto saved = ReadValue(kSettingsKey, "MoreFolders");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->first, static_cast<DWORD>(REG_MULTI_SZ));
    const std::string expected = "Y:\\Kept" + std::string(1, '\0') + first + std::string(1, '\0') +
                                 second + std::string(2, '\0');
    EXPECT_EQ(std::string(saved->second.begin(), saved->second.end()), expected);

    RunModal(wnd, [&] {
        SendMessageA(C(wv::IDC_BGMOREFOLDERS), LB_SETCURSEL, 0, 0);
        SendMessageA(wnd.Handle(), WM_COMMAND, MAKEWPARAM(wv::IDC_BGMOREFOLDERS, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(C(wv::IDC_BGMOREFOLDERS)));
        Click(C(wv::IDC_BGREMOVE));
        Click(C(IDCANCEL));
    });
    const auto kept = ReadValue(kSettingsKey, "MoreFolders");
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->second.begin(), kept->second.end()), expected);
}

void Choose(TOptionsWnd& wnd, int id, WPARAM index) {
    SendMessageA(wnd.Control(id), CB_SETCURSEL, index, 0);
    SendMessageA(wnd.Handle(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(wnd.Control(id)));
}

// The list of the displays attached now, each by its number and size with the primary marked;
// for the one chosen there, the folder ("All folders" or one of the dialog's) and the picture
// size ("Default" for the one picture size). What is chosen for each display is kept under its
// identity on OK and shown again; the lists are enabled with one picture per display, not with
// Span.
TEST_F(OptionsWndTest, EachDisplayIsGivenAFolderAndAPictureSize) {
    wv::Win32Displays system;
    const std::vector<wv::AttachedDisplay> attached = wv::AttachedDisplays(system);
    ASSERT_FALSE(attached.empty());
    const std::string key = wv::DisplaySettingsKey(attached[0].identity);
    DeleteKey((std::string(kSettingsKey) + "\\Displays").c_str());
    WriteString(kSettingsKey, "BackgroundPath", "C:\\pictures");
    WriteDword(kSettingsKey, "MultiMon", 1);
    const char more[] = "X:\\Art\0Y:\\Calm\0";
    HKEY settings = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &settings, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(settings, "MoreFolders", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(more),
                   sizeof more);
    RegCloseKey(settings);
    std::vector<std::string> captions;
    for (size_t i = 0; i < attached.size(); ++i)
        captions.push_back(
            wv::DisplayCaption(i, attached[i].width, attached[i].height, attached[i].primary));
    RunModal(wnd, [&] {
        EXPECT_EQ(ComboTexts(C(wv::IDC_DISPLAYCHOICE)), captions);
        EXPECT_EQ(SendMessageA(C(wv::IDC_DISPLAYCHOICE), CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(captions[0].find(" (primary)") != std::string::npos, attached[0].primary);
        EXPECT_EQ(ComboTexts(C(wv::IDC_DISPLAYFOLDER)),
                  (std::vector<std::string>{"All folders", "C:\\pictures", "X:\\Art", "Y:\\Calm"}));
        EXPECT_EQ(SendMessageA(C(wv::IDC_DISPLAYFOLDER), CB_GETCURSEL, 0, 0), 0)
            << "a display seen for the first time takes every folder";
        EXPECT_EQ(ComboTexts(C(wv::IDC_DISPLAYSIZE)),
                  (std::vector<std::string>{"Default", "Centre", "Fill", "Fit"}));
        EXPECT_EQ(SendMessageA(C(wv::IDC_DISPLAYSIZE), CB_GETCURSEL, 0, 0), 0)
            << "and the one picture size";
        for (const int id : {wv::IDC_DISPLAYCHOICE, wv::IDC_DISPLAYFOLDER, wv::IDC_DISPLAYSIZE})
            EXPECT_TRUE(IsWindowEnabled(C(id))) << id;
        Choose(wnd, wv::IDC_OPICTURESIZE, static_cast<WPARAM>(wv::PictureSizing::Span));
        EXPECT_FALSE(IsWindowEnabled(C(wv::IDC_DISPLAYFOLDER)));
        EXPECT_FALSE(IsWindowEnabled(C(wv::IDC_DISPLAYSIZE)));
        Choose(wnd, wv::IDC_OPICTURESIZE, static_cast<WPARAM>(wv::PictureSizing::Fill));
        EXPECT_TRUE(IsWindowEnabled(C(wv::IDC_DISPLAYFOLDER)));
        Choose(wnd, wv::IDC_DISPLAYFOLDER, 3);
        Choose(wnd, wv::IDC_DISPLAYSIZE, 3); // Fit
        // Another display chosen and back: each keeps its own.
        Choose(wnd, wv::IDC_DISPLAYCHOICE, 0);
        EXPECT_EQ(SendMessageA(C(wv::IDC_DISPLAYFOLDER), CB_GETCURSEL, 0, 0), 3);
        Click(C(IDOK));
    });
    EXPECT_EQ(ReadString(key.c_str(), "Folder"), "Y:\\Calm");
    EXPECT_EQ(ReadDword(key.c_str(), "PictureSize"), static_cast<DWORD>(wv::PictureSizing::Fit));

    RunModal(wnd, [&] {
        HWND folder = C(wv::IDC_DISPLAYFOLDER);
        EXPECT_EQ(SendMessageA(folder, CB_GETCURSEL, 0, 0), 3) << "shown as stored";
        EXPECT_EQ(SendMessageA(C(wv::IDC_DISPLAYSIZE), CB_GETCURSEL, 0, 0), 3);
        // The list loses the folder: every folder; a folder added joins the choice.
        HWND list = C(wv::IDC_BGMOREFOLDERS);
        SendMessageA(list, LB_SETCURSEL, 1, 0);
        Click(C(wv::IDC_BGREMOVE));
        EXPECT_EQ(ComboTexts(folder),
                  (std::vector<std::string>{"All folders", "C:\\pictures", "X:\\Art"}));
        EXPECT_EQ(SendMessageA(folder, CB_GETCURSEL, 0, 0), 0);
        Choose(wnd, wv::IDC_DISPLAYFOLDER, 2);
        SendMessageA(list, LB_SETCURSEL, 0, 0);
        Click(C(wv::IDC_BGREMOVE));
        EXPECT_EQ(SendMessageA(folder, CB_GETCURSEL, 0, 0), 0);
        Choose(wnd, wv::IDC_DISPLAYSIZE, 0);
        Click(C(IDCANCEL));
    });
    EXPECT_EQ(ReadString(key.c_str(), "Folder"), "Y:\\Calm") << "Cancel keeps what was stored";
    EXPECT_EQ(ReadDword(key.c_str(), "PictureSize"), static_cast<DWORD>(wv::PictureSizing::Fit));
    RunModal(wnd, [&] {
        Choose(wnd, wv::IDC_DISPLAYSIZE, 0);
        Click(C(IDOK));
    });
    EXPECT_EQ(ReadDword(key.c_str(), "PictureSize"), static_cast<DWORD>(wv::kDialogPictureSize));
    WriteDword(kSettingsKey, "MultiMon", 0);
    RunModal(wnd, [&] {
        EXPECT_FALSE(IsWindowEnabled(C(wv::IDC_DISPLAYFOLDER))) << "one picture for every display";
        Click(C(IDCANCEL));
    });
}

// ------------------------------------------------------------------ the link

TEST_F(OptionsWndTest, LinkOpensThePageWithWindowReuseSwitchedOffAndRestoredAsDword) {
    BrowserKeyAside aside;
    struct Case {
        const char* name;
        std::optional<DWORD> before;
        DWORD after;
    };
    const Case cases[] = {{"missing", std::nullopt, 0}, {"five", 5, 1}, {"zero", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteKey(kBrowserKey);
        WriteString(kBrowserKey, "Start Page", "about:blank");
        if (c.before) {
            WriteDword(kBrowserKey, "AllowWindowReuse", *c.before);
        }
        std::vector<std::string> opened;
        std::optional<DWORD> whileOpening;
        wnd.PageOpener = [&](const std::string& url) {
            opened.push_back(url);
            whileOpening = ReadDword(kBrowserKey, "AllowWindowReuse");
        };
        RunModal(wnd, [&] {
            HWND link = C(wv::IDC_LWEBSITE);
            SendMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            SendMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
            Click(C(IDCANCEL));
        });
        EXPECT_EQ(opened, std::vector<std::string>{wv::kWebsiteUrl});
        EXPECT_EQ(whileOpening, 0u);
        EXPECT_EQ(ReadDword(kBrowserKey, "AllowWindowReuse"), c.after);
    }
}

TEST_F(OptionsWndTest, LinkWithoutTheBrowserKeyOpensThePageAndCreatesNothing) {
    BrowserKeyAside aside;
    int opens = 0;
    wnd.PageOpener = [&](const std::string&) { ++opens; };
    wnd.LWebsiteClick();
    EXPECT_EQ(opens, 1);
    EXPECT_FALSE(KeyExists(kBrowserKey));
}

TEST_F(OptionsWndTest, LinkShowsTheHandCursor) {
    RunModal(wnd, [&] {
        HWND link = C(wv::IDC_LWEBSITE);
        LRESULT handled = SendMessageA(wnd.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(link),
                                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_TRUE(handled);
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
        Click(C(IDCANCEL));
    });
}

// ------------------------------------------------------------------ form,
// layout, keyboard

int Dpi() {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// pixels at 96 dpi, at dpi (by default the display's).
int Scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }
int Scaled(int pixels) { return Scaled(pixels, Dpi()); }

// tests/e2e/options_dialog_dpi.sh runs these tests again on a scaled display and says which
// DPI it set, so that a setting that did not take cannot pass for a scaled run.
TEST(OptionsWndDisplay, RunsAtTheDpiTheRunAskedFor) {
    const char* expected = std::getenv("WALLVANE_EXPECT_DPI");
    if (expected == nullptr) {
        GTEST_SKIP() << "no particular DPI asked for";
    }
    EXPECT_EQ(Dpi(), std::atoi(expected));
}

RECT ClientRectOf(HWND control) {
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST_F(OptionsWndTest, FrameCaptionAndSizeAreThoseOfAFixedDialog) {
    HWND dialog = wnd.Handle();
    EXPECT_EQ(Text(dialog), "Wallvane v1.20");
    LONG style = GetWindowLongA(dialog, GWL_STYLE);
    LONG exStyle = GetWindowLongA(dialog, GWL_EXSTYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    EXPECT_TRUE(exStyle & WS_EX_DLGMODALFRAME);
    RECT client = {};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, Scaled(601));
    EXPECT_EQ(client.bottom, Scaled(476));
    EXPECT_FALSE(IsWindowVisible(dialog)) << "created hidden";

    RunModal(wnd, [&] {
        RECT window = {};
        GetWindowRect(dialog, &window);
        EXPECT_NEAR((window.left + window.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
        EXPECT_NEAR((window.top + window.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
        // Whole on the screen: one of 1024 x 768 up to 150 %, of 1920 x 1080 at 200 %.
        EXPECT_GE(window.left, 0);
        EXPECT_GE(window.top, 0);
        EXPECT_LE(window.right, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_LE(window.bottom, GetSystemMetrics(SM_CYSCREEN));
        EXPECT_EQ(GetFocus(), C(IDOK));
        EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), IDOK);
        LOGFONTA font = {};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(C(IDOK), WM_GETFONT, 0, 0)), sizeof font,
                   &font);
        EXPECT_STREQ(font.lfFaceName, "Tahoma");
        EXPECT_EQ(font.lfHeight, -MulDiv(8, Dpi(), 72)); // 8 points: 11 pixels at 96 dpi
        Click(C(IDCANCEL));
    });
}

// Every control of layout in dialog sits where the layout puts it at dpi, each label as wide as
// its text in its font.
void ExpectControlsWhereTheLayoutPutsThem(HWND dialog,
                                          const std::vector<wv::OptionsControlLayout>& layout,
                                          int dpi = Dpi()) {
    for (const wv::OptionsControlLayout& control : layout) {
        SCOPED_TRACE(control.name);
        HWND window = GetDlgItem(dialog, control.id);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
        RECT rect = ClientRectOf(window);
        EXPECT_EQ(rect.top, Scaled(control.y, dpi));
        // A drop-down list is as high as its font makes it; the layout gives its open list.
        char className[16] = {};
        GetClassNameA(window, className, sizeof className);
        if (std::string(className) != "ComboBox") {
            EXPECT_EQ(rect.bottom - rect.top, Scaled(control.height, dpi));
        }
        const int width = rect.right - rect.left;
        if (control.keepsRightEdge) {
            EXPECT_EQ(rect.right, Scaled(control.x + control.width, dpi));
        } else {
            EXPECT_EQ(rect.left, Scaled(control.x, dpi));
        }
        if (control.sizedToText) {
            EXPECT_GT(width, 0);
            // Every label shows its whole text on one line.
            HDC dc = GetDC(window);
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
            std::string text = Text(window);
            RECT needed = {0, 0, 0, 0};
            DrawTextA(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE);
            ReleaseDC(window, dc);
            EXPECT_GE(width, needed.right);
        } else {
            EXPECT_EQ(width, Scaled(control.width, dpi));
        }
    }
}

TEST_F(OptionsWndTest, EveryControlSitsWhereTheLayoutPutsIt) {
    ExpectControlsWhereTheLayoutPutsThem(wnd.Handle(), wv::OptionsLayout());
}

// A label's accelerator "&" takes no room: a label measured with it would reach into the
// edit beside it. Run at 96 dpi here and at 120, 144 and 192 dpi by
// tests/e2e/options_dialog_dpi.sh.
TEST_F(OptionsWndTest, NoLabelOverlapsTheControlToItsRight) {
    for (const wv::OptionsControlLayout& label : wv::OptionsLayout()) {
        if (!label.sizedToText) {
            continue;
        }
        const RECT labelRect = ClientRectOf(C(label.id));
        for (const wv::OptionsControlLayout& other : wv::OptionsLayout()) {
            const RECT otherRect = ClientRectOf(C(other.id));
            const bool sameRow =
                otherRect.top < labelRect.bottom && labelRect.top < otherRect.bottom;
            if (other.id == label.id || !sameRow || otherRect.left < labelRect.left) {
                continue;
            }
            EXPECT_LE(labelRect.right, otherRect.left) << label.name << " reaches " << other.name;
        }
    }
}

// The text a control shows: an accelerator's "&" takes no room ("&&" shows one), unless the
// control shows its text as it is.
std::string ShownText(HWND control) {
    const std::string text = Text(control);
    char className[16] = {};
    GetClassNameA(control, className, sizeof className);
    if (std::string(className) == "Static" && (GetWindowLongA(control, GWL_STYLE) & SS_NOPREFIX)) {
        return text;
    }
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

// The width the control's caption needs, measured with the control's own font: the text, and
// for a check box or radio button the mark before it and the gap between them, for a push
// button its frame, for a group box the indent of its caption on both sides. Nothing for a
// control whose text is what the user typed (edits, the list, the hot keys).
int CaptionWidthNeeded(HWND control, int dpi) {
    char className[16] = {};
    GetClassNameA(control, className, sizeof className);
    const std::string kind = className;
    if (kind != "Static" && kind != "Button") {
        return 0;
    }
    const std::string text = ShownText(control);
    HDC dc = GetDC(control);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE extent = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    if (kind == "Static") {
        return extent.cx;
    }
    switch (GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
    case BS_AUTORADIOBUTTON:
        // The mark as the system draws it at dpi: its size at the display's DPI, scaled.
        return MulDiv(GetSystemMetrics(SM_CXMENUCHECK), dpi, Dpi()) + Scaled(6, dpi) + extent.cx;
    case BS_GROUPBOX:
        return Scaled(10, dpi) + extent.cx + Scaled(10, dpi);
    default:
        return Scaled(3, dpi) + extent.cx + Scaled(3, dpi);
    }
}

// Every caption of layout in dialog laid out at dpi shows whole, and every control lies inside
// the dialog and inside the frame of the group box it stands in; returns the number of group
// boxes. Run at 96 dpi here and at 120, 144 and 192 dpi by tests/e2e/options_dialog_dpi.sh.
size_t ExpectCaptionsFitAndControlsInTheirGroupBoxes(
    HWND dialog, const std::vector<wv::OptionsControlLayout>& layout, int dpi = Dpi()) {
    RECT client = {};
    GetClientRect(dialog, &client);
    std::vector<std::pair<const wv::OptionsControlLayout*, RECT>> groups;
    for (const wv::OptionsControlLayout& control : layout) {
        HWND window = GetDlgItem(dialog, control.id);
        char className[16] = {};
        GetClassNameA(window, className, sizeof className);
        if (std::string(className) == "Button" &&
            (GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX) {
            groups.emplace_back(&control, ClientRectOf(window));
        }
    }
    // The etched frame is two pixels wide; the caption takes the top.
    const int frame = 2;
    for (const wv::OptionsControlLayout& control : layout) {
        SCOPED_TRACE(control.name);
        HWND window = GetDlgItem(dialog, control.id);
        const RECT rect = ClientRectOf(window);
        const int width = rect.right - rect.left;
        EXPECT_GE(width, CaptionWidthNeeded(window, dpi))
            << "\"" << ShownText(window) << "\" is cut";
        EXPECT_GE(rect.left, client.left);
        EXPECT_GE(rect.top, client.top);
        EXPECT_LE(rect.right, client.right);
        EXPECT_LE(rect.bottom, client.bottom);
        for (const auto& [group, box] : groups) {
            RECT common = {};
            if (group == &control || !IntersectRect(&common, &rect, &box)) {
                continue;
            }
            SCOPED_TRACE(std::string("in ") + group->name);
            EXPECT_GE(rect.left, box.left + frame);
            EXPECT_LE(rect.right, box.right - frame);
            EXPECT_GE(rect.top, box.top + Scaled(13, dpi));
            EXPECT_LE(rect.bottom, box.bottom - frame);
        }
    }
    return groups.size();
}

TEST_F(OptionsWndTest, EveryCaptionFitsItsControlAndEveryControlItsGroupBox) {
    EXPECT_EQ(ExpectCaptionsFitAndControlsInTheirGroupBoxes(wnd.Handle(), wv::OptionsLayout()), 7u)
        << "the layout's group boxes";
}

// The open dialog moved to a display of other scaling, or its display's scaling changed: it
// takes the place and size the system suggests and is laid out again at the DPI the message
// gives (under Wine no window's DPI ever changes, so only the message can tell it), fonts too,
// every caption still whole; and back again.
TEST_F(OptionsWndTest, DpiChangeLaysTheDialogOutAgainAtTheNewDpiAndBack) {
    HWND dialog = wnd.Handle();
    const DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE));
    RunModal(wnd, [&] {
        for (int dpi : {192, 120, 144, Dpi()}) {
            SCOPED_TRACE("at " + std::to_string(dpi) + " dpi");
            RECT before = {};
            GetWindowRect(dialog, &before);
            // As the system suggests it: the frame around the client area at the new DPI, and
            // here a little further right and down, so that taking its place shows too.
            RECT suggested = {0, 0, Scaled(601, dpi), Scaled(476, dpi)};
            AdjustWindowRectEx(&suggested, style, FALSE, exStyle);
            OffsetRect(&suggested, before.left + 7 - suggested.left,
                       before.top + 5 - suggested.top);
            RECT sent = suggested;
            EXPECT_EQ(SendMessageA(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                                   reinterpret_cast<LPARAM>(&sent)),
                      0);
            RECT window = {};
            GetWindowRect(dialog, &window);
            EXPECT_TRUE(EqualRect(&window, &suggested))
                << window.left << "," << window.top << " " << window.right - window.left << "x"
                << window.bottom - window.top;
            RECT client = {};
            GetClientRect(dialog, &client);
            EXPECT_EQ(client.right, Scaled(601, dpi));
            EXPECT_EQ(client.bottom, Scaled(476, dpi));
            for (int id : {IDOK, static_cast<int>(wv::IDC_LWEBSITE)}) {
                LOGFONTA font = {};
                GetObjectA(reinterpret_cast<HFONT>(SendMessageA(C(id), WM_GETFONT, 0, 0)),
                           sizeof font, &font);
                EXPECT_EQ(font.lfHeight, -MulDiv(8, dpi, 72));
                EXPECT_EQ(font.lfUnderline != 0, id == wv::IDC_LWEBSITE);
            }
            ExpectControlsWhereTheLayoutPutsThem(dialog, wv::OptionsLayout(), dpi);
            ExpectCaptionsFitAndControlsInTheirGroupBoxes(dialog, wv::OptionsLayout(), dpi);
        }
        Click(C(IDCANCEL));
    });
}

TEST_F(OptionsWndTest, CreditLinesFitTheirPlaces) {
    // Our own texts: they must fit the room the layout gives them, whatever else may grow.
    for (int id : {wv::IDC_LABEL4, wv::IDC_LABEL5}) {
        for (const wv::OptionsControlLayout& control : wv::OptionsLayout()) {
            if (control.id == id) {
                RECT rect = ClientRectOf(C(id));
                EXPECT_LE(rect.right - rect.left, Scaled(control.width)) << control.name;
            }
        }
    }
}

TEST_F(OptionsWndTest, RemainingLabelKeepsItsRightEdgeAsItsTextChanges) {
    EXPECT_EQ(Text(C(wv::IDC_REMAINING)), "Time remaining: 0:00 ");
    const int right = Scaled(8 + 222 + 103);
    int previousWidth = 0;
    for (const char* text : {"Time remaining: 0:00 ", "Time remaining: (changing)",
                             "Time remaining: 1439:59 (paused)", "Time remaining: 9:59"}) {
        SCOPED_TRACE(text);
        wnd.SetRemainingCaption(text);
        wnd.RefreshRemaining();
        HWND label = C(wv::IDC_REMAINING);
        EXPECT_EQ(Text(label), text);
        RECT rect = ClientRectOf(label);
        EXPECT_EQ(rect.right, right);
        int width = rect.right - rect.left;
        if (previousWidth != 0) {
            EXPECT_NE(width, previousWidth) << "the label follows its text";
        }
        previousWidth = width;
    }
}

// Nothing of the dialog is held while it is closed: its window, controls and fonts go when it
// closes, and the next showing makes them again with the Remaining caption set meanwhile.
TEST_F(OptionsWndTest, ClosingReleasesTheWindowAndTheNextShowingHasTheLatestCaption) {
    HWND dialog = nullptr;
    HFONT font = nullptr;
    RunModal(wnd, [&] {
        dialog = wnd.Handle();
        font = reinterpret_cast<HFONT>(SendMessageA(C(IDOK), WM_GETFONT, 0, 0));
        EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
        Click(C(IDCANCEL));
    });
    EXPECT_FALSE(wnd.HandleAllocated());
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(GetObjectType(font), 0u) << "the font is deleted";

    wnd.SetRemainingCaption("Time remaining: 7:05");
    EXPECT_FALSE(wnd.HandleAllocated()) << "a caption alone makes no window";
    RunModal(wnd, [&] {
        EXPECT_EQ(Text(C(wv::IDC_REMAINING)), "Time remaining: 7:05");
        wnd.SetRemainingCaption("Time remaining: 7:04");
        EXPECT_EQ(Text(C(wv::IDC_REMAINING)), "Time remaining: 7:04");
        Click(C(IDOK));
    });
    EXPECT_FALSE(wnd.HandleAllocated());
}

// Made from the program's system-aware thread, the dialog is per-monitor aware: it follows each
// display's DPI itself (above) rather than being stretched by the system.
TEST(OptionsWndAwareness, TheDialogIsPerMonitorAwareAndTheThreadStaysSystemAware) {
    const wv::DpiAwareness awareness;
    if (!awareness.Available()) {
        GTEST_SKIP() << "no thread DPI awareness on this system";
    }
    const wv::SystemAwareThread systemAware;
    SettingsKeeper keeper;
    TOptionsWnd wnd(keeper.settings, keeper.controller, keeper.registry);
    wnd.Create();
    EXPECT_EQ(awareness.Window(wnd.Handle()), DPI_AWARENESS_PER_MONITOR_AWARE);
    EXPECT_EQ(awareness.Window(wnd.Control(IDOK)), DPI_AWARENESS_PER_MONITOR_AWARE);
    EXPECT_EQ(awareness.Thread(), DPI_AWARENESS_SYSTEM_AWARE);
}

TEST(OptionsWndCaption, RemainingCaptionSetBeforeTheWindowExistsIsShown) {
    SettingsKeeper keeper;
    TOptionsWnd wnd(keeper.settings, keeper.controller, keeper.registry);
    wnd.SetRemainingCaption("Time remaining: 3:21");
    wnd.Create();
    EXPECT_EQ(Text(wnd.Control(wv::IDC_REMAINING)), "Time remaining: 3:21");
}

TEST_F(OptionsWndTest, TabVisitsTheControlsInTheTableOrder) {
    WriteDword(kSettingsKey, "OrderRandom", 0);
    // From OK: Cancel, the radio button that is on, the hot keys, the shape box and the advanced
    // options' button (no repeats is disabled in cycled order, the button with nothing
    // excluded), the list of further
    // folders and its Add button (Remove is disabled with nothing selected), the hot key of the
    // display under the pointer, then round to the first group box.
    const std::vector<int> expected = {IDCANCEL,
                                       wv::IDC_DOCYCLED,
                                       wv::IDC_HOTKEYNEXT,
                                       wv::IDC_HOTKEYPREVIOUS,
                                       wv::IDC_OMATCHSHAPE,
                                       wv::IDC_ADVANCED,
                                       wv::IDC_BGMOREFOLDERS,
                                       wv::IDC_BGADD,
                                       wv::IDC_HOTKEYNEXTDISPLAY,
                                       wv::IDC_INTERVAL,
                                       wv::IDC_TEMPORARYBITMAP,
                                       wv::IDC_TBPATHBROWSER,
                                       wv::IDC_OMULTIMON,
                                       wv::IDC_OPAUSEONBATTERY,
                                       wv::IDC_OCHANGEONRETURN,
                                       wv::IDC_BGPATH,
                                       wv::IDC_BGPATHBROWSE,
                                       wv::IDC_BGRDIRS,
                                       wv::IDC_ITBMP,
                                       wv::IDC_ITJPEG,
                                       wv::IDC_ITPNG,
                                       wv::IDC_ITOTHER,
                                       wv::IDC_OSTARTWITHWINDOWS,
                                       IDOK,
                                       IDCANCEL};
    std::vector<int> visited;
    RunModal(wnd, [&] {
        HWND dialog = wnd.Handle();
        HWND at = C(IDOK);
        for (size_t i = 0; i < expected.size(); ++i) {
            at = GetNextDlgTabItem(dialog, at, FALSE);
            visited.push_back(GetDlgCtrlID(at));
        }
        Click(C(IDCANCEL));
    });
    EXPECT_EQ(visited, expected);
}

TEST_F(OptionsWndTest, AcceleratorsMoveTheFocusOrPressTheirControl) {
    struct Key {
        char letter;
        int focused;    // the control that has the focus afterwards
        int checkedNow; // a check box or radio button that must be on afterwards,
                        // or 0
    };
    const Key keys[] = {
        {'i', wv::IDC_INTERVAL, 0},
        {'t', wv::IDC_TEMPORARYBITMAP, 0},
        {'p', wv::IDC_TEMPORARYBITMAP, 0}, // "Image &path:" has no focus control
        // The count's label leads to its button; with nothing excluded the button is
        // disabled, and the focus goes on to the next control.
        {'e', wv::IDC_HOTKEYNEXT, 0},
        {'n', wv::IDC_DORANDOM, wv::IDC_DORANDOM},
        {'c', wv::IDC_DOCYCLED, wv::IDC_DOCYCLED},
        {'m', wv::IDC_OMULTIMON, wv::IDC_OMULTIMON},
        // "Pause while on &battery" shares its letter with "&BMP": the first press after the
        // multi-monitor box reaches it, a press after the folder's box reaches BMP.
        {'b', wv::IDC_OPAUSEONBATTERY, 0},
        {'w', wv::IDC_OSTARTWITHWINDOWS, wv::IDC_OSTARTWITHWINDOWS},
        {'z', wv::IDC_OPICTURESIZE, 0}, // enabled now that the box is ticked
        {'r', wv::IDC_BGRDIRS, 0},
        {'b', wv::IDC_ITBMP, 0},
        {'g', wv::IDC_ITPNG, 0},
        {'o', wv::IDC_ITOTHER, 0},
        // Enabled with one picture per display at Centre; "a &blurred copy of the picture"
        // shares its letter with the two above, and comes after them.
        {'b', wv::IDC_BARSBLURRED, 0},
    };
    RunModal(wnd, [&] {
        HWND dialog = wnd.Handle();
        for (const Key& key : keys) {
            SCOPED_TRACE(std::string("Alt+") + key.letter);
            MSG msg = {GetFocus(), WM_SYSCHAR, static_cast<WPARAM>(key.letter), 1 << 29};
            IsDialogMessageA(dialog, &msg);
            EXPECT_EQ(GetFocus(), C(key.focused));
            if (key.checkedNow != 0) {
                EXPECT_TRUE(IsChecked(C(key.checkedNow)));
            }
        }
        // "No repeats until all are &shown" and "Match pictures to each display's &shape" share
        // their letter: a press moves the focus to one of them (no repeats once random order
        // enables it again); whether it also ticks it is the dialog manager's choice (Windows
        // ticks neither of two controls that share a letter, Wine the first).
        Click(C(wv::IDC_DORANDOM));
        MSG msg = {GetFocus(), WM_SYSCHAR, static_cast<WPARAM>('s'), 1 << 29};
        IsDialogMessageA(dialog, &msg);
        const int reached = GetDlgCtrlID(GetFocus());
        EXPECT_TRUE(reached == wv::IDC_ONOREPEATS || reached == wv::IDC_OMATCHSHAPE) << reached;
        // "the &desktop colour" shares its letter with the folders' "A&dd...": a press reaches
        // the first of them after the focus, here the bars' choice after the displays' band.
        SetFocus(C(wv::IDC_HOTKEYNEXTDISPLAY));
        msg = {GetFocus(), WM_SYSCHAR, static_cast<WPARAM>('d'), 1 << 29};
        IsDialogMessageA(dialog, &msg);
        EXPECT_EQ(GetFocus(), C(wv::IDC_BARSCOLOUR));
        Click(C(IDCANCEL));
    });
}

// ------------------------------------------------------------------ the
// picture

std::string ArtefactsFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder.resize(folder.find_last_of('\\') + 1);
    folder += "artefacts";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// The window's pixels as they are on the screen, top row first, 0x00RRGGBB.
std::vector<uint32_t> Capture(HWND window, int& width, int& height) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                 static_cast<const uint32_t*>(bits) + width * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    for (uint32_t& p : pixels) {
        p &= 0xFFFFFF;
    }
    return pixels;
}

void WriteBmp(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + stride * height;
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::vector<uint8_t> row(stride, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[y * width + x];
            row[x * 3] = p & 0xFF;
            row[x * 3 + 1] = (p >> 8) & 0xFF;
            row[x * 3 + 2] = (p >> 16) & 0xFF;
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    std::fclose(out);
}

// Shows the dialog, keeps its picture as artefacts/options_dialog_<dpi>dpi.bmp, and
// checks the link is drawn blue and underlined.
TEST_F(OptionsWndTest, ScreenshotShowsTheLinkBlueAndUnderlined) {
    WriteString(kSettingsKey, "BackgroundPath", "C:\\Users\\Public\\Pictures");
    WriteString(kSettingsKey, "TempBitmap", "C:\\wallpaper.bmp");
    wnd.SetRemainingCaption("Time remaining: 9:59");
    RunModal(wnd, [&] {
        HWND dialog = wnd.Handle();
        SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        RedrawWindow(dialog, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        RECT window = {};
        GetWindowRect(dialog, &window);
        RECT link = {};
        GetWindowRect(C(wv::IDC_LWEBSITE), &link);
        OffsetRect(&link, -window.left, -window.top);
        // The screen shows the painted dialog a moment after it is painted: captured until
        // the link is seen drawn, or until the bound.
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;
        int bluePixels = 0;
        int longestBlueRow = 0;
        PumpUntil([&] {
            pixels = Capture(dialog, width, height);
            bluePixels = 0;
            longestBlueRow = 0;
            for (int y = link.top; y < link.bottom; ++y) {
                int inRow = 0;
                for (int x = link.left; x < link.right; ++x) {
                    uint32_t p = pixels[y * width + x];
                    bool blue = (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 && (p >> 16) < 0x60;
                    bluePixels += blue;
                    inRow += blue;
                }
                longestBlueRow = std::max(longestBlueRow, inRow);
            }
            return bluePixels > 20 && longestBlueRow >= (link.right - link.left) * 3 / 4;
        });
        WriteBmp(ArtefactsFolder() + "\\options_dialog_" + std::to_string(Dpi()) + "dpi.bmp",
                 pixels, width, height);
        EXPECT_GT(bluePixels, 20);
        EXPECT_GE(longestBlueRow, (link.right - link.left) * 3 / 4) << "underline";
        Click(C(IDCANCEL));
    });
}

// ------------------------------------------------------------------ the
// advanced options

// Inside the options dialog's modal loop: presses its Advanced button and runs actions on the
// advanced options inside their own modal loop once they show; the actions close them (or the
// guard of RunModal does). Returns when they have closed.
const std::function<void(HWND)>* advancedActions = nullptr;

void CALLBACK RunAdvancedActions(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND advanced = AdvancedDialog();
    if (advanced == nullptr) {
        ADD_FAILURE() << "the advanced options do not show";
        return;
    }
    (*advancedActions)(advanced);
}

void InAdvancedOptions(TOptionsWnd& wnd, const std::function<void(HWND)>& actions) {
    advancedActions = &actions;
    UINT_PTR start = SetTimer(nullptr, 0, 1, RunAdvancedActions);
    Click(wnd.Control(wv::IDC_ADVANCED));
    KillTimer(nullptr, start);
    EXPECT_EQ(AdvancedDialog(), nullptr) << "closed";
}

// What the advanced options show of the lock screen's copies.
struct LockScreenShown {
    bool copies;
    std::string folder;
    bool operator==(const LockScreenShown&) const = default;
};

LockScreenShown ShownLockScreen(HWND advanced) {
    return {IsChecked(GetDlgItem(advanced, wv::IDC_OLOCKSCREENCOPIES)),
            Text(GetDlgItem(advanced, wv::IDC_LOCKSCREENFOLDER))};
}

// A choice made there is stored only with their OK and then the options dialog's OK; a Cancel
// of either drops it. The folder box and its button follow the box.
TEST_F(OptionsWndTest, AChoiceOfTheAdvancedOptionsIsStoredWithTheirOkAndThenTheOptionsOk) {
    const struct {
        const char* label;
        int advancedButton;
        int optionsButton;
        bool stored;
    } cases[] = {
        {"both OK", IDOK, IDOK, true},
        {"advanced options cancelled", IDCANCEL, IDOK, false},
        {"options cancelled", IDOK, IDCANCEL, false},
        {"both cancelled", IDCANCEL, IDCANCEL, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DeleteKey(kSettingsKey);
        std::string defaultFolder;
        RunModal(wnd, [&] {
            defaultFolder = keeper.settings.LockScreenFolder;
            InAdvancedOptions(wnd, [&](HWND advanced) {
                EXPECT_EQ(ShownLockScreen(advanced), (LockScreenShown{false, defaultFolder}));
                HWND folder = GetDlgItem(advanced, wv::IDC_LOCKSCREENFOLDER);
                HWND browse = GetDlgItem(advanced, wv::IDC_LOCKSCREENBROWSE);
                EXPECT_FALSE(IsWindowEnabled(folder));
                EXPECT_FALSE(IsWindowEnabled(browse));
                Click(GetDlgItem(advanced, wv::IDC_OLOCKSCREENCOPIES));
                EXPECT_TRUE(IsWindowEnabled(folder));
                EXPECT_TRUE(IsWindowEnabled(browse));
                SetWindowTextA(folder, "C:\\Slides");
                Click(GetDlgItem(advanced, c.advancedButton));
            });
            EXPECT_TRUE(IsWindowEnabled(wnd.Handle())) << "the options dialog takes input again";
            Click(C(c.optionsButton));
        });
        EXPECT_NE(defaultFolder, "C:\\Slides");
        EXPECT_EQ(ReadDword(kSettingsKey, "LockScreenCopies").value_or(0), c.stored ? 1u : 0u);
        EXPECT_EQ(ReadString(kSettingsKey, "LockScreenFolder").value_or("") == "C:\\Slides",
                  c.stored);
        EXPECT_EQ(keeper.settings.LockScreenCopies, c.stored);
    }
}

// Within one showing of the options dialog, the advanced options show again what their last OK
// kept, and a later Cancel (or closing the options dialog as cancelled while they show) keeps
// nothing of what was changed since; the next showing starts from what is stored.
TEST_F(OptionsWndTest, TheAdvancedOptionsShowWhatTheirLastOkKept) {
    WriteDword(kSettingsKey, "LockScreenCopies", 1);
    WriteString(kSettingsKey, "LockScreenFolder", "C:\\Stored");
    RunModal(wnd, [&] {
        InAdvancedOptions(wnd, [&](HWND advanced) {
            EXPECT_EQ(ShownLockScreen(advanced), (LockScreenShown{true, "C:\\Stored"}));
            SetWindowTextA(GetDlgItem(advanced, wv::IDC_LOCKSCREENFOLDER), "C:\\Kept");
            Click(GetDlgItem(advanced, IDOK));
        });
        InAdvancedOptions(wnd, [&](HWND advanced) {
            EXPECT_EQ(ShownLockScreen(advanced), (LockScreenShown{true, "C:\\Kept"}));
            Click(GetDlgItem(advanced, wv::IDC_OLOCKSCREENCOPIES));
            SetWindowTextA(GetDlgItem(advanced, wv::IDC_LOCKSCREENFOLDER), "C:\\Dropped");
            PostMessageA(advanced, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        InAdvancedOptions(wnd, [&](HWND advanced) {
            EXPECT_EQ(ShownLockScreen(advanced), (LockScreenShown{true, "C:\\Kept"}));
            Click(GetDlgItem(advanced, wv::IDC_OLOCKSCREENCOPIES));
            wnd.CloseAsCancel();
        });
    });
    EXPECT_FALSE(wnd.Visible());
    EXPECT_EQ(ReadString(kSettingsKey, "LockScreenFolder"), "C:\\Stored");
    EXPECT_EQ(ReadDword(kSettingsKey, "LockScreenCopies"), 1u);

    RunModal(wnd, [&] {
        InAdvancedOptions(wnd, [&](HWND advanced) {
            EXPECT_EQ(ShownLockScreen(advanced), (LockScreenShown{true, "C:\\Stored"}));
            SetWindowTextA(GetDlgItem(advanced, wv::IDC_LOCKSCREENFOLDER), "C:\\Kept");
            Click(GetDlgItem(advanced, IDOK));
        });
        Click(C(IDOK));
    });
    EXPECT_EQ(ReadString(kSettingsKey, "LockScreenFolder"), "C:\\Kept");
    EXPECT_EQ(ReadDword(kSettingsKey, "LockScreenCopies"), 1u);
}

// The favourites' drop-down shows the stored choice among its three, and a choice is stored with
// the advanced options' OK and then the options dialog's; their Cancel keeps the stored one.
TEST_F(OptionsWndTest, TheFavouritesPickIsChosenInTheAdvancedOptions) {
    const struct {
        std::optional<DWORD> stored;
        LRESULT shown, chosen;
        int advancedButton;
        DWORD kept;
    } cases[] = {
        {std::nullopt, 0, 1, IDOK, 1},
        {2, 2, 0, IDOK, 0},
        {1, 1, 2, IDCANCEL, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        DeleteKey(kSettingsKey);
        if (c.stored)
            WriteDword(kSettingsKey, "FavouritesPick", *c.stored);
        RunModal(wnd, [&] {
            InAdvancedOptions(wnd, [&](HWND advanced) {
                HWND pick = GetDlgItem(advanced, wv::IDC_OFAVOURITESPICK);
                ASSERT_EQ(SendMessageA(pick, CB_GETCOUNT, 0, 0), 3);
                const char* texts[] = {"as any other", "shown more often", "only favourites"};
                for (int i = 0; i < 3; ++i) {
                    char text[64] = {};
                    SendMessageA(pick, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                    EXPECT_STREQ(text, texts[i]);
                }
                EXPECT_EQ(SendMessageA(pick, CB_GETCURSEL, 0, 0), c.shown);
                SendMessageA(pick, CB_SETCURSEL, static_cast<WPARAM>(c.chosen), 0);
                Click(GetDlgItem(advanced, c.advancedButton));
            });
            Click(C(IDOK));
        });
        EXPECT_EQ(ReadDword(kSettingsKey, "FavouritesPick"), c.kept);
        EXPECT_EQ(static_cast<DWORD>(keeper.settings.FavouritesPick), c.kept);
    }
}

// The online pictures' sources: the feeds shown as stored, each source with its last result
// from the service, the sources enabled while the online pictures are ticked; an https address
// added once (less white space around it) and chosen, any other refused with the reason in the
// result line, a chosen one removed; all stored with the advanced options' OK and the options'.
TEST_F(OptionsWndTest, TheOnlineSourcesAreChosenInTheAdvancedOptions) {
    WriteString(kSettingsKey, "Feeds", "https://stored.example/rss" + std::string(2, '\0'),
                REG_MULTI_SZ);
    wnd.Advanced().SourceResult = [](const std::string& source) { return "result of " + source; };
    const struct {
        const char* typed;
        std::vector<std::string> listed;
        LRESULT chosen;
        const char* left; // in the edit afterwards
        const char* result;
    } adds[] = {
        {"http://feeds.example/rss",
         {"https://stored.example/rss"},
         LB_ERR,
         "http://feeds.example/rss",
         "only an https address can be added"},
        {"https://",
         {"https://stored.example/rss"},
         LB_ERR,
         "https://",
         "only an https address can be added"},
        {"  https://feeds.example/atom ",
         {"https://stored.example/rss", "https://feeds.example/atom"},
         1,
         "",
         "result of https://feeds.example/atom"},
        {"https://stored.example/rss",
         {"https://stored.example/rss", "https://feeds.example/atom"},
         0,
         "",
         "result of https://stored.example/rss"},
    };
    RunModal(wnd, [&] {
        InAdvancedOptions(wnd, [&](HWND advanced) {
            const auto item = [advanced](int id) { return GetDlgItem(advanced, id); };
            HWND list = item(wv::IDC_FEEDS);
            EXPECT_FALSE(IsChecked(item(wv::IDC_OONLINEPICTURES)));
            EXPECT_TRUE(IsChecked(item(wv::IDC_OPICTUREOFTHEDAY))) << "on by default";
            EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"https://stored.example/rss"}));
            EXPECT_EQ(Text(item(wv::IDC_PICTUREOFTHEDAYRESULT)), "result of picture of the day");
            for (const int id : {wv::IDC_OPICTUREOFTHEDAY, wv::IDC_FEEDADDRESS, wv::IDC_FEEDADD,
                                 wv::IDC_FEEDREMOVE, wv::IDC_FEEDS})
                EXPECT_FALSE(IsWindowEnabled(item(id))) << id;
            Click(item(wv::IDC_OONLINEPICTURES));
            for (const int id :
                 {wv::IDC_OPICTUREOFTHEDAY, wv::IDC_FEEDADDRESS, wv::IDC_FEEDADD, wv::IDC_FEEDS})
                EXPECT_TRUE(IsWindowEnabled(item(id))) << id;
            EXPECT_FALSE(IsWindowEnabled(item(wv::IDC_FEEDREMOVE))) << "nothing chosen";

            for (const auto& add : adds) {
                SCOPED_TRACE(add.typed);
                SetWindowTextA(item(wv::IDC_FEEDADDRESS), add.typed);
                Click(item(wv::IDC_FEEDADD));
                EXPECT_EQ(ListTexts(list), add.listed);
                EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), add.chosen);
                EXPECT_EQ(Text(item(wv::IDC_FEEDADDRESS)), add.left);
                EXPECT_EQ(Text(item(wv::IDC_FEEDRESULT)), add.result);
                EXPECT_EQ(IsWindowEnabled(item(wv::IDC_FEEDREMOVE)) != FALSE, add.chosen != LB_ERR);
            }
            Click(item(wv::IDC_FEEDREMOVE));
            EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"https://feeds.example/atom"}));
            EXPECT_EQ(Text(item(wv::IDC_FEEDRESULT)), "result of https://feeds.example/atom");
            Click(item(wv::IDC_OPICTUREOFTHEDAY));
            Click(item(IDOK));
        });
        Click(C(IDOK));
    });
    EXPECT_EQ(ReadDword(kSettingsKey, "OnlinePictures"), 1u);
    EXPECT_EQ(ReadDword(kSettingsKey, "PictureOfTheDay"), 0u);
    const auto saved = ReadValue(kSettingsKey, "Feeds");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->first, static_cast<DWORD>(REG_MULTI_SZ));
    EXPECT_EQ(std::string(saved->second.begin(), saved->second.end()),
              "https://feeds.example/atom" + std::string(2, '\0'));
    EXPECT_EQ(keeper.settings.Feeds, (std::vector<std::string>{"https://feeds.example/atom"}));
}

// The lock screen's folder is the one chosen in the folder browser, and only when confirmed.
TEST_F(OptionsWndTest, TheLockScreensFolderIsChosenInTheFolderBrowser) {
    const std::string folder = RootFolder("wallvane-lock-screen");
    WriteString(kSettingsKey, "LockScreenFolder", "C:\\before");
    std::vector<std::string> texts;
    RunModal(wnd, [&] {
        InAdvancedOptions(wnd, [&](HWND advanced) {
            const std::vector<HWND> ours = {wnd.Handle(), advanced};
            HWND edit = GetDlgItem(advanced, wv::IDC_LOCKSCREENFOLDER);
            HWND browse = GetDlgItem(advanced, wv::IDC_LOCKSCREENBROWSE);
            Click(GetDlgItem(advanced, wv::IDC_OLOCKSCREENCOPIES));
            WithSystemDialog(ours, browse, [&](HWND dialog) {
                EnumChildWindows(dialog, CollectTexts, reinterpret_cast<LPARAM>(&texts));
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            });
            EXPECT_EQ(Text(edit), "C:\\before");
            WithSystemDialog(ours, browse, [&](HWND dialog) {
                EXPECT_TRUE(SelectInFolderBrowser(dialog, folder))
                    << "the browser never selected " << folder;
                SendMessageA(dialog, WM_COMMAND, IDOK, 0);
            });
            EXPECT_EQ(Text(edit), folder);
            Click(GetDlgItem(advanced, IDOK));
        });
        Click(C(IDOK));
    });
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Select the folder for the lock screen"),
              texts.end());
    EXPECT_EQ(ReadString(kSettingsKey, "LockScreenFolder"), folder);
    EXPECT_EQ(ReadDword(kSettingsKey, "LockScreenCopies"), 1u);
}

// Alt+V in the options dialog opens the advanced options, as the button does.
TEST_F(OptionsWndTest, AltVOpensTheAdvancedOptions) {
    bool shown = false;
    RunModal(wnd, [&] {
        const std::function<void(HWND)> close = [&](HWND advanced) {
            shown = true;
            Click(GetDlgItem(advanced, IDCANCEL));
        };
        advancedActions = &close;
        UINT_PTR start = SetTimer(nullptr, 0, 1, RunAdvancedActions);
        MSG msg = {GetFocus(), WM_SYSCHAR, static_cast<WPARAM>('v'), 1 << 29};
        IsDialogMessageA(wnd.Handle(), &msg);
        KillTimer(nullptr, start);
        Click(C(IDCANCEL));
    });
    EXPECT_TRUE(shown);
}

void WriteStrings(const char* path, const char* name, const std::vector<std::string>& values) {
    std::string data;
    for (const std::string& value : values)
        data += value + '\0';
    data += '\0';
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
    RegCloseKey(key);
}

// Chooses item index of the advanced options' drop-down id as the user does.
void ChooseIn(HWND dialog, int id, WPARAM index) {
    SendMessageA(GetDlgItem(dialog, id), CB_SETCURSEL, index, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void SelectFolder(HWND dialog, WPARAM index) {
    HWND list = GetDlgItem(dialog, wv::IDC_DAYNIGHTFOLDERS);
    SendMessageA(list, LB_SETCURSEL, index, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(wv::IDC_DAYNIGHTFOLDERS, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

// The folders of the options dialog, as it holds them when the advanced options open, with
// their marks; each folder's drop-down choice shows in the list, the choice of what day is
// enables its times or place, and what their OK keeps is stored with the options' OK: a time or
// place that is none keeps what was shown.
TEST_F(OptionsWndTest, TheDayAndNightChoicesAreStoredWithBothOks) {
    DeleteKey(kSettingsKey);
    WriteString(kSettingsKey, "BackgroundPath", "C:\\Day");
    WriteStrings(kSettingsKey, "MoreFolders", {"C:\\Gone", "C:\\Both", "C:\\Night"});
    WriteDword(kSettingsKey, "BackgroundPathTime", 1);
    WriteStrings(kSettingsKey, "MoreFoldersTimes", {"Night", "Always", "Night"});
    WriteDword(kSettingsKey, "DayStarts", 6 * 60 + 30);
    RunModal(wnd, [&] {
        // The first of the more folders leaves the list before the advanced options open.
        HWND more = C(wv::IDC_BGMOREFOLDERS);
        SendMessageA(more, LB_SETCURSEL, 0, 0);
        SendMessageA(wnd.Handle(), WM_COMMAND, MAKEWPARAM(wv::IDC_BGMOREFOLDERS, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(more));
        Click(C(wv::IDC_BGREMOVE));
        InAdvancedOptions(wnd, [&](HWND advanced) {
            HWND list = GetDlgItem(advanced, wv::IDC_DAYNIGHTFOLDERS);
            EXPECT_EQ(ListTexts(list),
                      (std::vector<std::string>{"By day: C:\\Day", "Always: C:\\Both",
                                                "At night: C:\\Night"}));
            EXPECT_EQ(ComboTexts(GetDlgItem(advanced, wv::IDC_FOLDERTIME)),
                      (std::vector<std::string>{"Always", "By day", "At night"}));
            EXPECT_EQ(SendMessageA(GetDlgItem(advanced, wv::IDC_FOLDERTIME), CB_GETCURSEL, 0, 0),
                      1);
            SelectFolder(advanced, 1);
            ChooseIn(advanced, wv::IDC_FOLDERTIME, 2);
            SelectFolder(advanced, 2);
            ChooseIn(advanced, wv::IDC_FOLDERTIME, 0);
            EXPECT_EQ(ListTexts(list),
                      (std::vector<std::string>{"By day: C:\\Day", "At night: C:\\Both",
                                                "Always: C:\\Night"}));
            EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2) << "the selection stays";

            EXPECT_TRUE(IsChecked(GetDlgItem(advanced, wv::IDC_DAYFIXED)));
            EXPECT_EQ(Text(GetDlgItem(advanced, wv::IDC_DAYSTARTS)), "06:30");
            EXPECT_EQ(Text(GetDlgItem(advanced, wv::IDC_NIGHTSTARTS)), "19:00");
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(advanced, wv::IDC_DAYSTARTS)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(advanced, wv::IDC_LATITUDE)));
            Click(GetDlgItem(advanced, wv::IDC_DAYSUN));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(advanced, wv::IDC_DAYSTARTS)));
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(advanced, wv::IDC_LATITUDE)));
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(advanced, wv::IDC_LONGITUDE)));
            SetWindowTextA(GetDlgItem(advanced, wv::IDC_LATITUDE), "69.6492");
            SetWindowTextA(GetDlgItem(advanced, wv::IDC_LONGITUDE), "east");
            SetWindowTextA(GetDlgItem(advanced, wv::IDC_NIGHTSTARTS), "21:15");
            SetWindowTextA(GetDlgItem(advanced, wv::IDC_DAYSTARTS), "25:00");
            Click(GetDlgItem(advanced, IDOK));
        });
        Click(C(IDOK));
    });
    EXPECT_EQ(ReadDword(kSettingsKey, "BackgroundPathTime"), 1u);
    const auto marks = ReadValue(kSettingsKey, "MoreFoldersTimes");
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks->first, static_cast<DWORD>(REG_MULTI_SZ));
    EXPECT_EQ(std::string(marks->second.begin(), marks->second.end()),
              std::string("Night") + std::string(2, '\0'));
    EXPECT_EQ(ReadDword(kSettingsKey, "DayNightRule"), 1u);
    EXPECT_EQ(ReadDword(kSettingsKey, "Latitude"), 69649200u);
    EXPECT_EQ(ReadDword(kSettingsKey, "Longitude"), 0u) << "not a place: as shown";
    EXPECT_EQ(ReadDword(kSettingsKey, "DayStarts"), 6u * 60 + 30) << "not a time: as shown";
    EXPECT_EQ(ReadDword(kSettingsKey, "NightStarts"), 21u * 60 + 15);
}

// Where Windows has no app mode (no AppsUseLightTheme, as on Windows 7) its choice is greyed;
// where it has one, it can be chosen.
TEST_F(OptionsWndTest, TheAppModeCanBeChosenOnlyWhereWindowsHasOne) {
    constexpr const char* kPersonalize =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    const std::optional<DWORD> before = ReadDword(kPersonalize, "AppsUseLightTheme");
    const wv::ScopeExit restore([&] {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kPersonalize, 0, KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueA(key, "AppsUseLightTheme");
            RegCloseKey(key);
        }
        if (before)
            WriteDword(kPersonalize, "AppsUseLightTheme", *before);
    });
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "present" : "absent");
        if (present) {
            WriteDword(kPersonalize, "AppsUseLightTheme", 0);
        } else {
            HKEY key = nullptr;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, kPersonalize, 0, KEY_SET_VALUE, &key) ==
                ERROR_SUCCESS) {
                RegDeleteValueA(key, "AppsUseLightTheme");
                RegCloseKey(key);
            }
        }
        RunModal(wnd, [&] {
            InAdvancedOptions(wnd, [&](HWND advanced) {
                HWND mode = GetDlgItem(advanced, wv::IDC_DAYAPPMODE);
                EXPECT_EQ(IsWindowEnabled(mode) != FALSE, present);
                Click(GetDlgItem(advanced, IDCANCEL));
            });
            Click(C(IDCANCEL));
        });
    }
}

class OptionsWndAdvanced : public ::testing::Test {
protected:
    void SetUp() override { advanced.Create(); }

    wv::Settings choices;
    wv::TAdvancedOptionsWnd advanced{choices};
};

TEST_F(OptionsWndAdvanced, FrameCaptionAndSizeAreThoseOfAFixedDialog) {
    HWND dialog = advanced.Handle();
    EXPECT_EQ(Text(dialog), "Advanced options");
    LONG style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    RECT client = {};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, Scaled(601));
    EXPECT_EQ(client.bottom, Scaled(456));
    LOGFONTA font = {};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(advanced.Control(IDOK), WM_GETFONT, 0, 0)),
               sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "Tahoma");
    EXPECT_EQ(font.lfHeight, -MulDiv(8, Dpi(), 72));
}

// Run at 96 dpi here and at 120 and 144 dpi by tests/e2e/options_dialog_dpi.sh.
TEST_F(OptionsWndAdvanced, EveryControlSitsWhereTheLayoutPutsItAndEveryCaptionFits) {
    ExpectControlsWhereTheLayoutPutsThem(advanced.Handle(), wv::AdvancedOptionsLayout());
    ExpectCaptionsFitAndControlsInTheirGroupBoxes(advanced.Handle(), wv::AdvancedOptionsLayout());
    // Each item of a drop-down shows whole in its box, beside the button.
    for (const int id : {wv::IDC_FOLDERTIME}) {
        HWND combo = advanced.Control(id);
        COMBOBOXINFO info = {};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(combo, &info));
        const int room = info.rcItem.right - info.rcItem.left;
        HDC dc = GetDC(combo);
        HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(combo, WM_GETFONT, 0, 0)));
        for (const std::string& item : ComboTexts(combo)) {
            SIZE extent = {};
            GetTextExtentPoint32A(dc, item.c_str(), static_cast<int>(item.size()), &extent);
            EXPECT_LE(extent.cx, room) << "\"" << item << "\" is cut";
        }
        SelectObject(dc, previous);
        ReleaseDC(combo, dc);
    }
}

} // namespace
