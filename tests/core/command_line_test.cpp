// The switches of Wallvane.exe, the message that carries them to the running instance, and the
// hot keys.
#include "command_line.h"
#include "tray_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wv {
namespace {

using Kind = CommandLineRequest::Kind;

TEST(CommandLine, EachSwitchNamesItsCommand) {
    const struct {
        std::vector<std::string> arguments;
        Kind kind;
        TrayCommand command;
    } cases[] = {
        {{}, Kind::None, TrayCommand::ChangeNow},
        {{"/next"}, Kind::Send, TrayCommand::ChangeNow},
        {{"/previous"}, Kind::Send, TrayCommand::PreviousPicture},
        {{"/pause"}, Kind::Send, TrayCommand::Suspend},
        {{"/resume"}, Kind::Send, TrayCommand::Resume},
        {{"/options"}, Kind::Send, TrayCommand::Options},
        {{"/exit"}, Kind::Send, TrayCommand::Exit},
        {{"/next-display"}, Kind::Send, TrayCommand::NextOnDisplay},
        {{"/Next-Display"}, Kind::Send, TrayCommand::NextOnDisplay},
        {{"/next-"}, Kind::Usage, TrayCommand::ChangeNow},
        {{"/NEXT"}, Kind::Send, TrayCommand::ChangeNow},
        {{"/Pause"}, Kind::Send, TrayCommand::Suspend},
        {{"/?"}, Kind::Usage, TrayCommand::ChangeNow},
        {{"/nex"}, Kind::Usage, TrayCommand::ChangeNow},
        {{"/nextt"}, Kind::Usage, TrayCommand::ChangeNow},
        {{"next"}, Kind::Usage, TrayCommand::ChangeNow},
        {{"-next"}, Kind::Usage, TrayCommand::ChangeNow},
        {{""}, Kind::Usage, TrayCommand::ChangeNow},
        {{"/next", "/exit"}, Kind::Usage, TrayCommand::ChangeNow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        const CommandLineRequest request = ParseCommandLine(c.arguments);
        EXPECT_EQ(request.kind, c.kind);
        if (c.kind == Kind::Send)
            EXPECT_EQ(request.command, c.command);
    }
    EXPECT_EQ(kExitSent, 0);
    EXPECT_EQ(kExitNoInstance, 1);
    EXPECT_EQ(kExitUsage, 2);
    EXPECT_EQ(kExitNotDelivered, 3);
}

TEST(CommandLine, TheUsageTextListsEverySwitch) {
    const std::string usage = UsageText();
    EXPECT_EQ(CommandSwitches().size(), 7u);
    size_t last = 0;
    for (const CommandSwitch& entry : CommandSwitches()) {
        const size_t at = usage.find(std::string("\n") + entry.name + "\t");
        ASSERT_NE(at, std::string::npos) << entry.name;
        EXPECT_GT(at, last) << "in the table's order";
        last = at;
    }
    // The lines as they have always been, and below them what exit code 3 means.
    EXPECT_EQ(usage, "Wallvane acts on the running Wallvane with one of these switches:\n"
                     "\n/next\tShows the next picture"
                     "\n/previous\tShows the previous picture"
                     "\n/pause\tPauses the changes"
                     "\n/resume\tResumes the changes"
                     "\n/options\tOpens the options"
                     "\n/exit\tEnds Wallvane"
                     "\n/next-display\tShows the next picture on the display under the pointer"
                     "\n\nExit code 3: the running Wallvane did not take the switch.");
}

TEST(CommandLine, TheMessageCarriesOnlyASwitchsCommand) {
    for (const CommandSwitch& entry : CommandSwitches()) {
        const std::vector<uint8_t> bytes = EncodeCommand(entry.command);
        EXPECT_EQ(DecodeCommand(kCommandTag, bytes.data(), bytes.size()), entry.command);
    }
    EXPECT_EQ(EncodeCommand(TrayCommand::PreviousPicture), (std::vector<uint8_t>{5, 0, 0, 0}));
    const std::vector<uint8_t> next = EncodeCommand(TrayCommand::ChangeNow);
    const std::vector<uint8_t> reset = EncodeCommand(TrayCommand::ResetTimer);
    const std::vector<uint8_t> beyond{0xFF, 0, 0, 0}, high{1, 0, 0, 1}, longer{1, 0, 0, 0, 0};
    EXPECT_EQ(DecodeCommand(kCommandTag + 1, next.data(), next.size()), std::nullopt);
    EXPECT_EQ(DecodeCommand(kCommandTag, next.data(), 3), std::nullopt);
    EXPECT_EQ(DecodeCommand(kCommandTag, longer.data(), longer.size()), std::nullopt);
    EXPECT_EQ(DecodeCommand(kCommandTag, nullptr, 4), std::nullopt);
    EXPECT_EQ(DecodeCommand(kCommandTag, reset.data(), reset.size()), std::nullopt)
        << "no switch names it";
    EXPECT_EQ(DecodeCommand(kCommandTag, beyond.data(), beyond.size()), std::nullopt);
    EXPECT_EQ(DecodeCommand(kCommandTag, high.data(), high.size()), std::nullopt);
}

TEST(HotKeys, EachIdGivesItsCommandAndEachSettingItsCombination) {
    ASSERT_EQ(HotKeyRows().size(), 3u);
    Settings settings;
    EXPECT_EQ(settings.*HotKeyRows()[0].setting, 0);
    settings.HotKeyNext = 0x34E;
    settings.HotKeyPrevious = 0x150;
    settings.HotKeyNextDisplay = 0x644;
    EXPECT_EQ(settings.*HotKeyRows()[0].setting, 0x34E);
    EXPECT_EQ(settings.*HotKeyRows()[1].setting, 0x150);
    EXPECT_EQ(settings.*HotKeyRows()[2].setting, 0x644);
    for (const HotKeyRow& row : HotKeyRows())
        EXPECT_EQ(CommandOfHotKey(row.id), row.command);
    EXPECT_EQ(HotKeyRows()[0].command, TrayCommand::ChangeNow);
    EXPECT_EQ(HotKeyRows()[1].command, TrayCommand::PreviousPicture);
    EXPECT_EQ(HotKeyRows()[2].command, TrayCommand::NextOnDisplay);
    EXPECT_EQ(CommandOfHotKey(0), std::nullopt);
    EXPECT_EQ(CommandOfHotKey(4), std::nullopt);

    const struct {
        int32_t setting;
        uint32_t modifiers, virtualKey;
    } cases[] = {
        {0x4E, 0, 0x4E},    // N
        {0x14E, 0x4, 0x4E}, // Shift+N
        {0x24E, 0x2, 0x4E}, // Ctrl+N
        {0x44E, 0x1, 0x4E}, // Alt+N
        {0x770, 0x7, 0x70}, // Ctrl+Shift+Alt+F1
        {0x825, 0, 0x25},   // an extended key (Left): no modifier
        {0x0, 0, 0},
    };
    for (const auto& c : cases) {
        const HotKeyCombination combination = HotKeyOfSetting(c.setting);
        EXPECT_EQ(combination.modifiers, c.modifiers) << c.setting;
        EXPECT_EQ(combination.virtualKey, c.virtualKey) << c.setting;
    }
}

TEST(HotKeys, TwoSettingsAreTheSameHotKeyWhenTheyRegisterTheSameCombination) {
    const struct {
        int32_t a, b;
        bool same;
    } cases[] = {
        {0x64E, 0x64E, true},  // Ctrl+Alt+N twice
        {0x64E, 0x650, false}, // Ctrl+Alt+N, Ctrl+Alt+P
        {0x64E, 0x24E, false}, // Ctrl+Alt+N, Ctrl+N
        {0xA25, 0x225, true},  // Ctrl+Left with and without the extended-key flag
        {0x0, 0x0, false},     // none in both rows
        {0x0, 0x64E, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameHotKey(c.a, c.b), c.same) << std::hex << c.a << " " << c.b;
        EXPECT_EQ(SameHotKey(c.b, c.a), c.same) << std::hex << c.b << " " << c.a;
    }
}

TEST(TrayCommands, IdsNameCommandsAndEachDisplaysPictureItems) {
    EXPECT_EQ(CommandId(TrayCommand::Exit), 0x6004u) << "the existing ids stay";
    for (uint32_t value = 0; value <= static_cast<uint32_t>(kLastTrayCommand); ++value) {
        const auto command = static_cast<TrayCommand>(value);
        EXPECT_EQ(CommandOfId(CommandId(command)), command);
    }
    EXPECT_EQ(CommandOfId(CommandId(kLastTrayCommand) + 1), std::nullopt);
    for (const TrayCommand command : {TrayCommand::OpenPicture, TrayCommand::ShowInFolder,
                                      TrayCommand::NeverShow, TrayCommand::Favourite}) {
        for (const uint32_t display : {0u, 1u, kPictureItemDisplays - 1}) {
            const auto item = PictureItemOfId(PictureItemId(command, display));
            ASSERT_TRUE(item);
            EXPECT_EQ(item->command, command);
            EXPECT_EQ(item->display, display);
            EXPECT_EQ(CommandOfId(PictureItemId(command, display)), std::nullopt);
        }
    }
    EXPECT_EQ(PictureItemOfId(CommandId(TrayCommand::OpenPicture)), std::nullopt);
    EXPECT_EQ(PictureItemOfId(PictureItemId(TrayCommand::ChangeNow, 0)), std::nullopt);
    EXPECT_EQ(PictureItemOfId(PictureItemId(TrayCommand::Resume, 0)), std::nullopt);
}

} // namespace
} // namespace wv
