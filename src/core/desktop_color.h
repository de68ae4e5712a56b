#pragma once
// The desktop background colour as the user's colour settings store it: a
// text such as "58 110 165" (red, green, blue).
#include <cstdint>
#include <string>

namespace wv {

// Reads up to three integers from text by the rules of scanf's "%i %i %i"
// and returns red + green × 0x100 + blue × 0x10000, keeping the low 8 bits of
// each number. Each number skips leading white space and takes an optional
// sign; "0x"/"0X" starts hexadecimal digits, a leading "0" octal ones,
// anything else decimal. Reading stops at the first number that cannot be
// read; it and the later ones count as 0. Details where scanf implementations
// differ, fixed here:
// - "0x" not followed by a hexadecimal digit reads as 0 with the "x" taken,
//   and the next number starts after it ("0x 5" gives 0 then 5);
// - "09" reads 0 (octal stops at the 9), and the 9 starts the next number;
// - a sign followed by no digit cannot be read;
// - a number of any length is taken with unbounded precision modulo 2^32
//   (a minus sign negates it modulo 2^32), so its low 8 bits are exact
//   instead of those of a saturated value.
// Never fails; any text gives a colour.
uint32_t ParseDesktopColor(const std::string& text);

} // namespace wv
