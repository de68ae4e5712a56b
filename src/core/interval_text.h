#pragma once
// How the options dialog reads the number the user typed into its interval
// edit.
#include <cstdint>
#include <string>

namespace wv {

// The text's leading decimal number: leading white space (as isspace in the C
// locale) is skipped, one "+" or "-" is allowed, then decimal digits are taken
// up to the first other character. A text without such digits reads as 0, so
// "15abc" is 15, " 7" is 7, "abc" and "" are 0. A number beyond the range of
// int32_t saturates to INT32_MAX or INT32_MIN.
int32_t ReadLeadingNumber(const std::string& text);

} // namespace wv
