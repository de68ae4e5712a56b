#include "win32_text_rules.h"

#include "ansi_text.h"

#include <windows.h>

namespace wv {

int Win32TextRules::Compare(const std::string& a, const std::string& b) {
    // In UTF-16: the "A" form would read the bytes in the locale's own code page, which is
    // not the program's when the manifest has made that UTF-8.
    const std::wstring wideA = WideFromAnsi(a), wideB = WideFromAnsi(b);
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wideA.data(),
                          static_cast<int>(wideA.size()), wideB.data(),
                          static_cast<int>(wideB.size())) -
           2;
}

std::string Win32TextRules::Lower(const std::string& text) {
    // In UTF-16, where lower-casing keeps the length; in UTF-8 it may not.
    std::wstring wide = WideFromAnsi(text);
    if (!wide.empty())
        CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return AnsiFromWide(wide).value_or(text);
}

bool Win32TextRules::IsLeadByte(char c) {
    // UTF-8 has no double-byte characters, and none of its multi-byte sequences holds an
    // ASCII byte, so a plain byte scan reads it right.
    const UINT codePage = GetACP();
    return codePage != CP_UTF8 && IsDBCSLeadByteEx(codePage, static_cast<BYTE>(c)) != FALSE;
}

} // namespace wv
