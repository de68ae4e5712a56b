#pragma once
// Cutting 8-bit text in the program's code page to a number of bytes without splitting a
// character.
// - UTF-8 (Windows 10 version 1903 on, under the manifest): a cut lands before or after a whole
//   sequence, never inside. Bytes that form no valid sequence count as characters of one byte
//   each.
// - A single-byte ANSI code page such as 1252: its bytes mostly form no UTF-8 sequence, so such
//   text is cut at the limit (or a byte or two short of it).
// - A double-byte ANSI code page (932, 936, 949, 950: Japanese, Chinese and Korean systems
//   before 1903): a lead byte (TextRules::IsLeadByte) and the byte after it are one character.
//   A trail byte may have any value, so the characters are found from the start of the text.
//   Text with no lead byte in it is cut as above.
#include "platform.h"

#include <cstddef>
#include <string>

namespace wv {

// The longest front part of text that has at most maxBytes bytes and ends on a character
// boundary: text itself when it fits. rules tells the lead bytes of the code page.
std::string HeadWithin(const std::string& text, std::size_t maxBytes, TextRules& rules);

// The longest end part of text that has at most maxBytes bytes and starts on a character
// boundary: text itself when it fits.
std::string TailWithin(const std::string& text, std::size_t maxBytes, TextRules& rules);

} // namespace wv
