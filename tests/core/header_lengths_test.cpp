// Lengths and offsets near the top of 32 bits in every header reader: the shape reader's BMP,
// PNG and JPEG paths, the Exif orientation reader alone and inside a JPEG segment and a PNG
// chunk, and the PNG decoder's chunk walk. In the 32-bit product such a value added to a
// position wraps around; each reader must still answer from the bytes it holds, at once.
//
// The native32 build runs these under a short ctest timeout of their own: a reader that loops
// fails there instead of holding up the whole suite.
#include "bmp_fixtures.h"
#include "error.h"
#include "exif_fixtures.h"
#include "jpeg_fixtures.h"
#include "memory_files.h"
#include "orientation.h"
#include "picture_shape.h"
#include "png_decoder.h"
#include "png_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace wv {
namespace {

constexpr uint32_t kLengths[] = {0xFFFFFFF4, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000};

void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::optional<PictureExtent> SizeOf(const std::vector<uint8_t>& bytes) {
    BytesInputFile file(bytes);
    return UprightSizeOf(file);
}

std::string Text(const std::optional<PictureExtent>& size) {
    return size ? std::to_string(size->width) + "x" + std::to_string(size->height) : "none";
}

std::string Text(Orientation orientation) { return std::to_string(int(orientation)); }

// A PNG of 40 × 24 with, before its pixel data, a chunk of type whose length field says length
// while what follows holds data, and then the chunks of after.
std::vector<uint8_t> PngWithChunk(const char* type, uint32_t length,
                                  const std::vector<uint8_t>& data,
                                  const std::vector<uint8_t>& after = {}) {
    PngSpec spec;
    spec.width = 40;
    spec.height = 24;
    std::vector<uint8_t> chunks = PngChunkClaiming(type, length, data);
    chunks.insert(chunks.end(), after.begin(), after.end());
    return InsertBeforeIdat(MakePng(spec, PngTestRows(spec)), chunks);
}

// An Exif block that turns the picture right: a reader that takes it from a chunk or segment
// it does not hold whole says so by a turned size.
std::vector<uint8_t> TurningRight() { return ExifTiff({.value = 6}); }

TEST(HeaderLengths, APngChunkLongerThanTheFileEndsTheWalk) {
    for (const uint32_t length : kLengths) {
        SCOPED_TRACE(length);
        const struct {
            const char* name;
            std::vector<uint8_t> png;
        } cases[] = {
            // The walk cannot step over it to the eXIf chunk behind it.
            {"ancillary chunk",
             PngWithChunk("tEXt", length, {'a', 0, 'b'}, PngChunk("eXIf", TurningRight()))},
            // The chunk's own bytes say "turned right", but the chunk is not there whole.
            {"eXIf chunk", PngWithChunk("eXIf", length, TurningRight())},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(Text(SizeOf(c.png)), "40x24");
            // The decoder may refuse such a file; it never takes the tag from it.
            BytesInputFile file(c.png);
            PngDecoder decoder(file);
            try {
                EXPECT_EQ(Text(decoder.Orientation()), Text(Orientation::Upright));
            } catch (const Error&) {
            }
        }
    }
}

TEST(HeaderLengths, ExifOffsetsPastTheBlockReadAsUpright) {
    for (const uint32_t value : kLengths) {
        for (const ByteOrder order : {ByteOrder::Intel, ByteOrder::Motorola}) {
            SCOPED_TRACE(std::to_string(value) + (order == ByteOrder::Intel ? " II" : " MM"));
            const struct {
                const char* name;
                ExifTag tag;
            } cases[] = {
                {"first directory's offset", {.order = order, .value = 6, .directory = value}},
                {"orientation's count", {.order = order, .value = 6, .count = value}},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                const std::vector<uint8_t> tiff = ExifTiff(c.tag);
                EXPECT_EQ(Text(ExifOrientation(tiff.data(), tiff.size())),
                          Text(Orientation::Upright));
                const std::vector<uint8_t> jpeg = WithSegment(
                    MakeJpeg(48, 16, JpegColor::Grey, std::vector<uint8_t>(48 * 16, 0x80)),
                    ExifSegment(tiff), true);
                EXPECT_EQ(Text(JpegOrientation(jpeg.data(), jpeg.size())),
                          Text(Orientation::Upright));
                EXPECT_EQ(Text(SizeOf(jpeg)), "48x16");
                const std::vector<uint8_t> png =
                    PngWithChunk("eXIf", static_cast<uint32_t>(tiff.size()), tiff);
                EXPECT_EQ(Text(SizeOf(png)), "40x24");
            }
        }
    }
}

// The sides of a bitmap are as declared, whatever the size of its info header says; a negative
// height is as many rows top down.
TEST(HeaderLengths, BitmapFieldsAreTakenAsDeclared) {
    const std::vector<uint8_t> bmp = MakeBmp24(3, 5, std::vector<uint32_t>(15, 0));
    const struct {
        uint32_t value;
        const char* rows;
    } cases[] = {
        {0xFFFFFFF4, "12"},
        {0xFFFFFFFF, "1"},
        {0x7FFFFFFF, "2147483647"},
        {0x80000000, "2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<uint8_t> header = bmp, height = bmp;
        PutLe32(header, 14, c.value);
        PutLe32(height, 22, c.value);
        EXPECT_EQ(Text(SizeOf(header)), "3x5");
        EXPECT_EQ(Text(SizeOf(height)), std::string("3x") + c.rows);
    }
}

} // namespace
} // namespace wv
