// The scan side of a wallpaper change, run on its own so that bench/run.sh
// can weigh it against find | sort.
//
//   scan_bench make ROOT   a tree of 1,000 folders (10 × 100) holding 100,000
//                          empty pictures (.jpg, .JPG, .jpeg, .bmp) and a few
//                          other files
//   scan_bench scan ROOT [OUT]
//                          builds the catalogue of ROOT as a change does (sub-
//                          folders, both types) and writes it to OUT (standard
//                          output without), one entry a line
#include "catalogue.h"
#include "fake_displays.h"
#include "memory_files.h"
#include "memory_registry.h"
#include "posix_desktop.h"
#include "posix_file_search.h"
#include "posix_text_rules.h"
#include "settings.h"
#include "wallpaper_engine.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

int Make(const fs::path& root) {
    const char* const extensions[] = {".jpg", ".JPG", ".jpeg", ".bmp"};
    for (int top = 0; top < 10; ++top) {
        for (int folder = 0; folder < 100; ++folder) {
            const fs::path dir =
                root / ("Album " + std::to_string(top)) / ("Roll_" + std::to_string(folder));
            fs::create_directories(dir);
            for (int picture = 0; picture < 100; ++picture) {
                const int n = (top * 100 + folder) * 100 + picture;
                std::ofstream(dir / ("IMG_" + std::to_string(100000 + n * 7919 % 100000) +
                                     extensions[n % 4]));
            }
            std::ofstream(dir / "notes.txt");
        }
    }
    return 0;
}

int Scan(const std::string& root, const char* outPath) {
    wv::MemoryRegistry registry;
    wv::PosixFileSearch search;
    wv::PosixTextRules text;
    wv::MemoryFileSystem files;
    wv::PosixDesktop desktop;
    wv::FakeDisplays displays;
    wv::Settings settings;
    settings.BackgroundPath = root;
    wv::CRandom random;
    wv::WallpaperEngine engine(wv::EnginePlatform{registry, search, text, files, desktop, displays},
                               settings, random, 32);
    wv::Catalogue catalogue(text);
    engine.ScanDirectory(settings.BackgroundPath, catalogue);
    std::string out;
    for (size_t i = 0; i < catalogue.Count(); ++i) {
        out += catalogue[i];
        out += '\n';
    }
    std::FILE* file = outPath ? std::fopen(outPath, "wb") : stdout;
    if (!file)
        return 1;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return (outPath ? std::fclose(file) : std::fflush(file)) == 0 && written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "make") == 0)
        return Make(argv[2]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "scan") == 0)
        return Scan(argv[2], argc == 4 ? argv[3] : nullptr);
    std::fprintf(stderr, "usage: scan_bench make ROOT | scan ROOT [OUT]\n");
    return 2;
}
