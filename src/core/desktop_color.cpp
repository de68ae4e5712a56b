#include "desktop_color.h"

#include <cstddef>

namespace wv {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of c as a digit of base, or -1.
int DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value >= 0 && value < base ? value : -1;
}

// One "%i" at pos. On success stores the value modulo 2^32 and moves pos past
// what was taken; on failure returns false (pos no longer matters, as
// reading stops there).
bool ReadInteger(const std::string& text, size_t& pos, uint32_t& value) {
    while (pos < text.size() && IsSpace(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int base = 10;
    bool anyDigit = false;
    uint32_t result = 0;
    if (pos < text.size() && text[pos] == '0') {
        anyDigit = true; // the "0" alone is a number already
        ++pos;
        if (pos < text.size() && (text[pos] == 'x' || text[pos] == 'X')) {
            base = 16;
            ++pos;
        } else {
            base = 8;
        }
    }
    while (pos < text.size()) {
        const int digit = DigitValue(text[pos], base);
        if (digit < 0) {
            break;
        }
        // Unsigned arithmetic wraps modulo 2^32, which is what is wanted.
        result = result * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
        anyDigit = true;
        ++pos;
    }
    if (!anyDigit) {
        return false;
    }
    value = negative ? 0u - result : result;
    return true;
}

} // namespace

uint32_t ParseDesktopColor(const std::string& text) {
    uint32_t parts[3] = {0, 0, 0};
    size_t pos = 0;
    for (uint32_t& part : parts) {
        // The blank between the conversions matches any run of white space,
        // which the conversion itself would skip anyway.
        if (!ReadInteger(text, pos, part)) {
            break;
        }
    }
    return (parts[0] & 0xFF) | (parts[1] & 0xFF) << 8 | (parts[2] & 0xFF) << 16;
}

} // namespace wv
