#pragma once
// The name of a hot key as the user reads it in a message.
#include <cstdint>
#include <string>

namespace wv {

// A hot-key setting (the hot-key control's value: virtual key in the low byte, HOTKEYF_ flags
// above it) as "Ctrl+Shift+Alt+KEY", the key named by the keyboard layout (GetKeyNameText);
// "" for no hot key.
std::string HotKeyName(int32_t setting);

} // namespace wv
