#include "countdown.h"
#include "fake_text_rules.h"
#include "text_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace wv {
namespace {

// "ß" is 2 bytes in UTF-8, "東" 3, "🌅" 4.
const std::string kTwo = "\xC3\x9F";
const std::string kThree = "\xE6\x9D\xB1";
const std::string kFour = "\xF0\x9F\x8C\x85";

// True when text is whole UTF-8: every sequence complete, nothing left over at either end.
bool WholeUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Shift-JIS (code page 932): "東" is 0x93 0x8C, "京" 0x8B 0x9E, "ソ" 0x83 0x5C (its trail byte
// alone would be "\\"), "ｱ" the single byte 0xB1.
const std::string kTokyo = "\x93\x8C\x8B\x9E";
const std::string kSo = "\x83\x5C";

TEST(TextCut, HeadAndTailAtEveryPlaceOfASequence) {
    struct Case {
        std::string text;
        size_t limit;
        std::string head; // HeadWithin
        std::string tail; // TailWithin
        // The code page's lead bytes are Shift-JIS's (932) rather than none (UTF-8, 1252).
        bool shiftJis = false;
    };
    const Case cases[] = {
        {"abcdef", 3, "abc", "def"},
        {"abc", 3, "abc", "abc"},
        {"abc", 0, "", ""},
        {"", 5, "", ""},
        // A two-byte sequence: the cut before it, inside it.
        {"a" + kTwo + "b", 1, "a", "b"},
        {"a" + kTwo + "b", 2, "a", "b"},
        {"a" + kTwo + "b", 3, "a" + kTwo, kTwo + "b"},
        // A three-byte sequence, cut after each of its bytes.
        {"a" + kThree + "b", 2, "a", "b"},
        {"a" + kThree + "b", 3, "a", "b"},
        {"a" + kThree + "b", 4, "a" + kThree, kThree + "b"},
        // A four-byte sequence, cut after each of its bytes.
        {"a" + kFour + "b", 2, "a", "b"},
        {"a" + kFour + "b", 3, "a", "b"},
        {"a" + kFour + "b", 4, "a", "b"},
        {"a" + kFour + "b", 5, "a" + kFour, kFour + "b"},
        // Sequences side by side.
        {kFour + kThree + kTwo, 6, kFour, kThree + kTwo},
        {kFour + kThree + kTwo, 7, kFour + kThree, kThree + kTwo},
        {kTwo + kTwo + kTwo, 3, kTwo, kTwo},
        // Code page 1252 text ("é" 0xE9, "©" 0xA9) forms no UTF-8 sequence: cut at the limit.
        {"caf\xE9\xA9x", 4, "caf\xE9", "f\xE9\xA9x"},
        {"\xA9\xA9\xA9\xA9", 2, "\xA9\xA9", "\xA9\xA9"},
        // A sequence cut short in the text itself is no character to keep whole.
        {"ab\xE6\x9D", 3, "ab\xE6", "b\xE6\x9D"},
        // A double-byte code page: a lead byte and the byte after it are one character, found
        // from the start, whatever the trail byte's value. Both cuts fall inside "京" (whose
        // trail byte is also a lead byte): the head keeps "a東", the tail "ソｱ".
        {"a" + kTokyo + kSo + "\xB1", 4, "a\x93\x8C", kSo + "\xB1", true},
    };
    for (const Case& c : cases) {
        FakeTextRules rules;
        if (c.shiftJis)
            rules.SetShiftJisLeadBytes();
        EXPECT_EQ(HeadWithin(c.text, c.limit, rules), c.head) << c.text << " / " << c.limit;
        EXPECT_EQ(TailWithin(c.text, c.limit, rules), c.tail) << c.text << " / " << c.limit;
    }
}

// Names that put every byte of two-, three- and four-byte sequences at the tip's cut, and at
// the end of the 63 bytes the tip record holds: the padding before ".jpg" moves the cut through
// the characters in front of it.
TEST(TextCut, TipNeverSplitsACharacter) {
    const std::string characters = "Fotos \xE2\x80\x93 \xC5\x81\xC3\xB3\x64\xC5\xBA\\" + kThree +
                                   kThree + " " + kTwo + " \xE2\x9C\x93" + kFour + kTwo + kFour +
                                   kThree + "a" + kFour + kFour + kTwo + "b" + kThree + kTwo;
    ASSERT_GT(characters.size(), kTipLimit);
    for (size_t padding = 0; padding < kTipLimit; ++padding) {
        const std::string name = characters + std::string(padding, 'a') + ".jpg";
        const std::string full = name + " - 9:59";
        FakeTextRules rules;
        const std::string tip = CountingTip(name, 599, rules);
        ASSERT_TRUE(WholeUtf8(tip)) << padding << ": " << tip;
        // "..." and the end of the full tip: at most 60 bytes of it, at least 57 (a
        // four-byte sequence dropped whole).
        ASSERT_EQ(tip.substr(0, 3), "...");
        const std::string kept = tip.substr(3);
        EXPECT_LE(kept.size(), kTipLimit);
        EXPECT_GE(kept.size(), kTipLimit - 3);
        EXPECT_EQ(full.substr(full.size() - kept.size()), kept) << padding;
        for (size_t limit = 0; limit <= 63; ++limit) {
            const std::string head = HeadWithin(tip, limit, rules);
            EXPECT_TRUE(WholeUtf8(head)) << padding << " / " << limit;
            EXPECT_GE(head.size() + 3, std::min(limit, tip.size())) << padding << " / " << limit;
        }
    }
}

} // namespace
} // namespace wv
