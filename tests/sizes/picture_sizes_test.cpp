// The largest pictures each reader accepts, the widest, the tallest and both at once, through
// every path a picture takes: one display (the temporary bitmap) and one picture per display in
// every picture size (Centre, Fill, Fit), on one display of 1920 x 1080. Each change either shows
// a picture or fails with "Out of system resources", the previous bitmap then as it was. Built and
// run in the native32 configuration, where size_t has the product's 32 bits (under qemu-i386).
#include "alloc_size.h"
#include "bmp_reader.h"
#include "engine_fixture.h"
#include "generated_files.h"
#include "jpeg_fixtures.h"
#include "png_decoder.h"
#include "png_fixtures.h"
#include "settings.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wv {
namespace {

constexpr const char* kRoot = GeneratedEngine::kGeneratedRoot;
constexpr const char* kTempBitmap = GeneratedEngine::kGeneratedTempBitmap;
// A tenth of 1920 x 1080 on each axis: the buffers that grow with the picture are the same, the
// scaled pictures a hundredth (under qemu every float operation is emulated). The full-size
// case on 1920 x 1080 is in the core tests (ResamplerSizes, PictureSizes).
constexpr uint32_t kDisplayWidth = 192, kDisplayHeight = 108;

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

// A one-bit grey PNG, every pixel black, its pixel data compressed here row by row; of a picture
// taller than storedRows only that many rows are stored (the reader refuses it from the header).
PictureFile OneBitPng(uint32_t width, uint32_t height, uint32_t storedRows = UINT32_MAX) {
    std::vector<uint8_t> ihdr(13, 0);
    for (int i = 0; i < 4; ++i) {
        ihdr[static_cast<size_t>(i)] = static_cast<uint8_t>(width >> (24 - 8 * i));
        ihdr[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    ihdr[8] = 1; // bit depth; colour type 0, grey
    const size_t rowBytes = 1 + (size_t{width} + 7) / 8;
    z_stream z{};
    deflateInit(&z, 9);
    const size_t rowsPerPiece = std::max<size_t>(1, (size_t{1} << 20) / rowBytes);
    std::vector<uint8_t> piece(rowsPerPiece * rowBytes, 0);
    std::vector<uint8_t> compressed;
    std::vector<uint8_t> out(1 << 16);
    const uint32_t stored = std::min(height, storedRows);
    for (uint64_t row = 0; row < stored;) {
        const size_t rows = static_cast<size_t>(std::min<uint64_t>(rowsPerPiece, stored - row));
        row += rows;
        z.next_in = piece.data();
        z.avail_in = static_cast<uInt>(rows * rowBytes);
        const int flush = row == stored ? Z_FINISH : Z_NO_FLUSH;
        int result;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            result = deflate(&z, flush);
            compressed.insert(compressed.end(), out.data(),
                              out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
    deflateEnd(&z);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const auto& chunk :
         {PngChunk("IHDR", ihdr), PngChunk("IDAT", compressed), PngChunk("IEND", {})})
        png.insert(png.end(), chunk.begin(), chunk.end());
    return {png, png.size()};
}

// A colour JPEG that declares width x height; its data ends after 16 x 16 pixels, and the
// decoder fills in the rest as for any file cut short.
PictureFile DeclaredJpeg(uint16_t width, uint16_t height) {
    std::vector<uint8_t> jpeg =
        MakeJpeg(16, 16, JpegColor::Color, FlatPicture(16, 16, {90, 120, 150}));
    SetJpegSize(jpeg, width, height);
    return {jpeg, jpeg.size()};
}

// The largest each reader accepts on each axis, as far as the test's time allows (under qemu every
// pixel and every float operation is emulated): the reader's widest (kMaxBmpWidth, kMaxPngWidth)
// over 2 rows, and fitted over 65, enough for the ring of its fitted picture to be more than the
// 1 GiB a 32-bit process may take (on the other paths the rows stream through, and more of them
// only cost time); one column over 65536 rows; both at the largest the headers can declare (the
// bitmap's file of 2^48 bytes refused as a whole, the PNG refused from its header). JPEG: the
// format's 65500 on either axis and on both; that last one, fitted or filled, reduced by the
// library to 8188 x 8188, would take minutes of emulated floating point, so it runs on one
// display and centred only (refused there: 12.9 GB as a bitmap).
struct PictureCase {
    const char* name;
    const char* file; // its name in the picture folder, which decides the reader
    PictureFile (*make)();
    PictureFile (*makeForFit)() = nullptr; // in Fit, when not make
    bool scaled = true;                    // also in Fill and Fit
};

const PictureCase kPictures[] = {
    {"BMP widest", "wide.bmp", [] { return OneBitBmp(kMaxBmpWidth, 2); },
     [] { return OneBitBmp(kMaxBmpWidth, 65); }},
    {"BMP tallest", "tall.bmp", [] { return OneBitBmp(1, 1 << 16); }},
    {"BMP both", "both.bmp", [] { return OneBitBmp(kMaxBmpWidth, INT32_MAX); }},
    {"PNG widest", "wide.png", [] { return OneBitPng(kMaxPngWidth, 2); },
     [] { return OneBitPng(kMaxPngWidth, 65); }},
    {"PNG tallest", "tall.png", [] { return OneBitPng(1, 1 << 16); }},
    {"PNG both", "both.png", [] { return OneBitPng(kMaxPngWidth, INT32_MAX, 1); }},
    {"JPEG widest", "wide.jpg", [] { return DeclaredJpeg(65500, 16); }},
    {"JPEG tallest", "tall.jpg", [] { return DeclaredJpeg(16, 65500); }},
    {"JPEG both", "both.jpg", [] { return DeclaredJpeg(65500, 65500); }, nullptr, false},
};

enum class Path { OneDisplay, Centre, Fill, Fit };
const char* PathName(Path path) {
    switch (path) {
    case Path::OneDisplay:
        return "one display";
    case Path::Centre:
        return "Centre";
    case Path::Fill:
        return "Fill";
    case Path::Fit:
        return "Fit";
    }
    return "";
}

TEST(PictureSizes, LargestPicturesShowOrRunOutOfResources) {
    const std::vector<uint8_t> previous = {'B', 'M', 'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'};
    for (const PictureCase& picture : kPictures) {
        const PictureFile usual = picture.make();
        const PictureFile fitted = picture.makeForFit ? picture.makeForFit() : PictureFile{};
        for (const Path path : {Path::OneDisplay, Path::Centre, Path::Fill, Path::Fit}) {
            if (!picture.scaled && (path == Path::Fill || path == Path::Fit))
                continue;
            const PictureFile& file = path == Path::Fit && picture.makeForFit ? fitted : usual;
            SCOPED_TRACE(std::string(picture.name) + ", " + PathName(path));
            const auto start = std::chrono::steady_clock::now();
            GeneratedEngine rig(kDisplayWidth, kDisplayHeight);
            const std::string picturePath = std::string(kRoot) + "\\" + picture.file;
            rig.AddGenerated(picture.file, file);
            rig.files.AddFile(kTempBitmap, previous);
            rig.settings.MultiMon = path != Path::OneDisplay;
            rig.settings.PictureSize = path == Path::Fill  ? PictureSizing::Fill
                                       : path == Path::Fit ? PictureSizing::Fit
                                                           : PictureSizing::Centre;
            const std::string message = rig.ChangeMessage();
            const auto content = rig.files.Content(kTempBitmap);
            ASSERT_TRUE(content);
            if (message.empty()) {
                if (path == Path::OneDisplay && std::string(picture.file).ends_with(".bmp")) {
                    // The desktop shows bitmaps as they are.
                    EXPECT_EQ(rig.desktop.wallpapers, std::vector<std::string>{picturePath});
                } else {
                    EXPECT_EQ(rig.desktop.wallpapers, std::vector<std::string>{kTempBitmap});
                    ASSERT_GE(content->size(), 54u);
                    EXPECT_EQ(content->at(0), 'B');
                    if (path != Path::OneDisplay) {
                        EXPECT_EQ(Get32(*content, 18), kDisplayWidth);
                        EXPECT_EQ(Get32(*content, 22), kDisplayHeight);
                    }
                }
            } else {
                EXPECT_EQ(message, "Out of system resources");
                EXPECT_EQ(*content, previous);
                EXPECT_TRUE(rig.desktop.wallpapers.empty());
            }
            EXPECT_EQ(rig.files.OpenFiles(), 0);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("%-22s %-12s %-26s %6.1f s\n", picture.name, PathName(path),
                        message.empty() ? "picture" : message.c_str(), seconds);
            std::fflush(stdout);
        }
    }
}

} // namespace
} // namespace wv
