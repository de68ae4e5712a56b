#include "hot_key_name.h"

#include <windows.h>

#include <commctrl.h>

namespace wv {

std::string HotKeyName(int32_t setting) {
    const UINT virtualKey = static_cast<UINT>(setting) & 0xFF;
    const UINT flags = (static_cast<UINT>(setting) >> 8) & 0xFF;
    if (virtualKey == 0) {
        return "";
    }
    std::string name;
    if (flags & HOTKEYF_CONTROL) {
        name += "Ctrl+";
    }
    if (flags & HOTKEYF_SHIFT) {
        name += "Shift+";
    }
    if (flags & HOTKEYF_ALT) {
        name += "Alt+";
    }
    // GetKeyNameText takes a WM_KEYDOWN's lParam: the scan code in bits 16 to 23, bit 24 for
    // the extended keys (the arrows and the keys above them, which share scan codes with the
    // number pad's).
    LONG keyData = static_cast<LONG>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC) << 16);
    if (flags & HOTKEYF_EXT) {
        keyData |= 1 << 24;
    }
    char key[64] = {};
    if (GetKeyNameTextA(keyData, key, sizeof key) > 0) {
        return name + key;
    }
    // A key without a name in the layout: its virtual-key code.
    char code[8] = {};
    wsprintfA(code, "0x%02X", virtualKey);
    return name + code;
}

} // namespace wv
