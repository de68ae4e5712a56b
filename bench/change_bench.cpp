// The picture side of a wallpaper change, run on its own so that it can be
// timed and weighed against djpeg and pngtopnm by bench/run.sh.
//
//   change_bench make OUT.jpg WIDTH HEIGHT   a colour test photo, quality 90
//   change_bench make-png OUT.png W H        the same photo as a truecolour PNG
//   change_bench make-turned OUT.jpg W H N   the JPEG photo stored as W x H,
//                                            tagged with Exif orientation N
//   change_bench decode IN.jpg OUT.bmp       read, decode (upright by its
//                                            tag), write the bitmap
//   change_bench decode-png IN.png OUT.bmp   the same for a PNG
//   change_bench plain-png IN.png            libspng's own decoding of the
//                                            whole picture into memory
//   change_bench measure -- COMMAND...       run COMMAND once; print
//                                            "<wall ms> <peak KiB> <CPU ms>"
#include "bmp_file.h"
#include "error.h"
#include "exif_fixtures.h"
#include "file_util.h"
#include "image.h"
#include "jpeg_fixtures.h"
#include "picture_format.h"
#include "png_fixtures.h"
#include "posix_files.h"
#include "threaded_sink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spng.h>

namespace {

// A photo-like picture: smooth colour ramps under a fine grain strong enough
// that, as in a camera picture, the file is not much smaller than a real
// photo of that size.
std::vector<uint8_t> PhotoPixels(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(size_t{width} * height * 3);
    uint32_t state = 12345;
    size_t i = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const int ramps[3] = {static_cast<int>(x * 200 / width),
                                  static_cast<int>(y * 200 / height),
                                  static_cast<int>((x + y) * 100 / (width + height)) + 60};
            for (int ramp : ramps) {
                state = state * 1664525u + 1013904223u;
                const int grain = static_cast<int>(state >> 27) - 16;
                pixels[i++] = static_cast<uint8_t>(std::clamp(ramp + 20 + grain, 0, 255));
            }
        }
    }
    return pixels;
}

int Save(const char* path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}

int Make(const char* path, uint32_t width, uint32_t height) {
    return Save(path, wv::MakeJpeg(width, height, wv::JpegColor::Color, PhotoPixels(width, height),
                                   {.quality = 90}));
}

int MakeTurned(const char* path, uint32_t width, uint32_t height, uint16_t orientation) {
    const std::vector<uint8_t> jpeg = wv::MakeJpeg(width, height, wv::JpegColor::Color,
                                                   PhotoPixels(width, height), {.quality = 90});
    return Save(path,
                wv::WithSegment(jpeg, wv::ExifSegment(wv::ExifTiff({.value = orientation})), true));
}

int MakePng(const char* path, uint32_t width, uint32_t height) {
    wv::PngSpec spec;
    spec.width = width;
    spec.height = height;
    return Save(path, wv::MakePng(spec, PhotoPixels(width, height)));
}

// What SetWallpaper does with a JPEG or PNG pick, on a true-colour screen.
int Decode(const char* in, const char* out, bool png) {
    try {
        wv::PosixFileSystem files;
        auto file = files.OpenRead(in);
        auto bitmap = files.CreateReplacing(out);
        wv::BmpFileSink bmp(*bitmap);
        {
            // As SetWallpaper: the bitmap written in a second thread.
            wv::ThreadedSink sink(bmp);
            wv::DecodeOptions options;
            options.scratchFile = [&files, out] { return files.CreateReplacing(out); };
            wv::PictureFormatTable().ByExtension(png ? ".png" : ".jpg")->draw(*file, options, sink);
        }
        bitmap->Commit();
        return 0;
    } catch (const wv::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

// The library's plain decoding: the file read whole, the picture decoded
// whole into one buffer of red, green, blue, nothing written.
int PlainPng(const char* in) {
    std::ifstream file(in, std::ios::binary);
    const std::vector<uint8_t> png{std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>()};
    spng_ctx* ctx = spng_ctx_new(0);
    size_t size = 0;
    int result = spng_set_png_buffer(ctx, png.data(), png.size());
    if (!result)
        result = spng_decoded_image_size(ctx, SPNG_FMT_RGB8, &size);
    std::vector<uint8_t> pixels(size);
    if (!result)
        result = spng_decode_image(ctx, pixels.data(), size, SPNG_FMT_RGB8, 0);
    spng_ctx_free(ctx);
    if (result)
        std::fprintf(stderr, "%s\n", spng_strerror(result));
    return result ? 1 : 0;
}

// Runs the command as a child process: its wall time, its own peak resident
// memory (wait4's ru_maxrss, in KiB on Linux) and the processor time it took
// (user + system), which a busy machine disturbs less than the wall time.
int Measure(char** command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return 1;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    std::printf("%.1f %ld %.1f\n", std::chrono::duration<double, std::milli>(elapsed).count(),
                usage.ru_maxrss, ms(usage.ru_utime) + ms(usage.ru_stime));
    // djpeg exits with 2 after warnings only.
    return WIFEXITED(status) && WEXITSTATUS(status) != 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "make") == 0)
        return Make(argv[2], static_cast<uint32_t>(std::atoi(argv[3])),
                    static_cast<uint32_t>(std::atoi(argv[4])));
    if (argc == 6 && std::strcmp(argv[1], "make-turned") == 0)
        return MakeTurned(argv[2], static_cast<uint32_t>(std::atoi(argv[3])),
                          static_cast<uint32_t>(std::atoi(argv[4])),
                          static_cast<uint16_t>(std::atoi(argv[5])));
    if (argc == 5 && std::strcmp(argv[1], "make-png") == 0)
        return MakePng(argv[2], static_cast<uint32_t>(std::atoi(argv[3])),
                       static_cast<uint32_t>(std::atoi(argv[4])));
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0)
        return Decode(argv[2], argv[3], false);
    if (argc == 4 && std::strcmp(argv[1], "decode-png") == 0)
        return Decode(argv[2], argv[3], true);
    if (argc == 3 && std::strcmp(argv[1], "plain-png") == 0)
        return PlainPng(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "measure") == 0 && std::strcmp(argv[2], "--") == 0)
        return Measure(argv + 3);
    std::fprintf(
        stderr,
        "usage: %s make|make-png OUT W H | make-turned OUT W H N | decode|decode-png IN OUT.bmp | "
        "plain-png IN.png | measure -- CMD...\n",
        argv[0]);
    return 2;
}
