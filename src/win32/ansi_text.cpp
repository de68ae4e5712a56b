#include "ansi_text.h"

#include <windows.h>

namespace wv {

std::optional<std::string> AnsiFromWide(std::wstring_view text) {
    return AnsiFromWide(text, GetACP(), &WideCharToMultiByte);
}

std::optional<std::string> AnsiFromWide(std::wstring_view text, UINT activeCodePage,
                                        WideToMultiByteFunction convert) {
    if (text.empty())
        return std::string();
    // UTF-8 holds every character: it refuses the best-fit flag and the lossy report (the
    // call fails outright with them) and fails only on a lone surrogate, which
    // WC_ERR_INVALID_CHARS reports instead of writing U+FFFD. That flag is documented for
    // CP_UTF8 (and 54936) only, so the code page is named, not left to CP_ACP. Any other code
    // page of the process is an ANSI one (874, 932, 936, 949, 950, 1250 to 1258), which takes
    // the best-fit flag and the lossy report and not WC_ERR_INVALID_CHARS.
    const bool utf8 = activeCodePage == CP_UTF8;
    const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL lossy = FALSE;
    BOOL* const lossyReport = utf8 ? nullptr : &lossy;
    const int length = static_cast<int>(text.size());
    const int size =
        convert(codePage, flags, text.data(), length, nullptr, 0, nullptr, lossyReport);
    if (size <= 0 || lossy)
        return std::nullopt;
    std::string result(static_cast<size_t>(size), '\0');
    if (convert(codePage, flags, text.data(), length, result.data(), size, nullptr, lossyReport) !=
            size ||
        lossy)
        return std::nullopt;
    return result;
}

std::optional<std::string> Utf8FromWide(std::wstring_view text) {
    return AnsiFromWide(text, CP_UTF8, &WideCharToMultiByte);
}

namespace {

// text, in codePage, as UTF-16; empty when it cannot be converted.
std::wstring WideFrom(std::string_view text, UINT codePage) {
    if (text.empty())
        return std::wstring();
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (size <= 0)
        return std::wstring();
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, result.data(), size);
    return result;
}

} // namespace

std::wstring WideFromUtf8(std::string_view text) { return WideFrom(text, CP_UTF8); }

std::wstring WideFromAnsi(std::string_view text) { return WideFrom(text, CP_ACP); }

std::optional<std::string> AnsiPath(const std::wstring& path) {
    if (std::optional<std::string> ansi = AnsiFromWide(path))
        return ansi;
    const DWORD needed = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (needed > 0) {
        std::wstring shortPath(needed, L'\0');
        const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), needed);
        if (length > 0 && length < needed) {
            shortPath.resize(length);
            if (std::optional<std::string> ansi = AnsiFromWide(shortPath))
                return ansi;
        }
    }
    const size_t separator = path.find_last_of(L'\\');
    if (separator == std::wstring::npos || separator == 0)
        return std::nullopt;
    const std::optional<std::string> folder = AnsiPath(path.substr(0, separator));
    const std::optional<std::string> name = AnsiFromWide(std::wstring_view(path).substr(separator));
    if (!folder || !name)
        return std::nullopt;
    return *folder + *name;
}

} // namespace wv
