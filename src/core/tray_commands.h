#pragma once
// The commands a user gives the resident program. The tray menu's items name them; whatever else
// starts a command (a message from another program) names the same values.
#include <cstdint>
#include <optional>

namespace wv {

enum class TrayCommand : uint32_t {
    Options,
    ChangeNow,
    Pause, // pauses, or resumes when paused
    ResetTimer,
    Exit, // the last: CommandOfId's range ends here
};

// A command's menu item id: kept clear of the small ids that dialog controls use (IDOK,
// IDCANCEL, ...), so a WM_COMMAND says by its id alone whether it names a command.
constexpr uint32_t kFirstCommandId = 0x6000;

constexpr uint32_t CommandId(TrayCommand command) {
    return kFirstCommandId + static_cast<uint32_t>(command);
}

// The command an id names; none for any other id.
constexpr std::optional<TrayCommand> CommandOfId(uint32_t id) {
    if (id < kFirstCommandId || id > CommandId(TrayCommand::Exit))
        return std::nullopt;
    return static_cast<TrayCommand>(id - kFirstCommandId);
}

} // namespace wv
