#pragma once
// The commands a user gives the resident program. The tray menu's items name them; whatever else
// starts a command (a command-line switch sent by another instance, a hot key) names the same
// values. The values are kept as they are: new ones go at the end, before End.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace wv {

class TrayController;

enum class TrayCommand : uint32_t {
    Options,
    ChangeNow,
    Pause, // pauses, or resumes when paused
    ResetTimer,
    Exit,
    PreviousPicture,
    OpenPicture,
    ShowInFolder,
    NeverShow, // the picture showing is never shown again
    Suspend,   // pauses; nothing when paused
    Resume,    // resumes; nothing when not paused
    // With one picture per display, a new picture for the display under the pointer alone.
    NextOnDisplay,
    Favourite, // the picture showing becomes a favourite, or one no more
    // The credit of a fetched picture showing (title, author, licence, source page).
    AboutPicture,
    // Not a command: one past the last, so that the range of the commands follows a new one.
    End
};

// One command: how the tray menu shows it, what the controller does for it and when that does
// anything (TrayController::Commands holds the rows, in the tray menu's order). A new command is
// its value above (before End), one row, its controller method and their tests: the menu's item,
// its id, its greying and a submenu per display all follow from the row. A switch that names it
// is one row of the switch table (command_line.cpp), which keeps the order of the usage text.
struct CommandRow {
    TrayCommand command;
    // The tray menu's item, "&" before its access key; nullptr: no item (a switch's only).
    const char* caption;
    // A separator goes before the item.
    bool startsGroup;
    // With one picture per display, the item is a submenu naming each display's picture
    // (PictureItemId), and display names the one chosen.
    bool perDisplay;
    // What the controller does; nullptr for a command the windows carry out.
    void (*run)(TrayController& controller, size_t display);
    // Whether it does anything now, so that its item can be greyed; nullptr: the windows decide.
    bool (*available)(TrayController& controller);
    // Whether its item (with perDisplay, the item of display) shows a check mark; nullptr: the
    // windows decide.
    bool (*checked)(const TrayController& controller, size_t display);
};

// The last command: CommandOfId's range ends here.
constexpr TrayCommand kLastTrayCommand =
    static_cast<TrayCommand>(static_cast<uint32_t>(TrayCommand::End) - 1);

// A command's menu item id: kept clear of the small ids that dialog controls use (IDOK,
// IDCANCEL, ...), so a WM_COMMAND says by its id alone whether it names a command.
constexpr uint32_t kFirstCommandId = 0x6000;

constexpr uint32_t CommandId(TrayCommand command) {
    return kFirstCommandId + static_cast<uint32_t>(command);
}

// The command an id names; none for any other id.
constexpr std::optional<TrayCommand> CommandOfId(uint32_t id) {
    if (id < kFirstCommandId || id > CommandId(kLastTrayCommand))
        return std::nullopt;
    return static_cast<TrayCommand>(id - kFirstCommandId);
}

// The items of a command that acts on one display's picture (its row's perDisplay: OpenPicture,
// ShowInFolder, NeverShow, Favourite) when each display has its own: a submenu with one item per
// display, its id PictureItemId. Above every command id, and as clear of the dialog's ids.
constexpr uint32_t kFirstPictureItemId = 0x6100;
// Displays a submenu names at most; any further display's picture is not offered.
constexpr uint32_t kPictureItemDisplays = 64;

constexpr uint32_t PictureItemId(TrayCommand command, uint32_t display) {
    return kFirstPictureItemId + static_cast<uint32_t>(command) * kPictureItemDisplays + display;
}

struct PictureItem {
    TrayCommand command;
    uint32_t display;
};

// The command and display an item id names; none for any other id, and for a command that
// acts on no one display's picture (whose row is not perDisplay). Defined beside the rows, in
// tray_controller.cpp.
std::optional<PictureItem> PictureItemOfId(uint32_t id);

} // namespace wv
