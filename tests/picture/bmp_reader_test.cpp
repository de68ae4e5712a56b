/*
 * Feeds bitmaps built in memory to ReadBmp and checks what arrives at a recording sink. A shared
 * list of cases pairs each layout with the colours it must yield; one test reads these files
 * intact, another uses them as seeds for random damage. Both sides of the contract are checked: an
 * accepted file gives one Begin and all rows from the top down, a refused one leaves the sink
 * untouched. Two more tests cover the width limit and the agreement of the two ways 16-bit pixels
 * are converted.
 */
#include "bmp_reader.h"

#include "bmp_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace wv {
namespace {

// Keeps what a reader hands over, as 0x00RRGGBB per pixel, top row first.
class RecordingSink : public ImageSink {
public:
    void Begin(const ImageFormat& format) override {
        ++begins;
        this->format = format;
        // The filler has a non-zero top byte and the expected colours do not, so a pixel that was
        // never delivered cannot match by chance.
        rgb.assign(size_t{format.width} * format.height, 0xDEADBEEF);
    }
    void Row(uint32_t y, const uint8_t* pixels) override {
        // Kept apart from the colours so that tests can see the order, repeated rows and missing
        // rows.
        rows.push_back(y);
        for (uint32_t x = 0; x < format.width; ++x) {
            const uint8_t* p = pixels + size_t{x} * 3;
            // Pixels arrive as blue, green, red: the bytes 56 34 12 become 0x123456.
            rgb[size_t{y} * format.width + x] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        }
    }

    void End() override { ++ends; }

    int begins = 0;
    int ends = 0;
    ImageFormat format;
    std::vector<uint32_t> rows;
    // Pixel x of row y is at y * width + x, whatever order the rows came in.
    std::vector<uint32_t> rgb;
};

bool Read(const std::vector<uint8_t>& bytes, RecordingSink& sink) {
    return ReadBmp(bytes.data(), bytes.size(), sink);
}

// Pictures are 5 × 3: an odd width, so every depth has row padding.
constexpr uint32_t kW = 5, kH = 3;

// Steps through the palette and wraps at modulus: with 16 and 3 the indices go 0, 3, 6, 9, 12, 15,
// 2 and so on, so neighbours differ and swapped pixels are noticed.
std::vector<uint32_t> Indices(uint32_t modulus, uint32_t step) {
    std::vector<uint32_t> indices(kW * kH);
    for (uint32_t i = 0; i < indices.size(); ++i) {
        indices[i] = (i * step) % modulus;
    }
    return indices;
}

// Turns indices into the colours the reader should deliver. An index past the table gives black,
// which is the rule the short palette case depends on.
std::vector<uint32_t> Through(const std::vector<uint32_t>& palette,
                              const std::vector<uint32_t>& indices) {
    std::vector<uint32_t> rgb;
    for (uint32_t index : indices) {
        rgb.push_back(index < palette.size() ? palette[index] : 0);
    }
    return rgb;
}

// Green falls by one per entry, so no two entries are equal; entry 1 is 0x25FE0B. More than 256
// entries would make 255 - i wrap around.
std::vector<uint32_t> Palette(uint32_t entries) {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < entries; ++i) {
        palette.push_back((i * 37 % 256) << 16 | (255 - i) << 8 | (i * 11 % 256));
    }
    return palette;
}

struct ReadCase {
    std::string name;
    BmpSpec spec;
    // Raw values in the layout of the case: palette indices, packed 16-bit samples or 32-bit
    // words.
    std::vector<uint32_t> pixels;   // as MakeBmp takes them
    std::vector<uint32_t> expected; // 0x00RRGGBB
};

// Width and height are fixed here, so the pixel lists need 15 values. Compression 3 means that
// colour masks are given; a 12-byte header is the old core header.
BmpSpec Spec(int bits, uint32_t compression = 0, uint32_t headerSize = 40) {
    BmpSpec spec;
    spec.width = kW;
    spec.height = kH;
    spec.bits = bits;
    spec.compression = compression;
    spec.headerSize = headerSize;
    return spec;
}

