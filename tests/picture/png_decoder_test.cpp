// DecodePng checked pixel for pixel against libpng, an independent decoder:
// the PNG suite's conformance pictures and pictures of every form made at
// test time, blended over the background the same way.
#include "error.h"
#include "image.h"
#include "memory_files.h"
#include "png_decoder.h"
#include "png_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <png.h>

namespace wv {
namespace {

// 0x00BBGGRR: red 0x99, green 0x66, blue 0x33.
constexpr uint32_t kBackground = 0x00336699;

// Pixel (x, y) starts at byte (y * width + x) * 3, blue first. Decode and Reference both return
// this form, so bytes compare by index.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bgr; // rows top down, 3 bytes a pixel, no padding
};

// Keeps what the decoder hands out, checking the order of the calls.
struct PictureSink : ImageSink {
    void Begin(const ImageFormat& format) override {
        // The old count is compared, so the first call passes and a second one fails.
        EXPECT_EQ(begins++, 0);
        // Palette and grey pictures must arrive as 24-bit too, without a colour table; Row relies
        // on it when it copies 3 bytes a pixel.
        EXPECT_EQ(format.bitsPerPixel, 24);
        EXPECT_TRUE(format.colorTable.empty());
        picture.width = format.width;
        picture.height = format.height;
        // Widening to size_t first keeps the product out of 32-bit arithmetic. Rows that do not
        // come stay zero.
        picture.bgr.assign(size_t{format.width} * format.height * 3, 0);
    }
    void Row(uint32_t y, const uint8_t* pixels) override {
        // Top down, each row once.
        EXPECT_EQ(y, nextRow);
        // Counting on from the row that came, not from the one expected, reports a gap once: rows
        // 0, 2, 3 fail at 2 and pass again at 3.
        nextRow = y + 1;
        // Leaves Row before the copy could write past the buffer; the decoder itself runs on.
        ASSERT_LT(y, picture.height);
        std::memcpy(picture.bgr.data() + size_t{y} * picture.width * 3, pixels,
                    size_t{picture.width} * 3);
    }
    void End() override {
        // Catches missing rows at the bottom, which the order check in Row cannot see.
        EXPECT_EQ(nextRow, picture.height);
        ++ends;
    }

    // A missing End cannot be noticed from inside the sink, so ends is counted here and checked by
    // the callers.
    int begins = 0, ends = 0;
    uint32_t nextRow = 0;
    Picture picture;
};

// Decodes from memory into a fresh sink. An Error from the decoder passes through to the test; a
// smaller bandBytes makes an interlaced picture take several bands.
Picture Decode(const std::vector<uint8_t>& png, size_t bandBytes = kInterlacedBandBytes) {
    PictureSink sink;
    BytesInputFile file(png);
    PngDecoder decoder(file, bandBytes);
    decoder.Decode(kBackground, sink);
    EXPECT_EQ(sink.ends, 1);
    return sink.picture;
}

struct ReadState {
    const std::vector<uint8_t>* png;
    size_t at;
};

void ReadBytes(png_structp p, png_bytep out, size_t count) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(p));
    // png_error does not return: it jumps to the setjmp in Reference, so the copy below runs only
    // when the bytes are there.
    if (state->at + count > state->png->size())
        png_error(p, "cut");
    std::memcpy(out, state->png->data() + state->at, count);
    state->at += count;
}

// Adding 127 before the division rounds to nearest. Colour 200 over 51 at alpha 128 gives 25600 +
// 6477 + 127 = 32204, and 32204 / 255 = 126. Alpha 255 returns the colour unchanged, alpha 0 the
// background.
uint8_t Blend(unsigned color, unsigned background, unsigned alpha) {
    return static_cast<uint8_t>((color * alpha + background * (255 - alpha) + 127) / 255);
}

