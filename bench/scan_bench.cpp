// The scan side of a wallpaper change, run on its own so that bench/run.sh
// can weigh it against find | sort.
//
//   scan_bench make ROOT   a tree of 1,000 folders (10 × 100) holding 100,000
//                          empty pictures (.jpg, .JPG, .jpeg, .bmp) and a few
//                          other files
//   scan_bench scan ROOT [OUT]
//                          builds the catalogue of ROOT as a change does (sub-
//                          folders, every type, the other formats those that
//                          Wine's decoders read) and writes it to OUT (standard
//                          output without), one entry a line
//   scan_bench scan-without-other ROOT [OUT]
//                          the same with the other formats off
//   scan_bench scan-per-extension ROOT [OUT]
//                          the same with the other formats found instead by one
//                          search per extension in each folder
//   scan_bench make-folders ROOT
//                          four picture folders ROOT/Folder 1 to 4, each of 250
//                          folders (10 × 25) holding 25,000 empty pictures
//   scan_bench scan-folders ROOT [OUT]
//                          the catalogue of the four as one change builds it, the
//                          first as the image path and the others as the further
//                          folders, written as full paths
//   scan_bench scan-each ROOT [OUT]
//                          the four folders' catalogues made one after the other,
//                          all four held to the end as a change holds its one
//   scan_bench pick ROOT   the same catalogue, then the pick of a picture for a
//                          display taller than wide with the shape rule on, in
//                          random order: the tree's pictures are empty files,
//                          so no header suits and every one of the 64 draws
//                          reads its file (the most the rule costs a display)
//   scan_bench pick-cycled ROOT
//                          the same in cycled order, from the catalogue's first
//                          entry on: no header suits, so every header the rule
//                          looks at is read
#include "catalogue.h"
#include "fake_displays.h"
#include "fake_picture_codecs.h"
#include "memory_registry.h"
#include "posix_desktop.h"
#include "posix_file_search.h"
#include "posix_files.h"
#include "posix_text_rules.h"
#include "settings.h"
#include "wallpaper_engine.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A tree of 10 × perTop folders of 100 pictures each.
int Make(const fs::path& root, int perTop = 100) {
    const char* const extensions[] = {".jpg", ".JPG", ".jpeg", ".bmp"};
    for (int top = 0; top < 10; ++top) {
        for (int folder = 0; folder < perTop; ++folder) {
            const fs::path dir =
                root / ("Album " + std::to_string(top)) / ("Roll_" + std::to_string(folder));
            fs::create_directories(dir);
            for (int picture = 0; picture < 100; ++picture) {
                const int n = (top * perTop + folder) * 100 + picture;
                std::ofstream(dir / ("IMG_" + std::to_string(100000 + n * 7919 % 100000) +
                                     extensions[n % 4]));
            }
            std::ofstream(dir / "notes.txt");
        }
    }
    return 0;
}

// The extensions that Wine 8's decoders read beside BMP, JPEG and PNG.
const std::vector<std::string> kWineOtherExtensions = {".gif", ".dds",  ".jxr", ".hdp",  ".wdp",
                                                       ".tga", ".tpic", ".tif", ".tiff", ".ico",
                                                       ".dib", ".rle",  ".jfif"};

// After each folder's PNG search, one search per extension of the other formats, as a scan
// that found them so would make.
class PerExtensionSearch : public wv::PosixFileSearch {
public:
    void Search(const std::string& pattern, uint32_t attrSet,
                const std::function<void(const wv::FoundFile&)>& visit) override {
        wv::PosixFileSearch::Search(pattern, attrSet, visit);
        const std::string png = "\\*.png";
        if (pattern.size() < png.size() ||
            pattern.compare(pattern.size() - png.size(), png.size(), png) != 0)
            return;
        const std::string folder = pattern.substr(0, pattern.size() - png.size());
        for (const std::string& extension : kWineOtherExtensions)
            wv::PosixFileSearch::Search(folder + "\\*" + extension, attrSet, visit);
    }
};

enum class Other { OneSearch, Off, PerExtension };
enum class Pick { None, Random, Cycled };

constexpr int kFolders = 4;

int MakeFolders(const fs::path& root) {
    for (int folder = 1; folder <= kFolders; ++folder) {
        if (Make(root / ("Folder " + std::to_string(folder)), 25) != 0)
            return 1;
    }
    return 0;
}

bool Write(const std::string& out, const char* outPath) {
    std::FILE* file = outPath ? std::fopen(outPath, "wb") : stdout;
    if (!file)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return (outPath ? std::fclose(file) : std::fflush(file)) == 0 && written;
}

