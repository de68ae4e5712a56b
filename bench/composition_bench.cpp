// The multi-display change on its own, so that bench/run.sh can time it and
// weigh it against djpeg decoding the same pictures.
//
//   composition_bench compose SIZE WIDTHxHEIGHT OUT.bmp FOLDER NAME...
//       one made-up display of WIDTH × HEIGHT per picture, side by side, at 32
//       bits; the pictures FOLDER/NAME are picked in cycled (sorted) order,
//       sized by SIZE (centre, fill, fit or span; fit-blurred: fit, the bars filled with the
//       picture blurred), composed and written to OUT.bmp
//       through the POSIX file system; the registry and the desktop are in
//       memory.
#include "catalogue.h"
#include "error.h"
#include "fake_desktop.h"
#include "fake_displays.h"
#include "fake_text_rules.h"
#include "memory_file_search.h"
#include "memory_registry.h"
#include "posix_files.h"
#include "settings.h"
#include "wallpaper_engine.h"

#include <cstdio>
#include <cstring>

namespace {

int Compose(wv::PictureSizing sizing, bool blurredBars, uint32_t displayWidth,
            uint32_t displayHeight, const char* out, const char* folder, char** names, int count) {
    wv::MemoryRegistry registry;
    wv::MemoryFileSearch search;
    wv::FakeTextRules text;
    wv::PosixFileSystem files;
    wv::FakeDesktop desktop;
    wv::FakeDisplays displays;
    wv::NoPictureCodecs codecs;
    for (int i = 0; i < count; ++i) {
        displays.AddDisplay(static_cast<int32_t>(i * displayWidth), 0, displayWidth, displayHeight);
    }
    displays.FitVirtualScreen();
    displays.bitsPerPixel = 32;

    wv::Settings settings;
    settings.BackgroundPath = folder;
    settings.TempBitmapPath = out;
    settings.OrderRandom = false;
    settings.MultiMon = true;
    settings.PictureSize = sizing;
    settings.BlurredBars = blurredBars;
    wv::Catalogue catalogue(text);
    wv::CRandom random;
    wv::WallpaperEngine engine({registry, search, text, files, desktop, displays, codecs}, settings,
                               random, 32);
    for (int i = 0; i < count; ++i) {
        catalogue.Add(names[i]);
    }
    engine.Picker().LastIndex = count - 1;
    try {
        engine.BuildMultiMonitorWallpaper(catalogue);
    } catch (const wv::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return desktop.wallpapers.size() == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const struct {
        const char* name;
        wv::PictureSizing sizing;
        bool blurredBars;
    } sizes[] = {
        {"centre", wv::PictureSizing::Centre, false},  {"fill", wv::PictureSizing::Fill, false},
        {"fit", wv::PictureSizing::Fit, false},        {"span", wv::PictureSizing::Span, false},
        {"fit-blurred", wv::PictureSizing::Fit, true},
    };
    unsigned width = 0, height = 0;
    for (const auto& size : sizes) {
        if (argc >= 7 && std::strcmp(argv[1], "compose") == 0 &&
            std::strcmp(argv[2], size.name) == 0 &&
            std::sscanf(argv[3], "%ux%u", &width, &height) == 2) {
            return Compose(size.sizing, size.blurredBars, width, height, argv[4], argv[5], argv + 6,
                           argc - 6);
        }
    }
    std::fprintf(stderr,
                 "usage: %s compose centre|fill|fit|span|fit-blurred WIDTHxHEIGHT OUT.bmp FOLDER "
                 "NAME...\n",
                 argv[0]);
    return 2;
}