// libpng's reading of png as 8-bit red, green, blue, alpha (samples of 16
// bits cut to their high byte, no gamma), blended over kBackground here.
Picture Reference(const std::vector<uint8_t>& png) {
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    ReadState state{&png, 0};
    Picture picture;
    std::vector<uint8_t> rgba;
    std::vector<png_bytep> rows;
    // An error in a later libpng call arrives here as a second, nonzero return. The empty picture
    // returned then also fails the size check in ExpectSamePicture.
    if (setjmp(png_jmpbuf(p))) {
        ADD_FAILURE() << "libpng cannot read the picture";
        png_destroy_read_struct(&p, &info, nullptr);
        return {};
    }
    png_set_read_fn(p, &state, ReadBytes);
    png_read_info(p, info);
    // Expands palettes to colours, grey below 8 bits to 8, and tRNS to an alpha channel. These
    // requests must come after png_read_info and before png_read_update_info, which puts them into
    // effect.
    png_set_expand(p);
    png_set_strip_16(p);
    png_set_gray_to_rgb(p);
    // Adds an opaque alpha where the picture has none, so every pixel takes 4 bytes, as the size
    // of rgba assumes.
    png_set_filler(p, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(p);
    png_read_update_info(p, info);
    picture.width = png_get_image_width(p, info);
    picture.height = png_get_image_height(p, info);
    rgba.resize(size_t{picture.width} * picture.height * 4);
    // The pointers lead into rgba, which must not be resized from here on. libpng needs the whole
    // picture at once because interlaced passes return to the same rows.
    for (uint32_t y = 0; y < picture.height; ++y)
        rows.push_back(rgba.data() + size_t{y} * picture.width * 4);
    png_read_image(p, rows.data());
    png_destroy_read_struct(&p, &info, nullptr);

    picture.bgr.resize(size_t{picture.width} * picture.height * 3);
    // Turns red, green, blue, alpha into blue, green, red. A fully transparent pixel becomes 0x33,
    // 0x66, 0x99, the background's bytes from the highest colour byte down.
    for (size_t i = 0; i < size_t{picture.width} * picture.height; ++i) {
        const uint8_t* in = &rgba[4 * i];
        picture.bgr[3 * i] = Blend(in[2], kBackground >> 16 & 0xFF, in[3]);
        picture.bgr[3 * i + 1] = Blend(in[1], kBackground >> 8 & 0xFF, in[3]);
        picture.bgr[3 * i + 2] = Blend(in[0], kBackground & 0xFF, in[3]);
    }
    return picture;
}

void ExpectSamePicture(const Picture& ours, const Picture& reference) {
    ASSERT_EQ(ours.width, reference.width);
    ASSERT_EQ(ours.height, reference.height);
    // Stops at the first difference, so a wrong picture gives one message. At width 37, byte 400
    // belongs to pixel 133, which is reported as (22, 3), byte 1: green.
    for (size_t i = 0; i < ours.bgr.size(); ++i) {
        const size_t pixel = i / 3;
        ASSERT_EQ(ours.bgr[i], reference.bgr[i])
            << "pixel (" << pixel % ours.width << ", " << pixel / ours.width << "), byte " << i % 3;
    }
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PngDecoder, ConformancePicturesMatchLibpng) {
    const std::filesystem::path folder = std::filesystem::path(WALLVANE_FIXTURES) / "pngsuite";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".png")
            files.push_back(entry.path());
    }
    // Without a minimum, a folder holding no pictures would pass with nothing compared.
    ASSERT_GE(files.size(), 30u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> png = ReadFile(file);
        // A mismatch ends only the helper, so the remaining files are still compared.
        ExpectSamePicture(Decode(png), Reference(png));
    }
}

struct Form {
    // PNG's own numbers: 0 grey, 2 truecolour, 3 palette, 4 grey with alpha, 6 truecolour with
    // alpha. The format allows tRNS for the first three only.
    uint8_t colorType;
    uint8_t bitDepth;
    bool withTrns;
};

// The palette for a depth: every index has an entry.
std::vector<uint8_t> TestPalette(uint8_t bitDepth) {
    std::vector<uint8_t> palette;
    // The casts wrap modulo 256: entry 7 has red 259 - 256 = 3, green 178, blue 75. As 37 is odd,
    // even 256 entries all differ in red.
    for (int i = 0; i < (1 << bitDepth); ++i) {
        palette.push_back(static_cast<uint8_t>(i * 37));
        palette.push_back(static_cast<uint8_t>(255 - i * 11));
        palette.push_back(static_cast<uint8_t>(i * 5 + 40));
    }
    return palette;
}

