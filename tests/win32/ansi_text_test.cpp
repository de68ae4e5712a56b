// The conversion from UTF-16 to the program's code page, checked against the rules Microsoft
// documents for WideCharToMultiByte: a stand-in refuses what the documentation says the call
// refuses (Wine is more lenient) and otherwise hands the call to the real one.
#include "ansi_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace wv {
namespace {

struct Call {
    UINT codePage;
    DWORD flags;
    bool lossyReport;
};
std::vector<Call> calls;

// WideCharToMultiByte as documented: WC_ERR_INVALID_CHARS "can only be used" with CP_UTF8 and
// 54936 (CP_ACP is not resolved first); with CP_UTF8 (and CP_UTF7) every other flag must be
// absent and lpUsedDefaultChar null.
int WINAPI DocumentedWideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH text, int length,
                                         LPSTR out, int size, LPCCH defaultChar,
                                         LPBOOL usedDefault) {
    calls.push_back({codePage, flags, usedDefault != nullptr});
    if ((flags & WC_ERR_INVALID_CHARS) != 0 && codePage != CP_UTF8 && codePage != 54936) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (codePage == CP_UTF8 && ((flags & ~WC_ERR_INVALID_CHARS) != 0 || defaultChar != nullptr ||
                                usedDefault != nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WideCharToMultiByte(codePage, flags, text, length, out, size, defaultChar, usedDefault);
}

TEST(AnsiText, UnderUtf8TheCodePageIsNamedForTheStrictFlag) {
    calls.clear();
    EXPECT_EQ(
        AnsiFromWide(L"\u6771\u4eac \u00df \u2713.jpg", CP_UTF8, &DocumentedWideCharToMultiByte),
        "\xE6\x9D\xB1\xE4\xBA\xAC \xC3\x9F \xE2\x9C\x93.jpg");
    ASSERT_FALSE(calls.empty());
    for (const Call& call : calls) {
        EXPECT_EQ(call.codePage, static_cast<UINT>(CP_UTF8));
        EXPECT_EQ(call.flags, static_cast<DWORD>(WC_ERR_INVALID_CHARS));
        EXPECT_FALSE(call.lossyReport);
    }
    // A lone surrogate is no text: refused, not written as U+FFFD.
    EXPECT_EQ(AnsiFromWide(std::wstring(L"a\xD800z"), CP_UTF8, &DocumentedWideCharToMultiByte),
              std::nullopt);
}

// Any other code page of the process is an ANSI one: left to CP_ACP as before, with the
// best-fit flag and the lossy report, never with WC_ERR_INVALID_CHARS. (The process's own code
// page is 1252 here: the test program has no UTF-8 manifest.)
TEST(AnsiText, AnAnsiCodePageKeepsTheBestFitCheck) {
    if (GetACP() != 1252)
        GTEST_SKIP() << "the cases are written for code page 1252, this is " << GetACP();
    calls.clear();
    EXPECT_EQ(AnsiFromWide(L"Stra\u00dfe.jpg", 1252, &DocumentedWideCharToMultiByte), "Stra\xDF"
                                                                                      "e.jpg");
    // Best fit would make "L" of "Ł": another name, so none.
    EXPECT_EQ(AnsiFromWide(L"\u0141.jpg", 1252, &DocumentedWideCharToMultiByte), std::nullopt);
    ASSERT_FALSE(calls.empty());
    for (const Call& call : calls) {
        EXPECT_EQ(call.codePage, static_cast<UINT>(CP_ACP));
        EXPECT_EQ(call.flags, static_cast<DWORD>(WC_NO_BEST_FIT_CHARS));
        EXPECT_TRUE(call.lossyReport);
    }
    // The form the program uses asks the process's code page.
    EXPECT_EQ(AnsiFromWide(L"Stra\u00dfe.jpg"), "Stra\xDF"
                                                "e.jpg");
    EXPECT_EQ(AnsiFromWide(L""), "");
}

} // namespace
} // namespace wv
