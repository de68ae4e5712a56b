// The tray icon against a stand-in shell that can refuse an add it nevertheless carried out.
#include "tray_icon.h"

#include "fake_text_rules.h"
#include "win32_text_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wv {
namespace {

// The notification area as Explorer keeps it: one icon or none. An add is refused while
// the icon exists; a modify is refused while it does not. Each of the next answers can be
// turned into a refusal whatever happened, as a shell that times out does.
class FakeShell {
public:
    bool up = true;
    // The add is carried out but reported as refused (a time-out at sign-in).
    bool addTimesOut = false;
    bool iconExists = false;
    std::string tip;
    std::vector<DWORD> messages;

    bool Notify(DWORD message, NOTIFYICONDATAA& data) {
        messages.push_back(message);
        if (!up) {
            return false;
        }
        switch (message) {
        case NIM_ADD:
            if (iconExists) {
                return false;
            }
            iconExists = true;
            tip = data.szTip;
            return !addTimesOut;
        case NIM_MODIFY:
            if (iconExists) {
                tip = data.szTip;
            }
            return iconExists;
        case NIM_DELETE: {
            const bool existed = iconExists;
            iconExists = false;
            return existed;
        }
        default:
            return false;
        }
    }
};

class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        icon.Setup(reinterpret_cast<HWND>(0x1234), 1, WM_USER + 1, nullptr, "Wallvane - Loading");
    }

    FakeShell shell;
    Win32TextRules text;
    TrayIcon icon{
        [this](DWORD message, NOTIFYICONDATAA& data) { return shell.Notify(message, data); }, text};
};

// An add that timed out made the icon all the same: the tips must reach it by modify.
TEST_F(TrayIconTest, AnAddReportedAsFailedThatMadeTheIconStillGetsEveryTip) {
    shell.addTimesOut = true;
    EXPECT_FALSE(icon.Add());
    ASSERT_TRUE(shell.iconExists);
    for (const char* tip : {"a.jpg - 0:09", "Wallvane - (changing)", "a.jpg - 0:08 (paused)"}) {
        icon.SetTip(tip);
        EXPECT_EQ(shell.tip, tip);
    }
    EXPECT_TRUE(icon.Added());
    EXPECT_EQ(shell.messages, (std::vector<DWORD>{NIM_ADD, NIM_MODIFY, NIM_MODIFY, NIM_MODIFY}));
}

// No notification area at the add: the modify is refused too, so the add is tried again
// at every tip until the shell takes it; from then on only modifies.
TEST_F(TrayIconTest, AnIconTheShellDidNotMakeIsAddedWithTheTipOfTheMoment) {
    shell.up = false;
    EXPECT_FALSE(icon.Add());
    icon.SetTip("a.jpg - 0:09");
    EXPECT_FALSE(icon.Added());
    EXPECT_FALSE(shell.iconExists);
    shell.up = true;
    icon.SetTip("a.jpg - 0:08");
    EXPECT_TRUE(icon.Added());
    EXPECT_TRUE(shell.iconExists);
    EXPECT_EQ(shell.tip, "a.jpg - 0:08");
    icon.SetTip("a.jpg - 0:07");
    EXPECT_EQ(shell.tip, "a.jpg - 0:07");
    EXPECT_EQ(shell.messages,
              (std::vector<DWORD>{NIM_ADD, NIM_MODIFY, NIM_ADD, NIM_MODIFY, NIM_ADD, NIM_MODIFY}));
}

TEST_F(TrayIconTest, ARemovedIconIsNeitherModifiedNorAddedAgain) {
    icon.Add();
    icon.Remove();
    icon.SetTip("a.jpg - 0:09");
    icon.Restore();
    EXPECT_FALSE(shell.iconExists);
    EXPECT_EQ(shell.messages, (std::vector<DWORD>{NIM_ADD, NIM_DELETE}));
}

// A tip longer than the record's buffer is cut by the code page's rules the icon was given:
// with Shift-JIS's lead bytes the double-byte character that would end at the limit goes
// whole; in code page 1252 the same bytes are two characters, and the first still fits.
TEST(TrayIconTip, ALongTipIsCutByTheRulesTheIconIsGiven) {
    const std::string start(sizeof NOTIFYICONDATAA{}.szTip - 2, 'a');
    const std::string tip = start + "\x82\xa0";
    const struct {
        bool shiftJis;
        std::string kept;
    } cases[] = {
        {true, start},
        {false, start + "\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shiftJis ? "Shift-JIS" : "1252");
        FakeTextRules rules;
        if (c.shiftJis) {
            rules.SetShiftJisLeadBytes();
        }
        std::string shown;
        TrayIcon icon(
            [&](DWORD, NOTIFYICONDATAA& data) {
                shown = data.szTip;
                return true;
            },
            rules);
        icon.Setup(reinterpret_cast<HWND>(0x1234), 1, WM_USER + 1, nullptr, "Wallvane - Loading");
        icon.Add();
        icon.SetTip(tip);
        EXPECT_EQ(shown, c.kept);
    }
}

} // namespace
} // namespace wv