// Variants are made by changing a case and adding a copy of it, so a later variant inherits what
// the earlier one set. Mind that when adding or moving one.
std::vector<ReadCase> ReadCases() {
    std::vector<ReadCase> cases;
    const std::vector<uint32_t> colours = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                                           0x123456, 0x654321, 0x808080, 0x7F7F7F, 0x010203,
                                           0xFEDCBA, 0xA0B0C0, 0x0F0F0F, 0xF0F0F0, 0x55AA55};

    // The step of 7 is odd and the table sizes are powers of two, so the indices do not repeat
    // before the table is used up.
    for (const auto& [bits, entries] : {std::pair{1, 2u}, {4, 16u}, {8, 256u}}) {
        ReadCase c{"palette" + std::to_string(bits), Spec(bits), Indices(entries, 7), {}};
        c.spec.palette = Palette(entries);
        c.expected = Through(c.spec.palette, c.pixels);
        cases.push_back(c);
    }
    {
        // A short table: biClrUsed 3, and indices beyond it read as black.
        ReadCase c{"shortPalette", Spec(8), Indices(6, 1), {}};
        // The indices run from 0 to 5, so 3, 4 and 5 fall outside this table.
        c.spec.palette = Palette(3);
        c.expected = Through(c.spec.palette, c.pixels);
        cases.push_back(c);
    }
    {
        // biClrUsed 0 means a full table of 2^bits entries.
        ReadCase c{"implicitPalette", Spec(4), Indices(16, 3), {}};
        c.spec.palette = Palette(16);
        c.spec.clrUsed = 0;
        c.expected = Through(c.spec.palette, c.pixels);
        cases.push_back(c);
    }
    {
        ReadCase c{"rgb24", Spec(24), colours, colours};
        cases.push_back(c);
        c.name = "rgb24TopDown";
        c.spec.topDown = true;
        cases.push_back(c);
        c.name = "rgb24V5";
        // A fresh spec, which also drops the top-down setting of the variant before.
        c.spec = Spec(24, 0, 124);
        cases.push_back(c);
        c.name = "rgb24Core";
        c.spec = Spec(24, 0, 12);
        cases.push_back(c);
        c.name = "rgb24LastRowUnpadded";
        c.spec = Spec(24);
        // Only the padding byte is missing and the 15 pixel bytes are all there, so the file must
        // still be accepted.
        c.spec.cutFromEnd = 1; // rows are 15 bytes, stride 16
        cases.push_back(c);
    }
    {
        // A core header is followed by table entries of three bytes, not four, which this case
        // covers.
        ReadCase c{"palette8Core", Spec(8, 0, 12), Indices(256, 29), {}};
        c.spec.palette = Palette(256);
        c.expected = Through(c.spec.palette, c.pixels);
        cases.push_back(c);
        c.name = "palette8TopDown";
        // The core header has an unsigned height and cannot express top-down rows, so the size
        // goes back to 40 first.
        c.spec.headerSize = 40;
        c.spec.topDown = true;
        cases.push_back(c);
    }
    // 5 bits: 0 → 0, 1 → 8, 16 → 132, 31 → 255; 6 bits: 1 → 4, 32 → 130, 63 → 255.
    const std::vector<uint32_t> rgb555 = {0x0000,
                                          0x7FFF,
                                          31u << 10,
                                          31u << 5,
                                          31,
                                          1u << 10 | 1u << 5 | 1,
                                          16u << 10 | 16u << 5 | 16,
                                          0x8000 | 31u << 10,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0};
    // The eighth pixel has its top bit set, which belongs to no channel, and must still come out
    // as plain red.
    const std::vector<uint32_t> rgb555Expected = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                                                  0x080808, 0x848484, 0xFF0000, 0,        0,
                                                  0,        0,        0,        0,        0};
    // Without masks 16-bit pixels are read as 5-5-5.
    cases.push_back({"rgb16", Spec(16), rgb555, rgb555Expected});
    {
        // The masks spell out the default layout, so the same expected colours apply.
        ReadCase c{"bitfields555", Spec(16, 3), rgb555, rgb555Expected};
        c.spec.masks[0] = 0x7C00;
        c.spec.masks[1] = 0x03E0;
        c.spec.masks[2] = 0x001F;
        cases.push_back(c);
    }
    {
        const std::vector<uint32_t> rgb565 = {
            0xFFFF, 31u << 11, 63u << 5, 31, 1u << 5, 32u << 5, 16u << 11 | 1, 0, 0,
            0,      0,         0,        0,  0,       0};
        // Six-bit green is scaled by 63: 32 gives 129.5 and rounds to 0x82, while 16 of 31 in red
        // gives 0x84.
        const std::vector<uint32_t> expected = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x000400,
                                                0x008200, 0x840008, 0,        0,        0,
                                                0,        0,        0,        0,        0};
        ReadCase c{"bitfields565", Spec(16, 3), rgb565, expected};
        c.spec.masks[0] = 0xF800;
        c.spec.masks[1] = 0x07E0;
        c.spec.masks[2] = 0x001F;
        cases.push_back(c);
        c.name = "bitfields565V4";
        // With a 40-byte header the masks follow it; from 52 bytes on they are fields of the
        // header. They stand at file offset 54 either way, but the end of the header moves.
        c.spec.headerSize = 108;
        cases.push_back(c);
        c.name = "bitfields565V2TopDown";
        c.spec.headerSize = 52;
        c.spec.topDown = true;
        cases.push_back(c);
    }
    {
        // The fourth byte carries no colour.
        std::vector<uint32_t> raw;
        for (uint32_t rgb : colours) {
            raw.push_back(0xAA000000 | rgb);
        }
        cases.push_back({"rgb32", Spec(32), raw, colours});
        ReadCase c{"bitfields888", Spec(32, 3), raw, colours};
        c.spec.masks[0] = 0xFF0000;
        c.spec.masks[1] = 0x00FF00;
        c.spec.masks[2] = 0x0000FF;
        cases.push_back(c);
        c.name = "bitfields888V5TopDown";
        c.spec.headerSize = 124;
        c.spec.topDown = true;
        cases.push_back(c);
    }
    {
        // Red in the low byte, and masks wider than 8 bits.
        std::vector<uint32_t> swapped, wide;
        for (uint32_t rgb : colours) {
            const uint32_t r = rgb >> 16, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
            // 0x123456 is stored as 0x563412, so a reader that ignored the masks would swap red
            // and blue.
            swapped.push_back(b << 16 | g << 8 | r);
            // The two lowest bits of each 10-bit sample must not change the result. Blue 0 is
            // stored as 3; scaling 3 of 1023 with rounding would give 1, while taking the top
            // eight bits gives the expected 0.
            wide.push_back(r << 22 | (r & 3) << 20 | g << 12 | b << 2 | 3);
        }
        ReadCase c{"bitfieldsSwapped", Spec(32, 3), swapped, colours};
        c.spec.masks[0] = 0x0000FF;
        c.spec.masks[1] = 0x00FF00;
        c.spec.masks[2] = 0xFF0000;
        cases.push_back(c);
        ReadCase w{"bitfields101010", Spec(32, 3), wide, colours};
        w.spec.masks[0] = 0x3FF00000;
        w.spec.masks[1] = 0x000FFC00;
        w.spec.masks[2] = 0x000003FF;
        cases.push_back(w);
    }
    {
        // An empty mask gives that channel 0.
        ReadCase c{"bitfieldsNoBlue", Spec(32, 3), colours, {}};
        c.spec.masks[0] = 0xFF0000;
        c.spec.masks[1] = 0x00FF00;
        for (uint32_t rgb : colours) {
            // 0x123456 must come out as 0x123400.
            c.expected.push_back(rgb & 0xFFFF00);
        }
        cases.push_back(c);
    }
    return cases;
}

