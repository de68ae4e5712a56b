/*
 * Decides whether menus are drawn dark, and measures and paints their owner-drawn items. The rule
 * itself is in DarkMenuFor, which works from its arguments alone; DarkMenuWanted collects the
 * Windows build and the high contrast state and passes them on with the registry value. Measuring
 * and painting are separate calls that share the same gap, check column, font and tab split, so a
 * layout change in one needs its match in the other. Fonts, brushes and pens are made for each
 * call, and the colours are the one thing kept between calls.
 */
#include "dark_menu.h"

#include "handles.h"
#include "system_functions.h"

#include <algorithm>
#include <utility>

namespace wv {

namespace {

using FontHandle = UniqueHandle<HFONT, CloseGdiObject>;
using BrushHandle = UniqueHandle<HBRUSH, CloseGdiObject>;
using PenHandle = UniqueHandle<HPEN, CloseGdiObject>;

// Space left and right of the text, and between the columns.
constexpr int kGap = 6;

// The menu font of the user's settings, bold for the default item.
FontHandle MenuFont(bool bold) {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return FontHandle(CreateFontA(-12, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0,
                                      DEFAULT_CHARSET, 0, 0, 0, 0, "MS Shell Dlg"));
    // Just the weight changes, so the default item keeps the face and size the user chose for
    // menus.
    if (bold)
        metrics.lfMenuFont.lfWeight = FW_BOLD;
    return FontHandle(CreateFontIndirectA(&metrics.lfMenuFont));
}

// The check mark's column: the system's check-mark width and a gap each side.
int CheckColumn() { return GetSystemMetrics(SM_CXMENUCHECK) + 2 * kGap; }

// The caption's parts left and right of its first tab.
std::pair<std::string, std::string> SplitAtTab(const std::string& caption) {
    // "Open\tCtrl+O" gives "Open" and "Ctrl+O". A second tab would stay in the right part, and a
    // caption without a tab has an empty one.
    const size_t tab = caption.find('\t');
    if (tab == std::string::npos)
        return {caption, std::string()};
    return {caption.substr(0, tab), caption.substr(tab + 1)};
}

} // namespace

bool DarkMenuFor(DWORD windowsBuild, std::optional<DWORD> appsUseLightTheme, bool highContrast) {
    // An unknown build (0) fails the comparison and an absent value fails the test before it is
    // read, so both give the system's own menu.
    return !highContrast && windowsBuild >= kFirstDarkModeBuild && appsUseLightTheme &&
           *appsUseLightTheme == 0;
}

std::optional<DWORD> AppsUseLightTheme() {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                      KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    const RegistryKeyHandle key(opened);
    DWORD type = 0, value = 0, size = sizeof value;
    // A value of another type or size counts as absent. On input size holds the room in value, on
    // output the bytes the registry has, so both are checked before value is believed.
    if (RegQueryValueExA(key.Get(), "AppsUseLightTheme", nullptr, &type,
                         reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof value)
        return value;
    return std::nullopt;
}

bool DarkMenuWanted(std::optional<DWORD> appsUseLightTheme) {
    DWORD build = 0;
    if (const RtlGetVersionFn getVersion = DynRtlGetVersion()) {
        OSVERSIONINFOW version = {};
        version.dwOSVersionInfoSize = sizeof version;
        // 0 is STATUS_SUCCESS. On failure, or before Windows 10, build stays 0, which DarkMenuFor
        // answers with false.
        if (getVersion(&version) == 0 && version.dwMajorVersion >= 10)
            build = version.dwBuildNumber;
    }
    HIGHCONTRASTA contrast = {};
    contrast.cbSize = sizeof contrast;
    // If the query fails, high contrast counts as off.
    const bool highContrast =
        SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
        (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
    return DarkMenuFor(build, appsUseLightTheme, highContrast);
}

const DarkMenuColors& DarkColors() {
    static const DarkMenuColors colors{RGB(43, 43, 43), RGB(65, 65, 65), RGB(242, 242, 242),
                                       RGB(120, 120, 120), RGB(80, 80, 80)};
    return colors;
}

SIZE MeasureDarkItem(const std::string& caption) {
    // Every item reserves this column, with or without a submenu; DrawDarkItem keeps its text out
    // of the same width at the right edge.
    const int arrowColumn = GetSystemMetrics(SM_CXMENUCHECK) + kGap;
    if (caption == "-")
        return {CheckColumn() + arrowColumn, 2 * kGap + 1};
    WindowDc screen;
    const FontHandle font = MenuFont(true); // the wider of the two weights
    const SelectedObject selected(screen.Get(), font.Get());
    const auto [left, right] = SplitAtTab(caption);
    RECT text = {};
    // DT_CALCRECT draws nothing and writes the text's extent into the rectangle. An '&' prefix is
    // not counted in the width, as it is not drawn.
    DrawTextA(screen.Get(), left.c_str(), -1, &text, DT_SINGLELINE | DT_CALCRECT);
    // With a check mark 15 wide and a text of 100, this is 27 + 100 + 6 + 21 = 154; a shortcut of
    // 40 adds 12 + 40, making 206.
    int width = CheckColumn() + (text.right - text.left) + kGap + arrowColumn;
    if (!right.empty()) {
        RECT shortcut = {};
        DrawTextA(screen.Get(), right.c_str(), -1, &shortcut, DT_SINGLELINE | DT_CALCRECT);
        width += 2 * kGap + (shortcut.right - shortcut.left);
    }
    const int height = std::max<int>(GetSystemMetrics(SM_CYMENU), text.bottom - text.top + kGap);
    return {width, height};
}

void DrawDarkItem(const DRAWITEMSTRUCT& item, const std::string& caption, bool hasSubmenu) {
    const DarkMenuColors& colors = DarkColors();
    HDC dc = item.hDC;
    RECT area = item.rcItem;
    const bool grayed = (item.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    // A separator keeps the plain background even when the selection is on it.
    const bool selected = (item.itemState & ODS_SELECTED) != 0 && caption != "-";
    const BrushHandle fill(CreateSolidBrush(selected ? colors.selected : colors.background));
    FillRect(dc, &area, fill.Get());

    if (caption == "-") {
        const PenHandle pen(CreatePen(PS_SOLID, 1, colors.separator));
        // Declared after the pen and so destroyed before it: GDI objects should be out of the
        // device context when they are deleted. The other selections below follow the same order.
        const SelectedObject selectedPen(dc, pen.Get());
        const int y = (area.top + area.bottom) / 2;
        MoveToEx(dc, area.left + kGap, y, nullptr);
        LineTo(dc, area.right - kGap, y);
    } else {
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColor = SetTextColor(dc, grayed ? colors.grayed : colors.text);
        const COLORREF ink = grayed ? colors.grayed : colors.text;
        const int mark = GetSystemMetrics(SM_CXMENUCHECK);
        const int middle = (area.top + area.bottom) / 2;
        if ((item.itemState & ODS_CHECKED) != 0) {
            // A tick in the middle of the check column.
            const int left = area.left + kGap;
            const PenHandle pen(CreatePen(PS_SOLID, std::max(2, mark / 6), ink));
            const SelectedObject selectedPen(dc, pen.Get());
            // With mark 15 the points lie 3, 6 and 12 right of left, at middle, 3 below it and 4
            // above it.
            const POINT tick[] = {{left + mark / 5, middle},
                                  {left + mark * 2 / 5, middle + mark / 4},
                                  {left + mark * 4 / 5, middle - mark * 3 / 10}};
            Polyline(dc, tick, 3);
        }
        if (hasSubmenu) {
            // A triangle pointing right, at the far end of the item.
            const int half = std::max(3, mark / 3);
            const int left = area.right - kGap - mark / 2 - half / 2;
            const BrushHandle brush(CreateSolidBrush(ink));
            const PenHandle pen(CreatePen(PS_SOLID, 1, ink));
            const SelectedObject selectedBrush(dc, brush.Get());
            const SelectedObject selectedPen(dc, pen.Get());
            const POINT arrow[] = {
                {left, middle - half}, {left + half, middle}, {left, middle + half}};
            Polygon(dc, arrow, 3);
        }
        const FontHandle font = MenuFont((item.itemState & ODS_DEFAULT) != 0);
        const SelectedObject selectedFont(dc, font.Get());
        // Accelerators are underlined only while the keyboard cues are on, as in the system's
        // menus.
        const UINT prefix = (item.itemState & ODS_NOACCEL) != 0 ? DT_HIDEPREFIX : 0;
        const auto [left, right] = SplitAtTab(caption);
        // Both parts of the caption share this rectangle, one aligned left and one right; the
        // width from MeasureDarkItem keeps them apart.
        RECT text = {area.left + CheckColumn(), area.top,
                     area.right - GetSystemMetrics(SM_CXMENUCHECK) - kGap, area.bottom};
        DrawTextA(dc, left.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | prefix);
        if (!right.empty())
            DrawTextA(dc, right.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        SetTextColor(dc, oldColor);
        SetBkMode(dc, oldMode);
    }
    // This comes last because the clip region would also stop this function's own drawing.
    ExcludeClipRect(dc, area.left, area.top, area.right, area.bottom);
}

} // namespace wv