// A tRNS chunk for the form: for grey and truecolour the colour of the first
// pixel of the test rows, so that some pixels are transparent; for a palette
// falling opacities for the first entries.
std::vector<uint8_t> TestTrns(const PngSpec& spec, const std::vector<uint8_t>& rows) {
    if (spec.colorType == 3) {
        std::vector<uint8_t> alpha;
        // Nine entries run from 255 down to 15; a tenth would wrap round. Palette entries beyond
        // the end of a tRNS chunk are opaque.
        for (int i = 0; i < std::min(1 << spec.bitDepth, 9); ++i)
            alpha.push_back(static_cast<uint8_t>(255 - i * 30));
        return alpha;
    }
    const int samples = spec.colorType == 0 ? 1 : 3;
    std::vector<uint8_t> trns;
    for (int s = 0; s < samples; ++s) {
        // tRNS holds two bytes a sample, high byte first, at every depth. 16-bit rows have the
        // same layout, so their bytes are copied as they are.
        if (spec.bitDepth == 16) {
            trns.push_back(rows[static_cast<size_t>(2 * s)]);
            trns.push_back(rows[static_cast<size_t>(2 * s + 1)]);
        } else {
            // The leftmost pixel sits in the highest bits: at depth 1 the shift is 7, and a first
            // byte of 0xA0 gives sample 1.
            const unsigned shift = 8u - spec.bitDepth;
            trns.push_back(0);
            trns.push_back(static_cast<uint8_t>(spec.bitDepth == 8 ? rows[static_cast<size_t>(s)]
                                                                   : rows[0] >> shift));
        }
    }
    return trns;
}

