// The tray menu in dark mode: when it is drawn dark, what its items become, and what they look
// like drawn by WM_DRAWITEM's way into a bitmap (kept as dark_menu.bmp in the working folder).
#include "dark_menu.h"
#include "popup_menu.h"
#include "system_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace wv {
namespace {

TEST(DarkMenu, WhenTheMenuIsDark) {
    const struct {
        DWORD build;
        std::optional<DWORD> light;
        bool highContrast;
        bool dark;
    } cases[] = {
        {19045, 0u, false, true},                    // Windows 10 22H2, dark
        {22631, 0u, false, true},                    // Windows 11, dark
        {kFirstDarkModeBuild, 0u, false, true},      // 1809 itself
        {kFirstDarkModeBuild - 1, 0u, false, false}, // 1803 has no dark menus
        {7601, 0u, false, false},                    // Windows 7 with the value copied over
        {0, 0u, false, false},                       // version unknown
        {19045, 1u, false, false},                   // light
        {19045, 2u, false, false},                   // not a value Windows writes for dark
        {19045, std::nullopt, false, false},         // never chosen: light
        {19045, 0u, true, false},                    // high contrast wins
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DarkMenuFor(c.build, c.light, c.highContrast), c.dark)
            << c.build << " " << (c.light ? static_cast<long>(*c.light) : -1L) << " "
            << c.highContrast;
    }
}

constexpr const char* kPersonalize =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// AppsUseLightTheme of the test's user set to value (nullopt: deleted) while it lives, then as
// it was.
class AppsMode {
public:
    explicit AppsMode(std::optional<DWORD> value) {
        RegCreateKeyExA(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key_, nullptr);
        DWORD type = 0, old = 0, size = sizeof old;
        if (RegQueryValueExA(key_, "AppsUseLightTheme", nullptr, &type,
                             reinterpret_cast<BYTE*>(&old), &size) == ERROR_SUCCESS &&
            type == REG_DWORD)
            old_ = old;
        Set(value);
    }
    ~AppsMode() {
        Set(old_);
        RegCloseKey(key_);
    }
    AppsMode(const AppsMode&) = delete;
    AppsMode& operator=(const AppsMode&) = delete;

private:
    void Set(std::optional<DWORD> value) {
        if (value) {
            RegSetValueExA(key_, "AppsUseLightTheme", 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&*value), sizeof *value);
        } else {
            RegDeleteValueA(key_, "AppsUseLightTheme");
        }
    }
    HKEY key_ = nullptr;
    std::optional<DWORD> old_;
};

TEST(DarkMenu, FollowsTheUsersModeForApps) {
    // Dark only where the system is of a version with dark menus (a Wine prefix tells the
    // version of the Windows it stands for).
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_NE(DynRtlGetVersion(), nullptr);
    ASSERT_EQ(DynRtlGetVersion()(&version), 0);
    const bool darkMenus =
        version.dwMajorVersion >= 10 && version.dwBuildNumber >= kFirstDarkModeBuild;
    for (const auto& [value, dark] : {std::pair<std::optional<DWORD>, bool>{0u, darkMenus},
                                      {1u, false},
                                      {std::nullopt, false},
                                      {0u, darkMenus}}) {
        const AppsMode mode(value);
        EXPECT_EQ(AppsUseLightTheme(), value);
        EXPECT_EQ(DarkMenuWanted(AppsUseLightTheme()), dark)
            << (value ? static_cast<long>(*value) : -1L) << " on build " << version.dwBuildNumber;
    }
}

constexpr UINT kOptions = 10, kPause = 11, kOpen = 12, kExit = 13;

// A menu of the tray menu's kinds of item: default, plain, checked, greyed, with a submenu,
// separators.
struct TestMenu {
    TestMenu() {
        menu.SetDefault(menu.Add("&Options...", kOptions));
        menu.Add("-");
        menu.Add("&Pause", kPause).SetChecked(true);
        menu.Add("&Open Picture", kOpen).SetSubmenu({{100, "Display &1"}, {101, "Display &2"}});
        menu.Add("-");
        menu.Add("E&xit", kExit).SetEnabled(false);
    }
    PopupMenu menu;
    const std::vector<std::string> captions = {"&Options...",   "-", "&Pause",
                                               "&Open Picture", "-", "E&xit"};
};

