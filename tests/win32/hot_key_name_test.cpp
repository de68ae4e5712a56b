// The hot keys' names in messages, from the keyboard layout (the tests run with the US one).
#include "hot_key_name.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

namespace wv {
namespace {

TEST(HotKeyName, NamesTheModifiersInOrderAndTheKeyAsTheLayoutDoes) {
    const struct {
        int32_t setting;
        const char* name;
    } cases[] = {
        {0, ""},
        {MAKEWORD('N', HOTKEYF_CONTROL | HOTKEYF_ALT), "Ctrl+Alt+N"},
        {MAKEWORD(VK_F9, HOTKEYF_SHIFT), "Shift+F9"},
        {MAKEWORD('7', HOTKEYF_ALT | HOTKEYF_SHIFT | HOTKEYF_CONTROL), "Ctrl+Shift+Alt+7"},
        {MAKEWORD(VK_RIGHT, HOTKEYF_CONTROL | HOTKEYF_EXT), "Ctrl+Right"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HotKeyName(c.setting), c.name) << c.setting;
    }
    // Without the extended flag the key is the number pad's 6, whose name differs between
    // systems ("Num 6" on Windows).
    const std::string numberPad = HotKeyName(MAKEWORD(VK_RIGHT, HOTKEYF_CONTROL));
    EXPECT_NE(numberPad, "Ctrl+Right");
    EXPECT_EQ(numberPad.rfind("Ctrl+", 0), 0u) << numberPad;
}

} // namespace
} // namespace wv
