#pragma once
// Cutting 8-bit text to a number of bytes without splitting a character. The text is UTF-8
// (the program's code page); a cut lands before or after a whole sequence, never inside.
// Bytes that form no valid sequence (text in a single-byte ANSI code page such as 1252) count
// as characters of one byte each, so such text is cut exactly at the limit.
#include <cstddef>
#include <string>

namespace wv {

// The longest front part of text that has at most maxBytes bytes and ends on a character
// boundary: text itself when it fits.
std::string HeadWithin(const std::string& text, std::size_t maxBytes);

// The longest end part of text that has at most maxBytes bytes and starts on a character
// boundary: text itself when it fits.
std::string TailWithin(const std::string& text, std::size_t maxBytes);

} // namespace wv