MENUITEMINFOA ItemInfo(HMENU menu, UINT position) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STATE | MIIM_SUBMENU | MIIM_ID;
    EXPECT_TRUE(GetMenuItemInfoA(menu, position, TRUE, &info)) << position;
    return info;
}

HBRUSH Background(HMENU menu) {
    MENUINFO look = {};
    look.cbSize = sizeof look;
    look.fMask = MIM_BACKGROUND;
    EXPECT_TRUE(GetMenuInfo(menu, &look));
    return look.hbrBack;
}

std::string Caption(HMENU menu, UINT position) {
    char text[64] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

TEST(DarkMenu, DarkItemsAreOwnerDrawnAndLightOnesTheSystemsAsBefore) {
    TestMenu t;
    const HMENU menu = t.menu.Handle();
    const HMENU submenu = GetSubMenu(menu, 3);
    ASSERT_NE(submenu, nullptr);
    const UINT states[] = {MFS_DEFAULT, 0, MFS_CHECKED, 0, 0, MF_GRAYED};

    for (const bool dark : {true, false, true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        t.menu.SetDark(dark);
        EXPECT_EQ(t.menu.Dark(), dark);
        ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(t.captions.size()));
        for (UINT i = 0; i < t.captions.size(); ++i) {
            const MENUITEMINFOA info = ItemInfo(menu, i);
            const bool separator = t.captions[i] == "-";
            EXPECT_EQ((info.fType & MFT_OWNERDRAW) != 0, dark) << i;
            EXPECT_EQ((info.fType & MFT_SEPARATOR) != 0, separator) << i;
            EXPECT_EQ(info.dwItemData != 0, dark) << i;
            // The states belong to the item, not to the way it is drawn.
            if (!separator)
                EXPECT_EQ(info.fState & (MFS_DEFAULT | MFS_CHECKED | MF_GRAYED), states[i]) << i;
            if (!dark && !separator)
                EXPECT_EQ(Caption(menu, i), t.captions[i]);
        }
        EXPECT_EQ(ItemInfo(menu, 3).hSubMenu, submenu);
        for (UINT i = 0; i < 2; ++i)
            EXPECT_EQ((ItemInfo(submenu, i).fType & MFT_OWNERDRAW) != 0, dark) << i;
        EXPECT_EQ(Background(menu) != nullptr, dark);
    }
    EXPECT_EQ(Caption(submenu, 1), "Display &2");

    // A submenu made while the menu is dark is dark too, and light again with the menu.
    t.menu.SetDark(true);
    t.menu.Find(kOpen)->SetSubmenu({{102, "Display &3"}});
    const HMENU replaced = GetSubMenu(menu, 3);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(ItemInfo(replaced, 0).fType & MFT_OWNERDRAW, 0u);
    EXPECT_NE(Background(replaced), nullptr);
    t.menu.SetDark(false);
    EXPECT_EQ(ItemInfo(replaced, 0).fType & MFT_OWNERDRAW, 0u);
    EXPECT_EQ(Caption(replaced, 0), "Display &3");
}

TEST(DarkMenu, MessagesOfOtherControlsOrALightMenuAreNotTheMenus) {
    TestMenu t;
    MEASUREITEMSTRUCT measure = {};
    measure.CtlType = ODT_MENU;
    measure.itemData = reinterpret_cast<ULONG_PTR>(&t.captions[0]);
    EXPECT_FALSE(t.menu.MeasureItem(measure)); // light
    t.menu.SetDark(true);
    EXPECT_TRUE(t.menu.MeasureItem(measure));
    EXPECT_GT(measure.itemWidth, 0u);
    EXPECT_GT(measure.itemHeight, 0u);
    measure.CtlType = ODT_LISTBOX;
    EXPECT_FALSE(t.menu.MeasureItem(measure));
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_BUTTON;
    EXPECT_FALSE(t.menu.DrawItem(draw));
}

TEST(DarkMenu, TheLetterTypedFindsTheItemThatUnderlinesIt) {
    TestMenu t;
    LRESULT result = 0;
    EXPECT_FALSE(t.menu.MenuChar('p', reinterpret_cast<LPARAM>(t.menu.Handle()), result));
    t.menu.SetDark(true);
    const struct {
        char typed;
        bool found;
        int position;
    } cases[] = {{'p', true, 2}, {'P', true, 2}, {'o', true, 0}, {'x', true, 5}, {'q', false, 0}};
    // "&Options..." and "&Open Picture" share their letter: the first is selected, not chosen.
    for (const auto& c : cases) {
        result = 0;
        EXPECT_EQ(t.menu.MenuChar(static_cast<WPARAM>(c.typed) | MF_POPUP << 16,
                                  reinterpret_cast<LPARAM>(t.menu.Handle()), result),
                  c.found)
            << c.typed;
        if (!c.found)
            continue;
        const bool shared = c.typed == 'o';
        EXPECT_EQ(LOWORD(result), c.position) << c.typed;
        EXPECT_EQ(HIWORD(result), shared ? MNC_SELECT : MNC_EXECUTE) << c.typed;
    }
    // The submenu's items have their own letters.
    const HMENU submenu = GetSubMenu(t.menu.Handle(), 3);
    ASSERT_TRUE(t.menu.MenuChar('2', reinterpret_cast<LPARAM>(submenu), result));
    EXPECT_EQ(LOWORD(result), 1);
}

// One item drawn: its pixels, top row first, 0x00RRGGBB.
struct Drawn {
    LONG width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(LONG x, LONG y) const { return pixels[size_t(y) * width + x]; }
    // The lightest grey level (the largest of red, green and blue) within columns [from, to).
    int Lightest(LONG from, LONG to) const {
        int lightest = 0;
        for (LONG y = 0; y < height; ++y) {
            for (LONG x = std::max(from, 0L); x < std::min(to, width); ++x) {
                const uint32_t p = At(x, y);
                lightest =
                    std::max({lightest, int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)});
            }
        }
        return lightest;
    }
};

