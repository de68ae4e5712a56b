// DecodeJpeg through BmpFileSink, checked against the bitmap layout and, pixel
// for pixel, against djpeg (the same library's own decoder program).
#include "bmp_file.h"
#include "bmp_fixtures.h"
#include "error.h"
#include "file_util.h"
#include "image.h"
#include "jpeg_decoder.h"
#include "jpeg_fixtures.h"
#include "memory_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include <jerror.h>
#include <jpeglib.h> // jerror.h needs its types

namespace wv {
namespace {

std::vector<uint8_t> DecodeToBmp(const std::vector<uint8_t>& jpeg, bool screenAbove8Bits) {
    MemoryFileSystem files;
    auto out = files.CreateReplacing("C:\\wallpaper.bmp");
    BmpFileSink sink(*out);
    DecodeJpeg(jpeg.data(), jpeg.size(), screenAbove8Bits, sink);
    out->Commit();
    return *files.Content("C:\\wallpaper.bmp");
}

// Keeps what the decoder hands out, or makes in the room it is given.
struct RecordingSink : ImageSink {
    void Begin(const ImageFormat& f) override {
        ++begins;
        format = f;
    }
    void Row(uint32_t y, const uint8_t* pixels) override {
        rowsSeen.push_back(y);
        rows.emplace_back(pixels, pixels + RowBytes());
    }
    uint8_t* RowRoom(uint32_t& count, size_t& stride) override {
        if (roomRows == 0)
            return nullptr;
        count = std::min(count, roomRows);
        stride = roomStride = RowBytes() + 5;
        room.assign(roomStride * count, 0xEE);
        return room.data();
    }
    void RowsPut(uint32_t y, uint32_t count) override {
        rowsPut += count;
        for (uint32_t i = 0; i < count; ++i)
            Row(y + i, room.data() + roomStride * i);
    }
    void End() override { ++ends; }
    size_t RowBytes() const {
        return size_t{format.width} * static_cast<size_t>(format.bitsPerPixel) / 8;
    }

