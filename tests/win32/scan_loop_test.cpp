// A real folder loop in the scan: cut at once where the file system gives folder identities,
// and ended by the search's limit on the length of a path where it gives none (an SMB share
// that reports index 0 for every folder). tests/e2e/scan_loop.sh makes the loop (a Unix
// symbolic link, which Wine follows as a folder) and names its folder in WALLVANE_LOOP_FOLDER.
#include "catalogue.h"
#include "fake_displays.h"
#include "settings.h"
#include "wallpaper_engine.h"
#include "win32_desktop.h"
#include "win32_file_search.h"
#include "win32_files.h"
#include "win32_registry.h"
#include "win32_text_rules.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace wv {
namespace {

// The system's search, counting searches and the longest pattern; with zeroIndices it
// reports index 0 for every folder.
class CountingSearch : public FileSearch {
public:
    bool zeroIndices = false;
    int searches = 0;
    size_t longestPattern = 0;

    void Search(const std::string& pattern, uint32_t attrSet,
                const std::function<void(const FoundFile&)>& visit) override {
        ++searches;
        longestPattern = std::max(longestPattern, pattern.size());
        inner_.Search(pattern, attrSet, visit);
    }
    FolderId FolderIdentity(const std::string& path) override {
        FolderId identity = inner_.FolderIdentity(path);
        if (zeroIndices) {
            identity.index = 0;
        }
        return identity;
    }

private:
    Win32FileSearch inner_;
};

// The folder holds a.jpg and Sub\s.jpg, and in Sub a link back to the folder named kLink.
constexpr const char* kLink = "Link back to the pictures";

std::vector<std::string> Scan(const std::string& root, CountingSearch& search) {
    Win32Registry registry;
    Win32TextRules text;
    Win32FileSystem files;
    Win32Desktop desktop;
    FakeDisplays displays;
    NoPictureCodecs codecs;
    Settings settings;
    settings.BackgroundPath = root;
    settings.RecurseDirs = true;
    CRandom random;
    WallpaperEngine engine(EnginePlatform{registry, search, text, files, desktop, displays, codecs},
                           settings, random, 32);
    Catalogue catalogue(text);
    engine.ScanDirectory(root, catalogue);
    std::vector<std::string> entries;
    for (size_t i = 0; i < catalogue.Count(); ++i) {
        entries.push_back(catalogue[i]);
    }
    return entries;
}

TEST(ScanLoop, ALoopIsCutAtOnceWithIdentitiesAndEndsAtThePathLimitWithout) {
    const char* root = std::getenv("WALLVANE_LOOP_FOLDER");
    if (root == nullptr) {
        GTEST_SKIP() << "no loop folder given (tests/e2e/scan_loop.sh gives one)";
    }

    CountingSearch withIdentities;
    EXPECT_EQ(Scan(root, withIdentities), (std::vector<std::string>{"a.jpg", "Sub\\s.jpg"}));

    CountingSearch withoutIdentities;
    withoutIdentities.zeroIndices = true;
    // Measured, not checked: printed for the record.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> entries = Scan(root, withoutIdentities);
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Round the loop again and again, each time one level deeper, until the path is too
    // long for the search.
    const std::string level = std::string("Sub\\") + kLink + "\\";
    std::string prefix;
    size_t rounds = 0;
    while (std::find(entries.begin(), entries.end(), prefix + "a.jpg") != entries.end()) {
        EXPECT_NE(std::find(entries.begin(), entries.end(), prefix + "Sub\\s.jpg"), entries.end())
            << prefix;
        prefix += level;
        ++rounds;
    }
    EXPECT_EQ(entries.size(), 2 * rounds) << "every entry lies on the loop";
    EXPECT_GT(rounds, 2u);
    // The search ends the loop: on Windows at the path limit of its calls (MAX_PATH); under
    // Wine, whose wide calls do not enforce that limit, at the host's limit of 40 symbolic
    // links in one path, whichever comes first.
    const bool atPathLimit =
        std::string(root).size() + prefix.size() < size_t{MAX_PATH} + level.size() &&
        withoutIdentities.longestPattern < size_t{MAX_PATH} + level.size();
    EXPECT_TRUE(atPathLimit || rounds <= 41)
        << rounds << " rounds, longest pattern " << withoutIdentities.longestPattern;
    std::printf("loop without identities: %zu rounds, %d searches, longest pattern %zu "
                "characters, %.1f ms\n",
                rounds, withoutIdentities.searches, withoutIdentities.longestPattern, milliseconds);
}

} // namespace
} // namespace wv