// A memory device context drawing into a 32-bit top-down bitmap of width x height.
class DibDc {
public:
    DibDc(LONG width, LONG height) : width_(width), height_(height) {
        BITMAPINFO bitmap = {};
        bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
        bitmap.bmiHeader.biWidth = width;
        bitmap.bmiHeader.biHeight = -height;
        bitmap.bmiHeader.biPlanes = 1;
        bitmap.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        dib_ = CreateDIBSection(dc_, &bitmap, DIB_RGB_COLORS, &bits_, nullptr, 0);
        old_ = SelectObject(dc_, dib_);
    }
    ~DibDc() {
        SelectObject(dc_, old_);
        DeleteObject(dib_);
        DeleteDC(dc_);
    }
    DibDc(const DibDc&) = delete;
    DibDc& operator=(const DibDc&) = delete;
    HDC Get() const { return dc_; }
    // What was drawn, 0x00RRGGBB.
    Drawn Pixels() const {
        GdiFlush();
        Drawn drawn;
        drawn.width = width_;
        drawn.height = height_;
        const auto* p = static_cast<const uint32_t*>(bits_);
        for (size_t i = 0; i < size_t(width_) * height_; ++i)
            drawn.pixels.push_back(p[i] & 0xFFFFFF);
        return drawn;
    }

private:
    LONG width_, height_;
    HDC dc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
};

// Draws position of t's menu as the system asks for it, at the width the widest item measured.
Drawn DrawItemOf(TestMenu& t, UINT position, UINT extraState, LONG width) {
    MEASUREITEMSTRUCT measure = {};
    measure.CtlType = ODT_MENU;
    const MENUITEMINFOA info = ItemInfo(t.menu.Handle(), position);
    measure.itemID = info.wID;
    measure.itemData = info.dwItemData;
    EXPECT_TRUE(t.menu.MeasureItem(measure));

    const LONG height = static_cast<LONG>(measure.itemHeight);
    const DibDc target(width, height);
    HDC dc = target.Get();
    // A colour no item draws, so that an undrawn pixel shows.
    const HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);

    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_MENU;
    draw.itemID = info.wID;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = extraState | ((info.fState & MFS_CHECKED) ? ODS_CHECKED : 0) |
                     ((info.fState & MFS_GRAYED) ? ODS_GRAYED : 0) |
                     ((info.fState & MFS_DEFAULT) ? ODS_DEFAULT : 0);
    draw.hwndItem = reinterpret_cast<HWND>(t.menu.Handle());
    draw.hDC = dc;
    draw.rcItem = all;
    draw.itemData = info.dwItemData;
    EXPECT_TRUE(t.menu.DrawItem(draw));
    return target.Pixels();
}

