// The tray icon against a stand-in shell that can refuse an add it nevertheless carried out.
#include "tray_icon.h"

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
    TrayIcon icon{
        [this](DWORD message, NOTIFYICONDATAA& data) { return shell.Notify(message, data); }};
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

} // namespace
} // namespace wv
