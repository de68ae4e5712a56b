#pragma once
// The user locale's collation and the case and lead bytes of the program's code page (UTF-8
// under the manifest, else the ANSI code page).
#include "platform.h"

namespace wv {

class Win32TextRules : public TextRules {
public:
    // CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE) - 2 of the texts in UTF-16.
    int Compare(const std::string& a, const std::string& b) override;
    // CharLowerBuffW of the text in UTF-16.
    std::string Lower(const std::string& text) override;
    // IsDBCSLeadByteEx of the ANSI code page; never under UTF-8.
    bool IsLeadByte(char c) override;
};

} // namespace wv