// Writes the items one under the other as a 32-bit bitmap file.
void SaveArtefact(const std::vector<Drawn>& items, const char* path) {
    LONG width = 0, height = 0;
    for (const Drawn& d : items) {
        width = std::max(width, d.width);
        height += d.height;
    }
    std::vector<uint32_t> rows(size_t(width) * height, 0);
    LONG top = 0;
    for (const Drawn& d : items) {
        for (LONG y = 0; y < d.height; ++y)
            std::copy_n(&d.pixels[size_t(y) * d.width], d.width, &rows[size_t(top + y) * width]);
        top += d.height;
    }
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = -height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(rows.size() * 4);
    if (FILE* out = std::fopen(path, "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info, sizeof info, 1, out);
        std::fwrite(rows.data(), 4, rows.size(), out);
        std::fclose(out);
    }
}

int Level(uint32_t pixel) { return std::max({pixel >> 16 & 255, pixel >> 8 & 255, pixel & 255}); }

TEST(DarkMenu, ItemsAreLightOnDarkWithTheirMarks) {
    TestMenu t;
    t.menu.SetDark(true);
    const DarkMenuColors& colors = DarkColors();
    const auto rgb = [](COLORREF c) {
        return uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 | GetBValue(c);
    };
    const uint32_t background = rgb(colors.background);
    const LONG width = 220;
    const LONG checkColumn = GetSystemMetrics(SM_CXMENUCHECK) + 6;
    const LONG arrowColumn = width - GetSystemMetrics(SM_CXMENUCHECK) - 8;

    std::vector<Drawn> items;
    for (UINT i = 0; i < t.captions.size(); ++i)
        items.push_back(DrawItemOf(t, i, ODS_NOACCEL, width));
    const Drawn selected = DrawItemOf(t, 2, ODS_SELECTED, width);
    items.push_back(selected);
    SaveArtefact(items, "dark_menu.bmp");

    for (UINT i = 0; i < items.size(); ++i) {
        const Drawn& d = items[i];
        SCOPED_TRACE(i);
        // Every pixel drawn; the corners in the background of the item.
        EXPECT_EQ(std::count(d.pixels.begin(), d.pixels.end(), 0xFF00FFu), 0);
        EXPECT_EQ(d.At(0, 0), i == 6 ? rgb(colors.selected) : background);
    }
    const Drawn &options = items[0], &separator = items[1], &pause = items[2], &open = items[3],
                &exit = items[5];
    // Light text on dark: the caption's strokes reach nearly the text colour.
    EXPECT_GE(options.Lightest(checkColumn, arrowColumn), 200);
    EXPECT_GE(pause.Lightest(checkColumn, arrowColumn), 200);
    EXPECT_LE(Level(background), 60);
    // The check mark of Pause, and none beside Options.
    EXPECT_GE(pause.Lightest(0, checkColumn), 200);
    EXPECT_EQ(options.Lightest(0, checkColumn), Level(background));
    // The submenu's arrow, and none for an item without.
    EXPECT_GE(open.Lightest(arrowColumn, width), 200);
    EXPECT_EQ(pause.Lightest(arrowColumn, width), Level(background));
    // Greyed: dimmer than the others, brighter than the background.
    EXPECT_LT(exit.Lightest(0, width), 160);
    EXPECT_GT(exit.Lightest(0, width), Level(background));
    // A separator is a line between the gaps, no text.
    EXPECT_LT(separator.Lightest(0, width), 120);
    EXPECT_GT(separator.Lightest(0, width), Level(background));
    EXPECT_EQ(separator.Lightest(0, 5), Level(background));
}

// The menu as the system shows it: its items reach the owner's WM_MEASUREITEM and WM_DRAWITEM,
// and what is on the screen is light on dark (kept as dark_menu_shown.bmp).
struct ShownMenu {
    PopupMenu* menu = nullptr;
    int measured = 0, drawn = 0;
    Drawn picture;
    char typed = 0; // the key TypeIntoMenu presses
};
ShownMenu g_shown;

LRESULT CALLBACK OwnerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_MEASUREITEM &&
        g_shown.menu->MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) {
        ++g_shown.measured;
        return TRUE;
    }
    if (msg == WM_DRAWITEM &&
        g_shown.menu->DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) {
        ++g_shown.drawn;
        return TRUE;
    }
    LRESULT result = 0;
    if (msg == WM_MENUCHAR && g_shown.menu->MenuChar(wParam, lParam, result))
        return result;
    return DefWindowProcA(window, msg, wParam, lParam);
}

