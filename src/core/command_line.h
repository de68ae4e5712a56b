#pragma once
// What Wallvane.exe does with a switch: sends its command to the running instance and ends.
// The switches, the hot keys and the message between two instances all name TrayCommand values,
// which the running instance gives to the same place as the tray menu's items.
#include "settings.h"
#include "tray_commands.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wv {

struct CommandSwitch {
    const char* name; // as typed, "/" and lower case
    TrayCommand command;
};

// Every switch, in the order the usage text lists them.
std::span<const CommandSwitch> CommandSwitches();

struct CommandLineRequest {
    enum Kind {
        None,  // no switch: start as ever
        Send,  // send command to the running instance
        Usage, // an unknown switch, more than one, or "/?": show the usage text
    } kind = None;
    TrayCommand command = TrayCommand::ChangeNow;
};

// The request of the program's arguments (without the program's own name). Switches are
// matched with ASCII case ignored, as Windows programs take theirs.
CommandLineRequest ParseCommandLine(const std::vector<std::string>& arguments);

// The process's exit codes for a switch.
constexpr int kExitSent = 0;         // the command reached the running instance
constexpr int kExitNoInstance = 1;   // no instance runs: nothing is started
constexpr int kExitUsage = 2;        // the usage text was shown
constexpr int kExitNotDelivered = 3; // the running instance did not take the command

// The message box's text: each switch with what it does, then what exit code 3 means.
std::string UsageText();

// The message to the running instance (the dwData and the bytes of a WM_COPYDATA): kCommandTag
// and the command's value as 4 bytes, least significant first.
constexpr uint32_t kCommandTag = 0x57564331; // "WVC1"
std::vector<uint8_t> EncodeCommand(TrayCommand command);
// The command a message names; none unless the tag is kCommandTag, the bytes are exactly 4
// and name a command that a switch names.
std::optional<TrayCommand> DecodeCommand(uint32_t tag, const uint8_t* data, size_t size);

// A hot key: the id it is registered with, its setting and the command it gives.
struct HotKeyRow {
    int32_t id;
    int32_t Settings::*setting;
    TrayCommand command;
};
std::span<const HotKeyRow> HotKeyRows();
// The command of a registered hot key's id; none for any other id.
std::optional<TrayCommand> CommandOfHotKey(int32_t id);

// A hot key setting as RegisterHotKey takes it: the hot-key control's HOTKEYF_ flags (shift 1,
// control 2, alt 4) become MOD_ flags (alt 1, control 2, shift 4); the virtual key is the low
// byte.
struct HotKeyCombination {
    uint32_t modifiers = 0;
    uint32_t virtualKey = 0;
};
HotKeyCombination HotKeyOfSetting(int32_t setting);
// Whether two hot-key settings name the same combination for RegisterHotKey (which has no
// extended-key flag); never when either is none (0).
bool SameHotKey(int32_t a, int32_t b);

} // namespace wv