TEST(PngDecoder, EveryFormAndSizeMatchesLibpng) {
    const Form forms[] = {
        {0, 1, false}, {0, 2, false},  {0, 4, false}, {0, 8, false},  {0, 16, false}, {0, 1, true},
        {0, 8, true},  {0, 16, true},  {2, 8, false}, {2, 16, false}, {2, 8, true},   {2, 16, true},
        {3, 1, false}, {3, 2, false},  {3, 4, false}, {3, 8, false},  {3, 2, true},   {3, 8, true},
        {4, 8, false}, {4, 16, false}, {6, 8, false}, {6, 16, false},
    };
    // Sizes around the interlacing's 8 x 8 blocks, where passes are empty.
    const uint32_t sizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {3, 5}, {8, 8}, {17, 13}};
    for (const Form& form : forms) {
        for (const auto& size : sizes) {
            // Interlaced, a 1 x 1 picture has pixels in the first of the seven passes alone.
            for (const bool interlaced : {false, true}) {
                PngSpec spec;
                spec.width = size[0];
                spec.height = size[1];
                spec.colorType = form.colorType;
                spec.bitDepth = form.bitDepth;
                spec.interlaced = interlaced;
                if (form.colorType == 3)
                    spec.palette = TestPalette(form.bitDepth);
                // The rows must exist before TestTrns, which takes the transparent colour from
                // their first pixel.
                const std::vector<uint8_t> rows = PngTestRows(spec);
                if (form.withTrns)
                    spec.trns = TestTrns(spec, rows);
                SCOPED_TRACE("colour type " + std::to_string(form.colorType) + ", " +
                             std::to_string(form.bitDepth) + " bits" +
                             (form.withTrns ? ", tRNS" : "") + ", " + std::to_string(size[0]) +
                             " x " + std::to_string(size[1]) + (interlaced ? ", interlaced" : ""));
                const std::vector<uint8_t> png = MakePng(spec, rows);
                ExpectSamePicture(Decode(png), Reference(png));
                // An ASSERT in the helper returns from the helper alone; without this check the
                // loops would go on through the other combinations.
                if (testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
}

// An interlaced picture larger than the decoder's band is decoded once per
// band; its rows still come top down, once each, and match. Bands of one
// row, of a few rows that do not divide the height, and of about half.
TEST(PngDecoder, InterlacedPictureLargerThanOneBandMatchesLibpng) {
    for (const uint8_t colorType : {2, 6}) {
        PngSpec spec;
        spec.colorType = colorType;
        spec.width = 37;
        spec.height = 29;
        spec.interlaced = true;
        const size_t rowBytes = size_t{spec.width} * (colorType == 6 ? 4 : 3);
        const std::vector<uint8_t> png = MakePng(spec, PngTestRows(spec));
        const Picture reference = Reference(png);
        for (const size_t bandRows : {1, 3, 8, 15}) {
            SCOPED_TRACE("colour type " + std::to_string(colorType) + ", bands of " +
                         std::to_string(bandRows) + " rows");
            // The extra half row makes the budget no whole number of rows: for colour type 2 and
            // three rows it is 333 + 55 = 388 bytes, and the 29 rows then need ten bands, the last
            // of two rows.
            ExpectSamePicture(Decode(png, bandRows * rowBytes + rowBytes / 2), reference);
        }
    }
}

TEST(PngDecoder, HeaderGivesTheSizeBeforeDecoding) {
    PngSpec spec;
    spec.width = 21;
    spec.height = 4;
    const std::vector<uint8_t> png = MakePng(spec, PngTestRows(spec));
    BytesInputFile file(png);
    PngDecoder decoder(file);
    const PngDecoder::Size size = decoder.Header();
    EXPECT_EQ(size.width, 21u);
    EXPECT_EQ(size.height, 4u);
    PictureSink sink;
    // Decoding on the same decoder must still work after Header has already read from the file.
    decoder.Decode(kBackground, sink);
    EXPECT_EQ(sink.picture.width, 21u);
    EXPECT_EQ(sink.ends, 1);
}

// A file that ends before its size could not be read: not a cut picture.
TEST(PngDecoder, FileUnreadableBeforeItsEndIsAReadError) {
    // The stated return type copies the message; a deduced const char* would outlive the exception
    // that owns the text.
    const auto failure = [](InputFile& file) -> std::string {
        PictureSink sink;
        try {
            PngDecoder(file).Decode(kBackground, sink);
        } catch (const Error& error) {
            // End tells the sink that the picture is complete, so a failed decoding must not call
            // it, even if rows were handed out before.
            EXPECT_EQ(sink.ends, 0);
            return error.what();
        }
        return "no failure";
    };
    PngSpec spec;
    spec.width = 30;
    spec.height = 20;
    for (const bool interlaced : {false, true}) {
        spec.interlaced = interlaced;
        const std::vector<uint8_t> png = MakePng(spec, PngTestRows(spec));
        // 20 bytes stop inside the header, after the width and before the height. The other length
        // loses the 12-byte IEND chunk and the 8 bytes before it, so the failure comes late.
        for (const size_t readable : {size_t{20}, png.size() - 20}) {
            SCOPED_TRACE(std::to_string(readable) + (interlaced ? " interlaced" : ""));
            // Both files give the same leading bytes. This one keeps its full size but fails to
            // read beyond them, while the cut one really ends there, and the messages must tell
            // the two apart.
            BytesInputFile unreadable(png, readable);
            EXPECT_EQ(failure(unreadable), "Stream read error");
            BytesInputFile cut(std::vector<uint8_t>(png.begin(), png.begin() + readable));
            EXPECT_EQ(failure(cut), "PNG error: end of stream");
        }
    }
}

TEST(PngDecoder, OnlyThePngSignatureLooksLikePng) {
    PngSpec spec;
    const std::vector<uint8_t> png = MakePng(spec, PngTestRows(spec));
    EXPECT_TRUE(LooksLikePng(png.data(), png.size()));
    // The signature is 8 bytes long, so 7 matching bytes are not enough.
    EXPECT_FALSE(LooksLikePng(png.data(), 7));
    std::vector<uint8_t> other = png;
    // The second signature byte is a capital P; the rest stays intact, so this byte alone must
    // decide.
    other[1] = 'p';
    EXPECT_FALSE(LooksLikePng(other.data(), other.size()));
}

} // namespace
} // namespace wv