TEST(BmpReader, ReadsEveryLayout) {
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = MakeBmp(c.spec, c.pixels);
        RecordingSink sink;
        // The quick check on the signature and the full reader have to agree on these files.
        ASSERT_TRUE(LooksLikeBmp(bytes.data(), bytes.size()));
        ASSERT_TRUE(Read(bytes, sink));
        EXPECT_EQ(sink.begins, 1);
        EXPECT_EQ(sink.format.width, kW);
        EXPECT_EQ(sink.format.height, kH);
        // The sink gets 24 bits per pixel whatever the depth of the file.
        EXPECT_EQ(sink.format.bitsPerPixel, 24);
        // The top row comes first for bottom-up and top-down files alike, so the reader must undo
        // the order of the file.
        EXPECT_EQ(sink.rows, (std::vector<uint32_t>{0, 1, 2}));
        EXPECT_EQ(sink.rgb, c.expected);
        // A sink that holds rows back hands them on at End.
        EXPECT_EQ(sink.ends, 1);
    }
}

// Writes the lowest byte first, as bitmap headers store their numbers. The four bytes must already
// exist.
void Patch32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

std::vector<uint8_t> Valid24() {
    return MakeBmp(Spec(24), std::vector<uint32_t>(kW * kH, 0x123456));
}

// Works on its own copy, so one intact file can serve for many cases.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    Patch32(bytes, at, value);
    return bytes;
}

