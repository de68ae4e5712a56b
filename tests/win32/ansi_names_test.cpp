// Names outside the ANSI code page, as Windows before 1903 shows them to the program: this
// test program has no UTF-8 manifest, so its code page is the ANSI one (1252 under Wine's
// English locale), as Wallvane's is on those systems.
#include "ansi_text.h"
#include "scratch_folder.h"
#include "win32_file_search.h"
#include "win32_files.h"
#include "win32_text_rules.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace wv {
namespace {

class AnsiNames : public ::testing::Test {
protected:
    void SetUp() override {
        if (GetACP() != 1252)
            GTEST_SKIP() << "the cases are written for code page 1252, this is " << GetACP();
        folder_ = WideFromAnsi(scratch_.Path());
    }
    void TearDown() override {
        // ScratchFolder's clean-up speaks ANSI and cannot reach these names.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            if (!DeleteFileW(it->c_str()))
                RemoveDirectoryW(it->c_str());
        }
    }
    // Makes a file (or, ending in "\", a folder) in the scratch folder; returns its full path.
    std::wstring Make(const std::wstring& name) {
        std::wstring path = folder_ + L"\\" + name;
        if (!path.empty() && path.back() == L'\\') {
            path.pop_back();
            EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        } else {
            HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            EXPECT_NE(file, INVALID_HANDLE_VALUE);
            DWORD written = 0;
            WriteFile(file, "data", 4, &written, nullptr);
            CloseHandle(file);
        }
        made_.push_back(path);
        return path;
    }
    std::wstring ShortName(const std::wstring& path) {
        wchar_t buffer[MAX_PATH] = {};
        const DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
        const std::wstring shortPath(buffer, length);
        return shortPath.substr(shortPath.find_last_of(L'\\') + 1);
    }

    ScratchFolder scratch_;
    std::wstring folder_;
    std::vector<std::wstring> made_;
};

TEST_F(AnsiNames, TheCatalogueNameIsTheLongNameElseTheShortNameElseNone) {
    struct Case {
        const wchar_t* longName;
        const wchar_t* shortName;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {L"beach.jpg", L"", "beach.jpg"},
        {L"Stra\u00dfe \u00e9t\u00e9.jpg", L"STRAE~1.JPG",
         "Stra\xdf"
         "e \xe9t\xe9.jpg"},
        {L"\u6771\u4eac \u00df \u2713.jpg", L"8D2B~1.JPG", "8D2B~1.JPG"},
        {L"\U0001F305.bmp", L"", std::nullopt},
        {L"Fotos \u2013 \u0141\u00f3d\u017a", L"FOTOS~1", "FOTOS~1"},
        // Best fit would make "L" of "Ł": another name, another file.
        {L"\u0141.jpg", L"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CatalogueName(c.longName, c.shortName), c.expected);
}

// The file search hands out names that open the file: the long name where the code page holds
// it, the short name where the volume has one, and leaves the rest out.
TEST_F(AnsiNames, FileSearchGivesNamesThatOpen) {
    const std::wstring holdable = Make(L"Stra\u00dfe.jpg");
    const std::wstring tokyo = Make(L"\u6771\u4eac \u00df \u2713.jpg");
    const std::wstring sunrise = Make(L"\U0001F305.jpg");

    std::vector<std::string> found;
    Win32FileSearch().Search(scratch_.Path() + "\\*.jp*g", 0x3F,
                             [&](const FoundFile& file) { found.push_back(file.name); });
    std::vector<std::string> expected = {"Stra\xdf"
                                         "e.jpg"};
    for (const std::wstring& path : {tokyo, sunrise}) {
        // Left out when the volume gives it no short name.
        const std::optional<std::string> shortName = AnsiFromWide(ShortName(path));
        if (shortName && ShortName(path) != path.substr(folder_.size() + 1))
            expected.push_back(*shortName);
    }
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    Win32FileSystem files;
    for (const std::string& name : found)
        EXPECT_EQ(files.OpenRead(scratch_.Path() + "\\" + name)->Size(), 4u) << name;
}

// A folder named outside the code page (the local application data folder of a user named so)
// is reached by its short form; a file yet to be made in it keeps its own name.
TEST_F(AnsiNames, PathsByTheirShortForm) {
    Make(L"\u0141ukasz \u017b\u00f3\u0142\u0107\\");
    const std::wstring local = Make(L"\u0141ukasz \u017b\u00f3\u0142\u0107\\Local\\");
    const std::optional<std::string> ansi = AnsiPath(local);
    ASSERT_TRUE(ansi.has_value());
    const DWORD attributes = GetFileAttributesA(ansi->c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << *ansi;
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_EQ(AnsiPath(local + L"\\wallpaper.bmp"), *ansi + "\\wallpaper.bmp");
    EXPECT_EQ(AnsiPath(L"C:\\Stra\u00dfe"), "C:\\Stra\xdf"
                                            "e");
    // Neither the file nor its folder exists: no short form to be had.
    EXPECT_EQ(AnsiPath(folder_ + L"\\\u6771\u4eac\\x.bmp"), std::nullopt);
}

TEST_F(AnsiNames, LowerCasingAndOrderOfCodePageText) {
    Win32TextRules text;
    EXPECT_EQ(text.Lower("\xC4"
                         "BC.JPG"),
              "\xE4"
              "bc.jpg");
    EXPECT_EQ(text.Compare("\xE4"
                           "bc.jpg",
                           "\xC4"
                           "BC.JPG"),
              0);
    // The user locale's order: "ä" with the a's, not after "z" as its byte value would have it.
    EXPECT_LT(text.Compare("\xE4"
                           "b.jpg",
                           "z.jpg"),
              0);
    EXPECT_GT(text.Compare("\xE4"
                           "b.jpg",
                           "a.jpg"),
              0);
    for (int c = 0; c < 256; ++c)
        EXPECT_FALSE(text.IsLeadByte(static_cast<char>(c))) << c;
}

} // namespace
} // namespace wv
