#include "win32_text_rules.h"

#include <windows.h>

namespace wv {

int Win32TextRules::Compare(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                          static_cast<int>(a.size()), b.data(), static_cast<int>(b.size())) -
           2;
}

std::string Win32TextRules::Lower(const std::string& text) {
    std::string result = text;
    if (!result.empty())
        CharLowerBuffA(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

bool Win32TextRules::IsLeadByte(char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != FALSE; }

} // namespace wv
