#pragma once
// The user locale's collation and the ANSI code page's case and lead bytes.
#include "platform.h"

namespace wv {

class Win32TextRules : public TextRules {
public:
    // CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE) - 2.
    int Compare(const std::string& a, const std::string& b) override;
    // CharLowerBuffA.
    std::string Lower(const std::string& text) override;
    // IsDBCSLeadByte.
    bool IsLeadByte(char c) override;
};

} // namespace wv