// Run by the menu's own message loop once the menu is up: takes its picture off the screen and
// closes it.
void CALLBACK TakeMenuPicture(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND shown = FindWindowA("#32768", nullptr);
    RECT rect = {};
    if (shown != nullptr && GetWindowRect(shown, &rect)) {
        const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
        const DibDc target(width, height);
        HDC screen = GetDC(nullptr);
        BitBlt(target.Get(), 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
        g_shown.picture = target.Pixels();
    }
    EndMenu();
}

// Shows menu at (100, 100) from an owner window that passes its items' messages on, with
// g_shown reset for it; the timers set before (thread timers, run by the menu's own loop)
// close it. Returns what Popup returns.
UINT ShowFromOwner(PopupMenu& menu, char typed = 0) {
    g_shown = ShownMenu();
    g_shown.menu = &menu;
    g_shown.typed = typed;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "DarkMenuOwner";
    RegisterClassA(&windowClass);
    HWND owner = CreateWindowExA(0, "DarkMenuOwner", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
    EXPECT_NE(owner, nullptr);
    if (owner == nullptr)
        return ~0u;
    SetForegroundWindow(owner);
    const UINT chosen = menu.Popup(owner, POINT{100, 100});
    DestroyWindow(owner);
    UnregisterClassA("DarkMenuOwner", windowClass.hInstance);
    return chosen;
}

TEST(DarkMenu, TheSystemShowsTheDarkMenu) {
    TestMenu t;
    t.menu.SetDark(true);
    SetTimer(nullptr, 0, 500, TakeMenuPicture);
    EXPECT_EQ(ShowFromOwner(t.menu), 0u); // closed without a choice

    EXPECT_EQ(g_shown.measured, static_cast<int>(t.captions.size()));
    EXPECT_GE(g_shown.drawn, static_cast<int>(t.captions.size()));
    const Drawn& d = g_shown.picture;
    ASSERT_FALSE(d.pixels.empty()) << "no menu window was found";
    SaveArtefact({d}, "dark_menu_shown.bmp");
    // Mostly the dark background, with light text on it.
    const auto dark =
        std::count_if(d.pixels.begin(), d.pixels.end(), [](uint32_t p) { return Level(p) <= 70; });
    EXPECT_GT(dark, static_cast<long>(d.pixels.size() * 7 / 10));
    EXPECT_GE(d.Lightest(0, d.width), 200);
}

// Types a letter into the menu that is up, as the keyboard does.
void CALLBACK TypeIntoMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = static_cast<WORD>(g_shown.typed);
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof keys[0]);
}

TEST(DarkMenu, AnUnderlinedLetterChoosesItsItem) {
    const struct {
        char key;
        UINT chosen;
    } cases[] = {{'P', kPause}, {'O', kOptions}, {'Q', 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        TestMenu t;
        t.menu.SetDark(true);
        SetTimer(nullptr, 0, 300, TypeIntoMenu);
        // A letter no item has leaves the menu open: closed then by the picture's timer.
        SetTimer(nullptr, 0, 1500, TakeMenuPicture);
        EXPECT_EQ(ShowFromOwner(t.menu, c.key), c.chosen);
    }
}

} // namespace
} // namespace wv
