#pragma once
// The tray menu drawn dark where the user has chosen the dark mode for apps: owner-drawn items
// with the system's menu font and metrics. Everywhere else the menu is the system's own.
#include <windows.h>

#include <optional>
#include <string>

namespace wv {

// The first Windows 10 build whose apps follow the dark mode (version 1809).
constexpr DWORD kFirstDarkModeBuild = 17763;

// Whether menus are drawn dark: on Windows build windowsBuild (0: unknown), with the value
// AppsUseLightTheme (nullopt: absent) and high contrast on or off. High contrast always wins:
// its colours are the system's to draw.
bool DarkMenuFor(DWORD windowsBuild, std::optional<DWORD> appsUseLightTheme, bool highContrast);

// The user's AppsUseLightTheme, under the key
// HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize: 0 for the dark app
// mode; nullopt where the value does not exist (Windows before 10) or is no REG_DWORD. The one
// place that reads it: the menu and the day and night rule both take it from the main window,
// which reads it at start and at each WM_SETTINGCHANGE of "ImmersiveColorSet".
std::optional<DWORD> AppsUseLightTheme();

// DarkMenuFor for this system now (RtlGetVersion, SPI_GETHIGHCONTRAST) with appsUseLightTheme
// as AppsUseLightTheme read it.
bool DarkMenuWanted(std::optional<DWORD> appsUseLightTheme);

// The dark menu's colours (COLORREF).
struct DarkMenuColors {
    COLORREF background, selected, text, grayed, separator;
};
const DarkMenuColors& DarkColors();

// The size of an owner-drawn item of caption ("-" a separator; an '&' marks the accelerator, a
// '\t' starts the text shown on the right), in the menu font.
SIZE MeasureDarkItem(const std::string& caption);

// Draws the item of caption as WM_DRAWITEM asks: its state (checked, grayed, selected,
// default, keyboard cues hidden), a submenu's arrow when hasSubmenu. Leaves the item's rectangle
// out of the device context's clip region, so that the system draws no arrow of its own over it.
void DrawDarkItem(const DRAWITEMSTRUCT& item, const std::string& caption, bool hasSubmenu);

} // namespace wv