// The engine over the POSIX files and search, with the other formats those that Wine's decoders
// read; settings are set before its first change.
struct BenchEngine {
    explicit BenchEngine(wv::FileSearch& search)
        : engine(wv::EnginePlatform{registry, search, text, files, desktop, displays, codecs},
                 settings, random, 32) {
        codecs.extensions = kWineOtherExtensions;
    }
    wv::MemoryRegistry registry;
    wv::FakePictureCodecs codecs;
    wv::PosixTextRules text;
    wv::PosixFileSystem files;
    wv::PosixDesktop desktop;
    wv::FakeDisplays displays;
    wv::Settings settings;
    wv::CRandom random;
    wv::WallpaperEngine engine;
};

// The four folders of MakeFolders as one change scans them (together), or one after the other,
// each in a catalogue of its own, every one kept until the list is written.
int ScanFolders(const std::string& root, const char* outPath, bool together) {
    wv::PosixFileSearch search;
    BenchEngine rig(search);
    wv::WallpaperEngine& engine = rig.engine;
    wv::PosixTextRules& text = rig.text;
    std::vector<std::string> folders;
    for (int folder = 1; folder <= kFolders; ++folder)
        folders.push_back(root + "/Folder " + std::to_string(folder));
    rig.settings.BackgroundPath = folders.front();
    rig.settings.MoreFolders.assign(folders.begin() + 1, folders.end());
    std::string out;
    const auto list = [&](const wv::Catalogue& catalogue) {
        for (size_t i = 0; i < catalogue.Count(); ++i) {
            out += wv::PathOf(catalogue, i, rig.settings.BackgroundPath);
            out += '\n';
        }
    };
    if (together) {
        wv::Catalogue catalogue(text);
        engine.ScanFolders(catalogue);
        list(catalogue);
    } else {
        // Held to the end, as a change holds its catalogue while it picks, and listed once all
        // are scanned, as the catalogue of the four is: freeing each after its list would make
        // this side's peak that of one folder, and listing each before the next is scanned would
        // leave the list's growth to fall beside fewer pictures.
        std::vector<std::unique_ptr<wv::Catalogue>> catalogues;
        for (const std::string& folder : folders) {
            catalogues.push_back(std::make_unique<wv::Catalogue>(text));
            engine.ScanDirectory(folder, *catalogues.back());
        }
        for (const std::unique_ptr<wv::Catalogue>& catalogue : catalogues)
            list(*catalogue);
    }
    return Write(out, outPath) ? 0 : 1;
}

int Scan(const std::string& root, const char* outPath, Pick pick, Other other = Other::OneSearch) {
    PerExtensionSearch perExtension;
    wv::PosixFileSearch plain;
    BenchEngine rig(other == Other::PerExtension ? static_cast<wv::FileSearch&>(perExtension)
                                                 : plain);
    wv::WallpaperEngine& engine = rig.engine;
    wv::PosixTextRules& text = rig.text;
    wv::Settings& settings = rig.settings;
    settings.BackgroundPath = root;
    settings.MatchOrientation = true;
    settings.ImageTypeOther = other == Other::OneSearch;
    settings.OrderRandom = pick != Pick::Cycled;
    wv::Catalogue catalogue(text);
    engine.ScanDirectory(settings.BackgroundPath, catalogue);
    if (pick == Pick::Cycled)
        engine.Picker().LastIndex = 0;
    if (pick != Pick::None)
        return engine.Picker().PickImageFor(catalogue, {1080, 1920}).empty() ? 1 : 0;
    std::string out;
    for (size_t i = 0; i < catalogue.Count(); ++i) {
        out += catalogue[i];
        out += '\n';
    }
    return Write(out, outPath) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "make") == 0)
        return Make(argv[2]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "scan") == 0)
        return Scan(argv[2], argc == 4 ? argv[3] : nullptr, Pick::None);
    if (argc == 3 && std::strcmp(argv[1], "make-folders") == 0)
        return MakeFolders(argv[2]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "scan-folders") == 0)
        return ScanFolders(argv[2], argc == 4 ? argv[3] : nullptr, true);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "scan-each") == 0)
        return ScanFolders(argv[2], argc == 4 ? argv[3] : nullptr, false);
    if (argc == 3 && std::strcmp(argv[1], "pick") == 0)
        return Scan(argv[2], nullptr, Pick::Random);
    if (argc == 3 && std::strcmp(argv[1], "pick-cycled") == 0)
        return Scan(argv[2], nullptr, Pick::Cycled);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "scan-without-other") == 0)
        return Scan(argv[2], argc == 4 ? argv[3] : nullptr, Pick::None, Other::Off);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "scan-per-extension") == 0)
        return Scan(argv[2], argc == 4 ? argv[3] : nullptr, Pick::None, Other::PerExtension);
    std::fprintf(stderr, "usage: scan_bench make ROOT | scan ROOT [OUT] | pick ROOT | "
                         "pick-cycled ROOT | scan-without-other ROOT [OUT] | "
                         "scan-per-extension ROOT [OUT] | make-folders ROOT | scan-folders ROOT "
                         "[OUT] | scan-each ROOT [OUT]\n");
    return 2;
}