// For fields of two bytes: the bit count is at 28 and the compression right behind it at 30, which
// a 32-bit patch would overwrite.
std::vector<uint8_t> Patched16(std::vector<uint8_t> bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    return bytes;
}

TEST(BmpReader, RefusesWhatItCannotRead) {
    const std::vector<uint8_t> valid = Valid24();
    BmpSpec cutSpec = Spec(24);
    // 17 bytes take away the whole last stride of 16 and one byte before it.
    cutSpec.cutFromEnd = 17; // more than the last row's padding
    BmpSpec palette8 = Spec(8);
    palette8.palette = Palette(2);
    palette8.clrUsed = 0xFFFFFFFF; // capped at 256 entries, which the file lacks
    // The masks stand at 54 to 65, so the cut to 60 bytes below ends inside the second one.
    BmpSpec masksSpec = Spec(16, 3);
    masksSpec.width = 1;
    masksSpec.height = 1;
    const std::vector<uint8_t> masks = MakeBmp(masksSpec, {0});

    // Most cases change one header field of an intact file: pixel offset at 10, header size at 14,
    // width at 18, height at 22, bit count at 28, compression at 30. The width 0xFFFFFFFB is -5
    // when signed, and the height 0x80000000 has no positive counterpart, so it cannot simply be
    // negated.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"signatureOnly", {'B', 'M'}},
        {"fileHeaderOnly", std::vector<uint8_t>(valid.begin(), valid.begin() + 14)},
        {"headerCut", std::vector<uint8_t>(valid.begin(), valid.begin() + 40)},
        {"noSignature", Patched16(valid, 0, 0x4D43)},
        {"truncatedPixels", MakeBmp(cutSpec, std::vector<uint32_t>(kW * kH, 1))},
        {"widthZero", Patched(valid, 18, 0)},
        {"widthNegative", Patched(valid, 18, 0xFFFFFFFB)},
        {"heightZero", Patched(valid, 22, 0)},
        {"heightMostNegative", Patched(valid, 22, 0x80000000)},
        {"widthHuge", Patched(valid, 18, 0x40000000)},
        {"heightHuge", Patched(valid, 22, 0x7FFFFFFF)},
        {"offsetPastEnd", Patched(valid, 10, static_cast<uint32_t>(valid.size()))},
        {"offsetHuge", Patched(valid, 10, 0xFFFFFFFF)},
        {"headerSizeHuge", Patched(valid, 14, 0xFFFFFFF0)},
        {"headerSizeOdd", Patched(valid, 14, 39)},
        {"headerSizeZero", Patched(valid, 14, 0)},
        {"rle8", Patched(valid, 30, 1)},
        {"rle4", Patched(valid, 30, 2)},
        {"embeddedJpeg", Patched(valid, 30, 4)},
        {"alphaBitfields", Patched(valid, 30, 6)},
        {"bitfields24", Patched(valid, 30, 3)},
        {"bits2", Patched16(valid, 28, 2)},
        {"bits0", Patched16(valid, 28, 0)},
        {"bits48", Patched16(valid, 28, 48)},
        {"paletteClaimedTooLong", MakeBmp(palette8, std::vector<uint32_t>(kW * kH, 1))},
        {"masksCut", std::vector<uint8_t>(masks.begin(), masks.begin() + 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        EXPECT_FALSE(Read(c.bytes, sink));
        // Holds for the cut pixels too, so the length of the file must be checked before Begin and
        // not while rows are being delivered.
        EXPECT_EQ(sink.begins, 0);
        EXPECT_EQ(sink.ends, 0);
        EXPECT_TRUE(sink.rows.empty());
    }
}

TEST(BmpReader, WidthLimit) {
    // 1-bit rows are small in the file but 24 times larger when delivered.
    for (const uint32_t width : {kMaxBmpWidth, kMaxBmpWidth + 1}) {
        BmpSpec spec;
        spec.width = width;
        spec.height = 1;
        spec.bits = 1;
        spec.palette = {0x000000, 0xFFFFFF};
        RecordingSink sink;
        // Both files are complete, so only the limit can decide: the exact maximum is read and one
        // pixel more is refused.
        EXPECT_EQ(Read(MakeBmp(spec, std::vector<uint32_t>(width, 1)), sink), width <= kMaxBmpWidth)
            << width;
    }
}

TEST(BmpReader, LargeAndSmall16BitPicturesAgree) {
    // Large 16-bit pictures are converted through a table, small ones pixel
    // by pixel: every one of the 65536 values must come out the same.
    BmpSpec spec = Spec(16, 3);
    spec.masks[0] = 0xF800;
    spec.masks[1] = 0x07C0; // 5 bits of green, bit 5 in no mask
    spec.masks[2] = 0x001F;
    spec.width = 256;
    spec.height = 256;
    std::vector<uint32_t> all(65536);
    // Each pixel is its own index, so rgb[v] in the large picture is the colour of value v.
    for (uint32_t i = 0; i < all.size(); ++i) {
        all[i] = i;
    }
    RecordingSink large;
    ASSERT_TRUE(Read(MakeBmp(spec, all), large));
    spec.height = 1;
    for (uint32_t y = 0; y < 256; ++y) {
        RecordingSink small;
        // Row y of the large picture holds the values y * 256 to y * 256 + 255; the small picture
        // is that row alone.
        ASSERT_TRUE(Read(MakeBmp(spec, std::vector<uint32_t>(all.begin() + y * 256,
                                                             all.begin() + y * 256 + 256)),
                         small));
        ASSERT_TRUE(std::equal(small.rgb.begin(), small.rgb.end(), large.rgb.begin() + y * 256))
            << y;
    }
    // All mask bits set gives white. The value 0x0020 has only bit 5, which belongs to no mask,
    // and gives black.
    EXPECT_EQ(large.rgb[0xFFFF], 0xFFFFFFu);
    EXPECT_EQ(large.rgb[0x0020], 0x000000u);
}

// Random damage to valid bitmaps: whatever the reader accepts, it delivers
// completely and in order, never claiming more pixels than the file could
// hold; whatever it refuses, it refuses before touching the sink.
TEST(BmpReader, DamagedFilesNeverMisbehave) {
    std::vector<std::vector<uint8_t>> seeds;
    for (const ReadCase& c : ReadCases()) {
        seeds.push_back(MakeBmp(c.spec, c.pixels));
    }
    // The start value is fixed, so the same build repeats the same rounds and a failing one can be
    // reproduced.
    uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, and the small remainders
        // below would follow that pattern. Dropping eight leaves numbers below 2^24.
        return state >> 8;
    };
    int accepted = 0, refused = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> bytes = seeds[next() % seeds.size()];
        const int edits = 1 + static_cast<int>(next() % 4);
        // An earlier cut can leave nothing, and a remainder by a size of zero is undefined.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            switch (next() % 4) {
            case 0: // a byte anywhere
                bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
                break;
            case 1: // a header number made extreme
                // The patch starts at 53 at the latest and ends at 56, inside the 58 bytes
                // required. It may also start in the middle of a field and change two at once.
                if (bytes.size() >= 58) {
                    const uint32_t extremes[] = {0,          1,      0x7FFFFFFF, 0x80000000,
                                                 0xFFFFFFFF, 0xFFFF, 0x10000,    next()};
                    Patch32(bytes, 2 + next() % 52, extremes[next() % 8]);
                }
                break;
            case 2: // cut short
                // The new size is 0 to size - 1, so this edit shortens the file by at least one
                // byte.
                bytes.resize(next() % bytes.size());
                break;
            default: // the header of one layout, the rest of another
                // Inserts 0 to 63 copies of one byte, which shifts everything behind it, so header
                // fields and offsets no longer match the data.
                bytes.insert(bytes.begin() + static_cast<long>(next() % bytes.size()), next() % 64,
                             static_cast<uint8_t>(next()));
                break;
            }
        }
        RecordingSink sink;
        if (Read(bytes, sink)) {
            ++accepted;
            ASSERT_EQ(sink.begins, 1);
            // Stops the test here on a mismatch, because the loop below indexes rows up to the
            // height.
            ASSERT_EQ(sink.rows.size(), sink.format.height);
            for (uint32_t y = 0; y < sink.format.height; ++y) {
                ASSERT_EQ(sink.rows[y], y);
            }
            // A pixel takes at least one bit, so n bytes can hold no more than 8 * n pixels. This
            // catches sizes that overflowed on their way through the checks.
            ASSERT_LE(uint64_t{sink.format.width} * sink.format.height, uint64_t{bytes.size()} * 8);
        } else {
            ++refused;
            ASSERT_EQ(sink.begins, 0);
            ASSERT_TRUE(sink.rows.empty());
        }
    }
    // Both outcomes must have been exercised for the test to mean anything.
    EXPECT_GT(accepted, 100);
    // If nearly all rounds were accepted, the edits would no longer reach the refusing paths.
    EXPECT_GT(refused, 100);
}

} // namespace
} // namespace wv