    // Room for at most this many rows, each 5 bytes further on than its
    // length; none when 0.
    uint32_t roomRows = 0;
    std::vector<uint8_t> room;
    size_t roomStride = 0;
    size_t rowsPut = 0;
    int begins = 0;
    int ends = 0;
    ImageFormat format;
    std::vector<uint32_t> rowsSeen;
    std::vector<std::vector<uint8_t>> rows;
};

// The message DecodeJpeg fails with; "" when it succeeds.
std::string DecodeError(const std::vector<uint8_t>& jpeg, bool screenAbove8Bits,
                        RecordingSink* sink = nullptr) {
    RecordingSink local;
    try {
        DecodeJpeg(jpeg.data(), jpeg.size(), screenAbove8Bits, sink ? *sink : local);
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

std::string JpegError(int code) { return Format("JPEG error #%d", code); }

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// djpeg's BMP of the JPEG, made with the given options.
std::vector<uint8_t> Djpeg(const std::vector<uint8_t>& jpeg, const std::string& options) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("wvdjpeg-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(dir);
    const auto in = dir / "in.jpg";
    const auto out = dir / "out.bmp";
    {
        std::ofstream file(in, std::ios::binary);
        file.write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
    }
    const std::string command = "djpeg " + options + " -bmp -outfile '" + out.string() + "' '" +
                                in.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    // Exit code 2: warnings only (a file cut short).
    EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2))
        << command << " gave " << status << " (is djpeg installed? libjpeg-turbo-progs)";
    std::vector<uint8_t> bmp = ReadFile(out);
    std::filesystem::remove_all(dir);
    return bmp;
}

TEST(JpegDecoder, OnePixelColourPictureGivesA58ByteTrueColourBitmap) {
    const std::vector<uint8_t> jpeg =
        MakeJpeg(1, 1, JpegColor::Color, FlatPicture(1, 1, {200, 100, 50}), {.quality = 100});
    const std::vector<uint8_t> bmp = DecodeToBmp(jpeg, true);
    ASSERT_EQ(bmp.size(), 58u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 2), 58u);  // bfSize
    EXPECT_EQ(U32(bmp, 6), 0u);   // reserved
    EXPECT_EQ(U32(bmp, 10), 54u); // bfOffBits
    EXPECT_EQ(U32(bmp, 14), 40u); // biSize
    EXPECT_EQ(U32(bmp, 18), 1u);  // width
    EXPECT_EQ(U32(bmp, 22), 1u);  // height
    EXPECT_EQ(U16(bmp, 26), 1u);  // planes
    EXPECT_EQ(U16(bmp, 28), 24u); // bit count
    EXPECT_EQ(U32(bmp, 30), 0u);  // compression
    EXPECT_EQ(U32(bmp, 34), 4u);  // biSizeImage
    EXPECT_EQ(U32(bmp, 38), 0u);  // pixels per metre
    EXPECT_EQ(U32(bmp, 42), 0u);
    EXPECT_EQ(U32(bmp, 46), 0u);  // biClrUsed
    EXPECT_EQ(U32(bmp, 50), 0u);  // biClrImportant
    EXPECT_NEAR(bmp[54], 50, 3);  // blue
    EXPECT_NEAR(bmp[55], 100, 3); // green
    EXPECT_NEAR(bmp[56], 200, 3); // red
    EXPECT_EQ(bmp[57], 0);
}

TEST(JpegDecoder, RowsArePaddedWithZerosToTheStride) {
    const std::vector<uint8_t> jpeg =
        MakeJpeg(3, 2, JpegColor::Color, FlatPicture(3, 2, {250, 250, 250}));
    const std::vector<uint8_t> bmp = DecodeToBmp(jpeg, true);
    ASSERT_EQ(bmp.size(), 54u + 2 * 12);
    EXPECT_EQ(U32(bmp, 34), 24u);
    for (size_t row = 0; row < 2; ++row) {
        for (size_t i = 0; i < 9; ++i)
            EXPECT_NEAR(bmp[54 + row * 12 + i], 250, 3);
        for (size_t i = 9; i < 12; ++i)
            EXPECT_EQ(bmp[54 + row * 12 + i], 0);
    }
}

TEST(JpegDecoder, GreyPictureGivesAnEightBitBitmapWithAGreyTable) {
    const std::vector<uint8_t> jpeg = MakeJpeg(5, 4, JpegColor::Grey, TestPicture(5, 4, 1));
    for (bool screenAbove8Bits : {true, false}) {
        const std::vector<uint8_t> bmp = DecodeToBmp(jpeg, screenAbove8Bits);
        ASSERT_EQ(bmp.size(), 1078u + 4 * 8);
        EXPECT_EQ(U32(bmp, 2), bmp.size());
        EXPECT_EQ(U32(bmp, 10), 1078u);
        EXPECT_EQ(U16(bmp, 28), 8u);
        EXPECT_EQ(U32(bmp, 34), 32u);
        EXPECT_EQ(U32(bmp, 46), 256u);
        // 236 greys spread evenly from black to white, then unused entries.
        for (size_t i = 0; i < 256; ++i) {
            const size_t at = 54 + 4 * i;
            const int grey = i < 236 ? static_cast<int>((i * 255 + 235 / 2) / 235) : 0;
            EXPECT_EQ(bmp[at], grey) << i;
            EXPECT_EQ(bmp[at + 1], grey) << i;
            EXPECT_EQ(bmp[at + 2], grey) << i;
            EXPECT_EQ(bmp[at + 3], 0) << i;
        }
        for (size_t row = 0; row < 4; ++row) {
            EXPECT_LT(bmp[1078 + row * 8 + 4], 236);
            for (size_t i = 5; i < 8; ++i)
                EXPECT_EQ(bmp[1078 + row * 8 + i], 0);
        }
    }
}

struct ReferenceCase {
    const char* name;
    uint32_t width, height;
    JpegColor color;
    JpegOptions options;
    bool screenAbove8Bits;
    const char* djpegOptions;
    size_t cutTo = 0; // keep only this many bytes of the file; 0: all
};

void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

class JpegMatchesDjpeg : public testing::TestWithParam<ReferenceCase> {};

TEST_P(JpegMatchesDjpeg, ByteForByte) {
    const ReferenceCase& c = GetParam();
    const int components = JpegComponents(c.color);
    std::vector<uint8_t> jpeg =
        MakeJpeg(c.width, c.height, c.color, TestPicture(c.width, c.height, components), c.options);
    if (c.cutTo) {
        ASSERT_LT(c.cutTo, jpeg.size());
        jpeg.resize(c.cutTo);
    }
    const std::vector<uint8_t> ours = DecodeToBmp(jpeg, c.screenAbove8Bits);
    const std::vector<uint8_t> reference = Djpeg(jpeg, c.djpegOptions);
    ASSERT_EQ(ours.size(), reference.size());
    // djpeg leaves biSizeImage 0, which the format allows; ours is the size.
    EXPECT_EQ(U32(ours, 34), ours.size() - U32(ours, 10));
    EXPECT_EQ(U32(reference, 34), 0u);
    size_t differences = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        differences += (i < 34 || i >= 38) && ours[i] != reference[i];
    EXPECT_EQ(differences, 0u);
}

const ReferenceCase kReferenceCases[] = {
    {"Baseline", 37, 23, JpegColor::Color, {}, true, ""},
    {"FullChroma", 16, 9, JpegColor::Color, {.fullChroma = true}, true, ""},
    {"Progressive", 45, 31, JpegColor::Color, {.progressive = true}, true, ""},
    {"Arithmetic", 29, 40, JpegColor::Color, {.arithmetic = true}, true, ""},
    {"ProgressiveArithmetic",
     29,
     17,
     JpegColor::Color,
     {.progressive = true, .arithmetic = true},
     true,
     ""},
    {"RestartMarkers", 64, 64, JpegColor::Color, {.restartRows = 1}, true, ""},
    {"TallerThanABatch", 300, 200, JpegColor::Color, {.quality = 75}, true, ""},
    {"QuantisedColour", 61, 47, JpegColor::Color, {}, false, "-colors 236"},
    {"QuantisedProgressive", 40, 30, JpegColor::Color, {.progressive = true}, false, "-colors 236"},
    {"Grey", 33, 21, JpegColor::Grey, {}, true, "-colors 236"},
    {"GreyOnEightBitScreen", 33, 21, JpegColor::Grey, {}, false, "-colors 236"},
    {"GreyProgressive", 50, 50, JpegColor::Grey, {.progressive = true}, true, "-colors 236"},
    {"CutShort", 120, 80, JpegColor::Color, {}, true, "", 1500},
    {"CutShortProgressive", 120, 80, JpegColor::Color, {.progressive = true}, true, "", 1000},
    {"CutShortQuantised", 120, 80, JpegColor::Color, {}, false, "-colors 236", 1500},
};

INSTANTIATE_TEST_SUITE_P(Cases, JpegMatchesDjpeg, testing::ValuesIn(kReferenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FourComponentCase {
    const char* name;
    JpegColor color;
    bool adobeMarker;
    std::vector<uint8_t> stored; // c, m, y, k as given to the compressor
    std::vector<uint8_t> bgr;    // expected
};

TEST(JpegDecoder, FourComponentPicturesBecomeTrueColour) {
    const FourComponentCase cases[] = {
        // Plain ink amounts: 0 = no ink.
        {"plain red", JpegColor::Cmyk, false, {0, 255, 255, 0}, {0, 0, 255}},
        {"plain cyan", JpegColor::Cmyk, false, {255, 0, 0, 0}, {255, 255, 0}},
        {"plain half black", JpegColor::Cmyk, false, {0, 0, 0, 128}, {127, 127, 127}},
        {"plain mix", JpegColor::Cmyk, false, {51, 102, 153, 64}, {76, 114, 153}},
        // Adobe's inverted form: 255 = no ink.
        {"Adobe red", JpegColor::Cmyk, true, {255, 0, 0, 255}, {0, 0, 255}},
        {"Adobe half black", JpegColor::Cmyk, true, {255, 255, 255, 128}, {128, 128, 128}},
        {"Adobe mix", JpegColor::Cmyk, true, {204, 153, 102, 191}, {76, 115, 153}},
        {"YCCK red", JpegColor::Ycck, true, {255, 0, 0, 255}, {0, 0, 255}},
        {"YCCK mix", JpegColor::Ycck, true, {204, 153, 102, 191}, {76, 115, 153}},
    };
    for (const FourComponentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> jpeg =
            MakeJpeg(9, 7, c.color, FlatPicture(9, 7, c.stored),
                     {.quality = 100, .adobeMarker = c.adobeMarker, .fullChroma = true});
        for (bool screenAbove8Bits : {true, false}) {
            RecordingSink sink;
            ASSERT_EQ(DecodeError(jpeg, screenAbove8Bits, &sink), "");
            EXPECT_EQ(sink.format.bitsPerPixel, 24);
            EXPECT_TRUE(sink.format.colorTable.empty());
            ASSERT_EQ(sink.rows.size(), 7u);
            for (const auto& row : sink.rows) {
                for (size_t x = 0; x < 9; ++x) {
                    for (size_t i = 0; i < 3; ++i)
                        EXPECT_NEAR(row[3 * x + i], c.bgr[i], 3) << "pixel " << x << " byte " << i;
                }
            }
        }
    }
}

// A JPEG read from a file after the first head bytes, a piece of 64 KiB at a
// time: the same rows as from memory, whatever the head, for a file of
// several pieces and for one cut short; the same failure for an empty file;
// and a file that ends before its size fails as a read.
TEST(JpegDecoder, FromAFileAsTheLibraryAsks) {
    const std::vector<uint8_t> large =
        MakeJpeg(640, 480, JpegColor::Color, TestPicture(640, 480, 3), {.quality = 98});
    ASSERT_GT(large.size(), size_t{2} << 16);
    std::vector<uint8_t> whole = MakeJpeg(120, 80, JpegColor::Color, TestPicture(120, 80, 3));
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + 1500);
    const auto fromFile = [](const std::vector<uint8_t>& bytes, size_t headBytes,
                             std::optional<uint64_t> readLimit, RecordingSink& sink) {
        BytesInputFile file(bytes, readLimit);
        const std::vector<uint8_t> head = ReadFileStart(file, headBytes);
        try {
            DecodeJpeg(head, file, true, sink);
        } catch (const Error& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    for (const std::vector<uint8_t>* bytes : {&large, &cut}) {
        RecordingSink memory;
        ASSERT_EQ(DecodeError(*bytes, true, &memory), "");
        for (const size_t head : {size_t{0}, size_t{100}, bytes->size() / 2, bytes->size()}) {
            SCOPED_TRACE(Format("%zu bytes, head of %zu", bytes->size(), head));
            RecordingSink sink;
            EXPECT_EQ(fromFile(*bytes, head, std::nullopt, sink), "");
            EXPECT_EQ(sink.ends, 1);
            EXPECT_EQ(sink.rowsSeen, memory.rowsSeen);
            EXPECT_TRUE(sink.rows == memory.rows);
        }
    }
    RecordingSink none;
    EXPECT_EQ(fromFile({}, 0, std::nullopt, none), JpegError(JERR_INPUT_EMPTY));
    for (const uint64_t limit :
         {uint64_t{1000}, uint64_t{large.size() / 2}, uint64_t{large.size() - 1}}) {
        SCOPED_TRACE(limit);
        RecordingSink sink;
        EXPECT_EQ(fromFile(large, 100, limit, sink), "Stream read error");
        EXPECT_EQ(sink.ends, 0);
    }
}

TEST(JpegDecoder, RowsGoToTheSinkTopDownOnce) {
    const std::vector<uint8_t> jpeg = MakeJpeg(20, 37, JpegColor::Color, TestPicture(20, 37, 3));
    RecordingSink sink;
    ASSERT_EQ(DecodeError(jpeg, true, &sink), "");
    EXPECT_EQ(sink.begins, 1);
    EXPECT_EQ(sink.ends, 1);
    EXPECT_EQ(sink.format.width, 20u);
    EXPECT_EQ(sink.format.height, 37u);
    ASSERT_EQ(sink.rowsSeen.size(), 37u);
    for (uint32_t y = 0; y < 37; ++y)
        EXPECT_EQ(sink.rowsSeen[y], y);
}

// A 12-bit file: the library here decodes 8-bit samples only.
std::vector<uint8_t> TwelveBitJpeg() {
    std::vector<uint8_t> jpeg = MakeJpeg(8, 8, JpegColor::Grey, TestPicture(8, 8, 1));
    jpeg[FindFrameHeader(jpeg)] = 12;
    return jpeg;
}

TEST(JpegDecoder, WhatTheLibraryCannotDecodeFailsWithItsCode) {
    const std::vector<uint8_t> good = MakeJpeg(16, 16, JpegColor::Color, TestPicture(16, 16, 3));
    const std::string text = "This is not a picture.\r\n";
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int code;
    } cases[] = {
        {"empty", {}, JERR_INPUT_EMPTY},
        {"text", std::vector<uint8_t>(text.begin(), text.end()), JERR_NO_SOI},
        {"bitmap", DecodeToBmp(good, true), JERR_NO_SOI},
        {"start marker only", {0xFF, 0xD8}, JERR_NO_IMAGE},
        {"12-bit", TwelveBitJpeg(), JERR_BAD_PRECISION},
    };
    for (const auto& c : cases) {
        for (bool screenAbove8Bits : {true, false}) {
            RecordingSink sink;
            EXPECT_EQ(DecodeError(c.bytes, screenAbove8Bits, &sink), JpegError(c.code)) << c.name;
            EXPECT_EQ(sink.begins, 0) << c.name;
        }
    }
}

TEST(JpegDecoder, APictureTooLargeForABitmapFailsBeforeDecoding) {
    for (bool progressive : {false, true}) {
        std::vector<uint8_t> jpeg = MakeJpeg(16, 16, JpegColor::Color, TestPicture(16, 16, 3),
                                             {.progressive = progressive});
        SetJpegSize(jpeg, 65500, 65500);
        RecordingSink sink;
        // A progressive picture this size would need gigabytes of coefficients
        // from the library; the size check comes first.
        EXPECT_EQ(DecodeError(jpeg, true, &sink), "Out of system resources") << progressive;
        EXPECT_EQ(sink.begins, 0);
    }
}

TEST(JpegDecoder, ThePicturesTheLibraryMustHoldWholeAreCapped) {
    // 35000 × 35000 fits a 64-bit program's bitmap (3.7 GB at 24 bits), but
    // quantising it needs the decoded picture whole, and a progressive one its
    // coefficients: 3.7 GB either way, more than the library may take.
    if (!BitmapFits(35000, 35000, 24))
        GTEST_SKIP() << "a 32-bit program refuses this size before the library";
    for (bool progressive : {false, true}) {
        const bool screenAbove8Bits = progressive;
        std::vector<uint8_t> jpeg = MakeJpeg(16, 16, JpegColor::Color, TestPicture(16, 16, 3),
                                             {.progressive = progressive});
        SetJpegSize(jpeg, 35000, 35000);
        RecordingSink sink;
        EXPECT_EQ(DecodeError(jpeg, screenAbove8Bits, &sink), JpegError(JERR_NO_BACKING_STORE))
            << progressive;
        EXPECT_EQ(sink.begins, 0);
    }
}

TEST(JpegDecoder, WhatTheSinkThrowsEndsTheDecoding) {
    struct FailingSink : RecordingSink {
        void Row(uint32_t y, const uint8_t* pixels) override {
            RecordingSink::Row(y, pixels);
            if (y == 5)
                throw Error("Stream write error");
        }
    };
    const std::vector<uint8_t> jpeg =
        MakeJpeg(30, 30, JpegColor::Color, TestPicture(30, 30, 3), {.progressive = true});
    FailingSink sink;
    EXPECT_EQ(DecodeError(jpeg, true, &sink), "Stream write error");
    EXPECT_EQ(sink.rowsSeen.size(), 6u);
    EXPECT_EQ(sink.ends, 0);
}

// A sink that can use less than the whole picture gets it reduced by the
// strongest of 1/2, 1/4 and 1/8 that keeps at least what it asked for; the
// library rounds reduced sizes up.
TEST(JpegDecoder, ReducesThePictureAsFarAsTheSinkAllows) {
    struct WantingSink : RecordingSink {
        uint32_t wantWidth = 0, wantHeight = 0;
        void LeastUsefulSize(uint32_t& width, uint32_t& height) override {
            width = wantWidth;
            height = wantHeight;
        }
    };
    struct Case {
        uint32_t wantWidth, wantHeight;
        uint32_t width, height; // of the picture handed out
    };
    // The picture is 203 x 101.
    const Case cases[] = {
        {203, 101, 203, 101}, {150, 10, 203, 101}, {102, 51, 102, 51}, {102, 52, 203, 101},
        {51, 26, 51, 26},     {40, 20, 51, 26},    {26, 13, 26, 13},   {1, 1, 26, 13},
    };
    const std::vector<uint8_t> jpeg =
        MakeJpeg(203, 101, JpegColor::Color, TestPicture(203, 101, 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wantWidth) + " x " + std::to_string(c.wantHeight));
        WantingSink sink;
        sink.wantWidth = c.wantWidth;
        sink.wantHeight = c.wantHeight;
        EXPECT_EQ("", DecodeError(jpeg, true, &sink));
        EXPECT_EQ(c.width, sink.format.width);
        EXPECT_EQ(c.height, sink.format.height);
        EXPECT_EQ(c.height, sink.rows.size());
    }
}

// A sink that reads part of the picture gets there, bit for bit, what a full decoding gives, in
// every layout the library can crop and skip; whole rows above and below the part are left out.
// A quantised result (grey pictures, an 8-bit screen) and a progressive file are decoded whole.
TEST(JpegDecoder, APartIsDecodedAloneAsInTheFullDecoding) {
    struct PartSink : RecordingSink {
        PictureWindow part;
        PictureWindow ShownPart(uint32_t, uint32_t) override { return part; }
    };
    struct Layout {
        const char* name;
        JpegColor color;
        JpegOptions options;
        bool screenAbove8Bits = true;
        bool whole = false; // decoded whole whatever the sink reads
        // Cut short to this share of its bytes: the scans of a progressive file that are
        // missing leave coefficients that the library's block smoothing estimates.
        double kept = 1.0;
    };
    JpegOptions full;
    full.fullChroma = true;
    JpegOptions progressive;
    progressive.progressive = true;
    JpegOptions progressiveFull = progressive;
    progressiveFull.fullChroma = true;
    JpegOptions arithmetic;
    arithmetic.arithmetic = true;
    JpegOptions restarts;
    restarts.restartRows = 1;
    const Layout layouts[] = {
        {"4:2:0", JpegColor::Color, {}},
        {"4:4:4", JpegColor::Color, full},
        {"progressive 4:2:0", JpegColor::Color, progressive, true, true},
        {"progressive 4:4:4 cut short", JpegColor::Color, progressiveFull, true, true, 0.4},
        {"arithmetic", JpegColor::Color, arithmetic},
        {"restart markers", JpegColor::Color, restarts},
        {"CMYK", JpegColor::Cmyk, {}},
        {"YCCK", JpegColor::Ycck, {}},
        {"grey", JpegColor::Grey, {}, true, true},
        {"8-bit screen", JpegColor::Color, {}, false, true},
    };
    constexpr uint32_t kWidth = 203, kHeight = 157;
    // Some made straight in the sink's room, a few rows at a time (the whole
    // picture too).
    const std::pair<PictureWindow, uint32_t> parts[] = {
        {{37, 45, 150, 101}, 0},   // off every block edge
        {{64, 32, 128, 96}, 0},    // on block edges
        {{0, 0, 5, 3}, 0},         // the top-left corner
        {{190, 140, 203, 157}, 0}, // the bottom-right corner
        {{100, 77, 101, 78}, 0},   // one pixel
        {{1, 1, 202, 156}, 0},     // all but the outermost pixels
        {{0, 60, 203, 61}, 0},     // one row, whole
        {{50, 0, 51, 157}, 0},     // one column, whole
        {{37, 45, 150, 101}, 3},   {{0, 0, kWidth, kHeight}, 1}, {{0, 0, kWidth, kHeight}, 3},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::vector<uint8_t> jpeg =
            MakeJpeg(kWidth, kHeight, layout.color,
                     TestPicture(kWidth, kHeight, JpegComponents(layout.color)), layout.options);
        jpeg.resize(static_cast<size_t>(static_cast<double>(jpeg.size()) * layout.kept));
        RecordingSink whole;
        ASSERT_EQ(DecodeError(jpeg, layout.screenAbove8Bits, &whole), "");
        for (const auto& [p, roomRows] : parts) {
            SCOPED_TRACE(Format("part %u,%u to %u,%u%s", p.left, p.top, p.right, p.bottom,
                                roomRows ? ", made in the sink's room" : ""));
            PartSink sink;
            sink.part = p;
            sink.roomRows = roomRows;
            ASSERT_EQ(DecodeError(jpeg, layout.screenAbove8Bits, &sink), "");
            EXPECT_EQ(sink.begins, 1);
            EXPECT_EQ(sink.ends, 1);
            // Four components are converted on their way: those rows come by Row.
            const bool converted =
                layout.color == JpegColor::Cmyk || layout.color == JpegColor::Ycck;
            EXPECT_EQ(sink.rowsPut, roomRows && !converted ? sink.rows.size() : 0u);
            EXPECT_EQ(sink.format.width, kWidth);
            EXPECT_EQ(sink.format.height, kHeight);
            EXPECT_EQ(sink.format.colorTable, whole.format.colorTable);
            ASSERT_FALSE(sink.rowsSeen.empty());
            // Top down, each once, and no gap over the part.
            for (size_t i = 1; i < sink.rowsSeen.size(); ++i)
                ASSERT_EQ(sink.rowsSeen[i], sink.rowsSeen[i - 1] + 1);
            const uint32_t first = sink.rowsSeen.front();
            ASSERT_LE(first, p.top);
            ASSERT_GE(sink.rowsSeen.back() + 1, p.bottom);
            if (layout.whole) {
                EXPECT_EQ(sink.rows, whole.rows);
                continue;
            }
            // Rows far enough above or below the part are never decoded.
            if (p.top > 32)
                EXPECT_GT(first, 0u);
            if (p.bottom + 8 <= kHeight)
                EXPECT_LT(sink.rowsSeen.back() + 1, kHeight);
            const size_t bytes = static_cast<size_t>(sink.format.bitsPerPixel) / 8;
            size_t differing = 0;
            for (uint32_t y = p.top; y < p.bottom; ++y) {
                const std::vector<uint8_t>& got = sink.rows[y - first];
                const std::vector<uint8_t>& want = whole.rows[y];
                for (size_t i = p.left * bytes; i < p.right * bytes; ++i)
                    differing += got[i] != want[i];
            }
            EXPECT_EQ(differing, 0u);
        }
    }
}

} // namespace
} // namespace wv
