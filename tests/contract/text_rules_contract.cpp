#include "text_rules_contract.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wv {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(TextRulesContract, EqualIgnoringCase) {
    const auto text = MakeContractTextRules();
    const std::pair<const char*, const char*> pairs[] = {
        {"abc", "ABC"},
        {"A.bmp", "a.BMP"},
        {"Sub\\C.JPG", "sub\\c.jpg"},
        {"", ""},
    };
    for (const auto& [a, b] : pairs) {
        EXPECT_EQ(text->Compare(a, b), 0) << a << " / " << b;
        EXPECT_EQ(text->Compare(b, a), 0) << b << " / " << a;
    }
}

// Names in strictly ascending order. Every pair is compared both ways, so the
// table checks the order as a whole, not only neighbours.
TEST(TextRulesContract, OrderOfATableOfNames) {
    const auto text = MakeContractTextRules();
    const std::vector<std::string> ascending = {
        "",
        " space",
        "!bang",
        "(round",
        ".dot",
        "[square",
        "\\back",
        "_under",
        "~tilde",
        "+plus",
        "=equals",
        "0",
        "1.jpg",
        "10.jpg",
        "2.jpg",
        "9",
        "a",
        "a b",
        "a.b",
        "a.bmp",
        "a_b",
        "a0",
        "ab",
        "a-b",
        "abc",
        "b.jpg",
        "co-op",
        "Holiday.jpg",
        "Holiday\\Summer\\beach.jpg",
        "Holiday1.jpg",
        "HolidayA.jpg",
        "Sub\\c.jpg",
        "Sub\\D.jpg",
        "z",
        "Z1",
    };
    for (size_t i = 0; i < ascending.size(); ++i) {
        for (size_t j = 0; j < ascending.size(); ++j) {
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(Sign(text->Compare(ascending[i], ascending[j])), expected)
                << '"' << ascending[i] << "\" vs \"" << ascending[j] << '"';
        }
    }
}

TEST(TextRulesContract, LowerCasesAscii) {
    const auto text = MakeContractTextRules();
    EXPECT_EQ(text->Lower("PHOTO.JPG"), "photo.jpg");
    EXPECT_EQ(text->Lower(".JpEg"), ".jpeg");
    EXPECT_EQ(text->Lower("Sub\\C:[]_@1"), "sub\\c:[]_@1");
    EXPECT_EQ(text->Lower(""), "");
}

TEST(TextRulesContract, NoLeadBytesInAsciiText) {
    const auto text = MakeContractTextRules();
    for (const char c : std::string("aZ09.\\:"))
        EXPECT_FALSE(text->IsLeadByte(c)) << c;
}

} // namespace
} // namespace wv
