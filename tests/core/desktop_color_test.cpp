#include "desktop_color.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace wv {
namespace {

uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red + green * 0x100 + blue * 0x10000;
}

TEST(DesktopColor, ParsesLikeScanf) {
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"58 110 165", Rgb(58, 110, 165)},
        {"0x10 010 16", Rgb(16, 8, 16)}, // hexadecimal, octal, decimal
        {"300 -1 7", Rgb(44, 255, 7)},   // the low 8 bits of each
        {"12", Rgb(12, 0, 0)},
        {"", 0},
        {"a 1 2", 0},
        {"0 0 0", 0},
        {"255 255 255", Rgb(255, 255, 255)},
        {"  \t1\n\r2\v\f3 trailing", Rgb(1, 2, 3)},
        {"1  2", Rgb(1, 2, 0)},
        {"1 x 3", Rgb(1, 0, 0)}, // stops at the first number it cannot read
        {"+7 -0 +0x1F", Rgb(7, 0, 31)},
        {"0X1f 0XaB 0x00FF", Rgb(31, 171, 255)},
        {"1,2,3", Rgb(1, 0, 0)},     // "," is not white space
        {"1-2-3", Rgb(1, 254, 253)}, // each number ends where the next sign starts
        {"09 1", Rgb(0, 9, 1)},      // octal stops at 9, which starts the next number
        {"0778 1", Rgb(63, 8, 1)},
        {"0x 5 6", Rgb(0, 5, 6)}, // "0x" without digits is 0, the "x" taken
        {"0xg 5", Rgb(0, 0, 0)},
        {"0x1g 2", Rgb(1, 0, 0)},
        {"- 5", 0}, // a sign with no digit cannot be read
        {"5 +", Rgb(5, 0, 0)},
        {"-", 0},
        {"--5", 0},
        {"-256 -257 -0x101", Rgb(0, 255, 255)},
        // Beyond 32 bits: the low bits of the exact value.
        {"4294967297 4294967551 0x1234567890AB", Rgb(1, 255, 0xAB)},
        {"99999999999999999999999999999", Rgb(255, 0, 0)}, // 10^29 - 1, -1 modulo 256
        {"-4294967297", Rgb(255, 0, 0)},
        {"1\xA0"
         "2",
         Rgb(1, 0, 0)}, // a no-break space is not white space here
        {"\xFF", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDesktopColor(c.text), c.expected) << '"' << c.text << '"';
    }
    // A zero byte ends nothing special: it is no white space and no digit.
    EXPECT_EQ(ParseDesktopColor(std::string("1\0 2", 4)), Rgb(1, 0, 0));
}

// Against the C library's own "%i %i %i" on texts whose numbers all fit an
// int, where scanf implementations agree and overflow plays no part.
TEST(DesktopColor, AgreesWithSscanfWithinRange) {
    const char alphabet[] = {' ', ' ', '\t', '0', '0', '1', '7', '8',  '9', 'x',
                             'X', 'a', 'f',  'F', 'g', '+', '-', '\n', ',', '5'};
    uint32_t state = 99;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (int round = 0; round < 50000; ++round) {
        std::string text;
        const size_t length = next() % 12;
        for (size_t i = 0; i < length; ++i) {
            text += alphabet[next() % sizeof(alphabet)];
        }
        int red = 0, green = 0, blue = 0;
        std::sscanf(text.c_str(), "%i %i %i", &red, &green, &blue);
        const uint32_t expected =
            Rgb(static_cast<uint32_t>(red) & 0xFF, static_cast<uint32_t>(green) & 0xFF,
                static_cast<uint32_t>(blue) & 0xFF);
        ASSERT_EQ(ParseDesktopColor(text), expected) << '"' << text << '"';
    }
}

} // namespace
} // namespace wv
