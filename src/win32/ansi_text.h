#pragma once
// Text between UTF-16 and the program's 8-bit code page (CP_ACP). The application manifest
// makes that UTF-8 on Windows 10 version 1903 and later, where it holds every name; earlier
// systems ignore the manifest and keep the ANSI code page, which holds only some.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace wv {

// text in the code page; nullopt when the code page cannot hold all of it.
std::optional<std::string> AnsiFromWide(std::wstring_view text);

// The conversion of AnsiFromWide for a process whose code page is activeCodePage (GetACP()),
// through convert (WideCharToMultiByte; tests give a stand-in that checks the arguments).
// Under UTF-8 it names CP_UTF8 itself: Microsoft documents WC_ERR_INVALID_CHARS for CP_UTF8
// and 54936 only, not for CP_ACP even where that is 65001.
using WideToMultiByteFunction = int(WINAPI*)(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL);
std::optional<std::string> AnsiFromWide(std::wstring_view text, UINT activeCodePage,
                                        WideToMultiByteFunction convert);

// text in UTF-8, whatever the code page; nullopt for a lone surrogate.
std::optional<std::string> Utf8FromWide(std::wstring_view text);

// text, in UTF-8, as UTF-16 (an invalid sequence becomes U+FFFD).
std::wstring WideFromUtf8(std::string_view text);

// text, in the code page, as UTF-16.
std::wstring WideFromAnsi(std::string_view text);

// A form of path the code page can hold: the path itself, else its short (8.3) form, else (a
// file yet to be made) its folder's short form with the file's own name; nullopt when none
// can be held (a volume without short names).
std::optional<std::string> AnsiPath(const std::wstring& path);

} // namespace wv
