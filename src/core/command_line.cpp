#include "command_line.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace wv {
namespace {

const CommandSwitch kCommandSwitches[] = {
    {"/next", TrayCommand::ChangeNow},
    {"/previous", TrayCommand::PreviousPicture},
    {"/pause", TrayCommand::Suspend},
    {"/resume", TrayCommand::Resume},
    {"/options", TrayCommand::Options},
    {"/exit", TrayCommand::Exit},
    {"/next-display", TrayCommand::NextOnDisplay},
};

// What each switch does, in the order of kCommandSwitches.
const char* const kSwitchHelp[] = {
    "Shows the next picture",
    "Shows the previous picture",
    "Pauses the changes",
    "Resumes the changes",
    "Opens the options",
    "Ends Wallvane",
    "Shows the next picture on the display under the pointer",
};

static_assert(std::size(kSwitchHelp) == std::size(kCommandSwitches));

const HotKeyRow kHotKeyRows[] = {
    {1, &Settings::HotKeyNext, TrayCommand::ChangeNow},
    {2, &Settings::HotKeyPrevious, TrayCommand::PreviousPicture},
    {3, &Settings::HotKeyNextDisplay, TrayCommand::NextOnDisplay},
};

bool SameIgnoringAsciiCase(const std::string& a, const char* b) {
    return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b),
                      [](char x, char y) {
                          const auto lower = [](char c) {
                              return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                          };
                          return lower(x) == lower(y);
                      });
}

} // namespace

std::span<const CommandSwitch> CommandSwitches() { return kCommandSwitches; }

CommandLineRequest ParseCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return {};
    if (arguments.size() == 1) {
        for (const CommandSwitch& entry : kCommandSwitches) {
            if (SameIgnoringAsciiCase(arguments[0], entry.name))
                return {CommandLineRequest::Send, entry.command};
        }
    }
    return {CommandLineRequest::Usage};
}

std::string UsageText() {
    std::string text = "Wallvane acts on the running Wallvane with one of these switches:\n";
    for (size_t i = 0; i < std::size(kCommandSwitches); ++i)
        text += std::string("\n") + kCommandSwitches[i].name + "\t" + kSwitchHelp[i];
    // Below the switches, the exit code by which a script tells a hung Wallvane from none.
    text += "\n\nExit code 3: the running Wallvane did not take the switch.";
    return text;
}

std::vector<uint8_t> EncodeCommand(TrayCommand command) {
    const auto value = static_cast<uint32_t>(command);
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

std::optional<TrayCommand> DecodeCommand(uint32_t tag, const uint8_t* data, size_t size) {
    if (tag != kCommandTag || data == nullptr || size != 4)
        return std::nullopt;
    const uint32_t value =
        data[0] | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 | uint32_t{data[3]} << 24;
    for (const CommandSwitch& entry : kCommandSwitches) {
        if (static_cast<uint32_t>(entry.command) == value)
            return entry.command;
    }
    return std::nullopt;
}

std::span<const HotKeyRow> HotKeyRows() { return kHotKeyRows; }

std::optional<TrayCommand> CommandOfHotKey(int32_t id) {
    for (const HotKeyRow& row : kHotKeyRows) {
        if (row.id == id)
            return row.command;
    }
    return std::nullopt;
}

HotKeyCombination HotKeyOfSetting(int32_t setting) {
    const uint32_t flags = (static_cast<uint32_t>(setting) >> 8) & 0xFF;
    HotKeyCombination combination;
    combination.virtualKey = static_cast<uint32_t>(setting) & 0xFF;
    if (flags & 0x1)                  // HOTKEYF_SHIFT
        combination.modifiers |= 0x4; // MOD_SHIFT
    if (flags & 0x2)                  // HOTKEYF_CONTROL
        combination.modifiers |= 0x2; // MOD_CONTROL
    if (flags & 0x4)                  // HOTKEYF_ALT
        combination.modifiers |= 0x1; // MOD_ALT
    return combination;
}

bool SameHotKey(int32_t a, int32_t b) {
    const HotKeyCombination first = HotKeyOfSetting(a);
    const HotKeyCombination second = HotKeyOfSetting(b);
    return a != 0 && b != 0 && first.modifiers == second.modifiers &&
           first.virtualKey == second.virtualKey;
}

} // namespace wv
