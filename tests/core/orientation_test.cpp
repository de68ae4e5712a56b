// Photos stood upright by their orientation tag: reading the tag from JPEG's
// Exif segment and PNG's eXIf chunk, turning the rows on their way, and the
// result on one display and in every picture size of the composite.
#include "bmp_fixtures.h"
#include "catalogue.h"
#include "engine_fixture.h"
#include "error.h"
#include "exif_fixtures.h"
#include "jpeg_decoder.h"
#include "jpeg_fixtures.h"
#include "orientation.h"
#include "png_decoder.h"
#include "png_fixtures.h"
#include "turned_picture.h"
#include "wallpaper_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace wv {
namespace {

using Rgb = uint32_t; // 0x00RRGGBB

constexpr const char* kPictures = "C:\\Pics";
constexpr const char* kTempBitmap = "C:\\Temp\\wallpaper.bmp";

TEST(Orientation, ExifTagInEitherByteOrder) {
    const struct {
        const char* name;
        ExifTag tag;
        Orientation expected;
    } cases[] = {
        {"upright", {ByteOrder::Intel, 1}, Orientation::Upright},
        {"mirroredIntel", {ByteOrder::Intel, 2}, Orientation::Mirrored},
        {"upsideDownMotorola", {ByteOrder::Motorola, 3}, Orientation::UpsideDown},
        {"flippedIntel", {ByteOrder::Intel, 4}, Orientation::Flipped},
        {"transposedMotorola", {ByteOrder::Motorola, 5}, Orientation::Transposed},
        {"rightIntel", {ByteOrder::Intel, 6}, Orientation::TurnedRight},
        {"rightMotorola", {ByteOrder::Motorola, 6}, Orientation::TurnedRight},
        {"transversedIntel", {ByteOrder::Intel, 7}, Orientation::Transversed},
        {"leftMotorola", {ByteOrder::Motorola, 8}, Orientation::TurnedLeft},
        {"zero", {ByteOrder::Intel, 0}, Orientation::Upright},
        {"nine", {ByteOrder::Motorola, 9}, Orientation::Upright},
        {"large", {ByteOrder::Intel, 0x0600}, Orientation::Upright},
        {"longType", {ByteOrder::Intel, 6, 4}, Orientation::Upright},
        {"twoValues", {ByteOrder::Intel, 6, 3, 2}, Orientation::Upright},
        {"cutBeforeValue", {ByteOrder::Intel, 6, 3, 1, 8}, Orientation::Upright},
        {"cutInTag", {ByteOrder::Motorola, 6, 3, 1, 1}, Orientation::Upright},
        {"directoryPastEnd", {ByteOrder::Intel, 6, 3, 1, 0, 0xFFFFFFF0}, Orientation::Upright},
        {"directoryAtEnd", {ByteOrder::Motorola, 6, 3, 1, 0, 60}, Orientation::Upright},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> tiff = ExifTiff(c.tag);
        EXPECT_EQ(ExifOrientation(tiff.data(), tiff.size()), c.expected);
    }
}

TEST(Orientation, DamagedExifBlocksAndNoTag) {
    std::vector<uint8_t> tiff = ExifTiff({ByteOrder::Intel, 6});
    ASSERT_EQ(ExifOrientation(tiff.data(), tiff.size()), Orientation::TurnedRight);
    std::vector<uint8_t> noMark = tiff;
    noMark[1] = 'M';
    std::vector<uint8_t> wrongMagic = tiff;
    wrongMagic[2] = 43;
    std::vector<uint8_t> otherTag = tiff;
    otherTag[22] = 0x13; // the orientation entry's tag becomes 0x0113
    std::vector<uint8_t> manyEntries = tiff;
    manyEntries[8] = 0xFF; // more entries than the block holds, the tag after them
    manyEntries[22] = 0x13;
    const std::vector<uint8_t> cases[] = {noMark, wrongMagic, otherTag, manyEntries,
                                          std::vector<uint8_t>(tiff.begin(), tiff.begin() + 7)};
    for (const auto& bytes : cases)
        EXPECT_EQ(ExifOrientation(bytes.data(), bytes.size()), Orientation::Upright);
    EXPECT_EQ(ExifOrientation(nullptr, 0), Orientation::Upright);
}

TEST(Orientation, JpegSegments) {
    const std::vector<uint8_t> jpeg = MakeJpeg(8, 8, JpegColor::Grey, TestPicture(8, 8, 1));
    const std::vector<uint8_t> right = ExifSegment(ExifTiff({ByteOrder::Intel, 6}));
    const std::vector<uint8_t> left = ExifSegment(ExifTiff({ByteOrder::Motorola, 8}));
    std::vector<uint8_t> xmp = {0xFF, 0xE1, 0, 9, 'h', 't', 't', 'p', ':', '/', '/'};
    std::vector<uint8_t> badLength = right;
    badLength[2] = 0xFF;
    std::vector<uint8_t> notExif = right;
    notExif[7] = 'F';
    std::vector<uint8_t> afterScan = jpeg;
    afterScan.insert(afterScan.end() - 2, right.begin(), right.end());
    std::vector<uint8_t> filled = right;
    filled.insert(filled.begin(), {0xFF, 0xFF});
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        Orientation expected;
    } cases[] = {
        {"afterJfif", WithSegment(jpeg, right, true), Orientation::TurnedRight},
        {"beforeJfif", WithSegment(jpeg, left, false), Orientation::TurnedLeft},
        {"afterXmp", WithSegment(WithSegment(jpeg, right, true), xmp, true),
         Orientation::TurnedRight},
        {"firstExifDecides", WithSegment(WithSegment(jpeg, right, true), left, true),
         Orientation::TurnedLeft},
        {"fillBytes", WithSegment(jpeg, filled, true), Orientation::TurnedRight},
        {"none", jpeg, Orientation::Upright},
        {"lengthPastEnd", WithSegment(jpeg, badLength, true), Orientation::Upright},
        {"otherApp1", WithSegment(jpeg, notExif, true), Orientation::Upright},
        {"afterTheScan", afterScan, Orientation::Upright},
        {"cut", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 2), Orientation::Upright},
        {"notJpeg", {0x89, 'P', 'N', 'G'}, Orientation::Upright},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JpegOrientation(c.bytes.data(), c.bytes.size()), c.expected);
        // Every start of the file tells the same, or that it cannot tell yet.
        for (size_t size = 0; size <= c.bytes.size(); ++size) {
            const std::optional<Orientation> told = JpegOrientationOfStart(c.bytes.data(), size);
            EXPECT_TRUE(!told || *told == c.expected) << "the first " << size << " bytes";
        }
    }
    // A start that ends inside the Exif segment cannot tell; one that holds
    // it can.
    const std::vector<uint8_t> tagged = WithSegment(jpeg, right, true);
    const size_t exifEnd = 2 + 18 + right.size();
    EXPECT_EQ(JpegOrientationOfStart(tagged.data(), exifEnd - 1), std::nullopt);
    EXPECT_EQ(JpegOrientationOfStart(tagged.data(), exifEnd), Orientation::TurnedRight);
}

// The stored pixel that lands at upright (u, v), written out per value as
// the Exif standard describes each, independently of TurnedPicture's rule.
void StoredSource(int orientation, uint32_t w, uint32_t h, uint32_t u, uint32_t v, uint32_t& x,
                  uint32_t& y) {
    switch (orientation) {
    case 2:
        x = w - 1 - u, y = v;
        break;
    case 3:
        x = w - 1 - u, y = h - 1 - v;
        break;
    case 4:
        x = u, y = h - 1 - v;
        break;
    case 5:
        x = v, y = u;
        break;
    case 6:
        x = v, y = h - 1 - u;
        break;
    case 7:
        x = w - 1 - v, y = h - 1 - u;
        break;
    case 8:
        x = w - 1 - v, y = u;
        break;
    default:
        x = u, y = v;
        break;
    }
}

// A picture held whole, pixelBytes per pixel, rows top down.
struct Pixels {
    uint32_t width = 0, height = 0;
    size_t pixelBytes = 3;
    std::vector<uint8_t> bytes;
    const uint8_t* At(uint32_t x, uint32_t y) const {
        return bytes.data() + (size_t{y} * width + x) * pixelBytes;
    }
    Pixels Turned(int orientation) const {
        Pixels out;
        out.pixelBytes = pixelBytes;
        out.width = orientation >= 5 ? height : width;
        out.height = orientation >= 5 ? width : height;
        for (uint32_t v = 0; v < out.height; ++v) {
            for (uint32_t u = 0; u < out.width; ++u) {
                uint32_t x = 0, y = 0;
                StoredSource(orientation, width, height, u, v, x, y);
                out.bytes.insert(out.bytes.end(), At(x, y), At(x, y) + pixelBytes);
            }
        }
        return out;
    }
    std::vector<Rgb> AsRgb() const {
        std::vector<Rgb> out;
        for (size_t i = 0; i < bytes.size(); i += 3)
            out.push_back(Rgb{bytes[i + 2]} << 16 | Rgb{bytes[i + 1]} << 8 | bytes[i]);
        return out;
    }
};

// Keeps what it is given; reads only window (whole picture by default) and,
// when reduced, can use half the width and a quarter of the height; takes
// pieces of rows when takesPieces, counting the writes of each pixel.
struct KeepingSink : ImageSink, RowPieces {
    bool reduced = false;
    bool takesPieces = false;
    int piecesBeforeFailing = -1; // then Piece throws, when not negative
    std::vector<int> writes;
    PictureWindow window{0, 0, ~0u, ~0u};
    uint32_t leastWidth = 0, leastHeight = 0;
    uint32_t askedWidth = 0, askedHeight = 0;
    ImageFormat format;
    Pixels kept;
    std::vector<uint32_t> rows;
    bool ended = false;

    void LeastUsefulSize(uint32_t& width, uint32_t& height) override {
        leastWidth = width;
        leastHeight = height;
        if (reduced) {
            width = (width + 1) / 2;
            height = (height + 3) / 4;
        }
    }
    PictureWindow ShownPart(uint32_t width, uint32_t height) override {
        askedWidth = width;
        askedHeight = height;
        return window;
    }
    void Begin(const ImageFormat& f) override {
        format = f;
        kept.width = f.width;
        kept.height = f.height;
        kept.pixelBytes = static_cast<size_t>(f.bitsPerPixel / 8);
        kept.bytes.assign(size_t{f.width} * f.height * kept.pixelBytes, 0);
        writes.assign(size_t{f.width} * f.height, 0);
    }
    RowPieces* Pieces() override { return takesPieces ? this : nullptr; }
    void Piece(uint32_t y, uint32_t x, const uint8_t* pixels, uint32_t count) override {
        if (piecesBeforeFailing == 0)
            throw Error("Stream write error");
        if (piecesBeforeFailing > 0)
            --piecesBeforeFailing;
        ASSERT_LE(x + count, kept.width);
        ASSERT_LT(y, kept.height);
        std::memcpy(kept.bytes.data() + (size_t{y} * kept.width + x) * kept.pixelBytes, pixels,
                    count * kept.pixelBytes);
        for (uint32_t i = 0; i < count; ++i)
            ++writes[size_t{y} * kept.width + x + i];
    }
    void Row(uint32_t y, const uint8_t* pixels) override {
        rows.push_back(y);
        std::memcpy(kept.bytes.data() + size_t{y} * RowBytes(), pixels, RowBytes());
    }
    void End() override { ended = true; }
    size_t RowBytes() const { return size_t{kept.width} * kept.pixelBytes; }
};

Pixels Numbered(uint32_t width, uint32_t height, size_t pixelBytes) {
    Pixels p{width, height, pixelBytes, {}};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (size_t c = 0; c < pixelBytes; ++c)
                p.bytes.push_back(static_cast<uint8_t>(x * 7 + y * 31 + c * 101));
    return p;
}

// Every orientation at both depths, the whole picture and parts of it, with
// bands of one row, of a few rows that do not divide the picture (also into
// tiles of 8 × 8), and of the whole picture, to a next that takes rows only
// and to one that takes pieces of rows too: the rows of the shown part that
// next gets are the turned picture's, top down, each once, or, where next
// takes the whole turned picture in pieces, each of its pixels is written
// once and no row comes; the scratch file is gone after.
TEST(Orientation, TurnedPictureRows) {
    constexpr uint32_t kWidth = 24, kHeight = 19;
    const struct {
        const char* name;
        PictureWindow window; // upright
    } windows[] = {{"whole", {0, 0, ~0u, ~0u}}, {"part", {2, 1, 5, 6}}, {"most", {1, 2, 18, 17}}};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (size_t pixelBytes : {size_t{3}, size_t{1}}) {
            for (const auto& w : windows) {
                for (size_t bandBytes : {size_t{1}, size_t{40}, size_t{200}, size_t{1} << 20}) {
                    for (bool takesPieces : {false, true}) {
                        SCOPED_TRACE(::testing::Message()
                                     << "orientation " << orientation << ", " << pixelBytes * 8
                                     << " bits, " << w.name << ", band of " << bandBytes << " bytes"
                                     << (takesPieces ? ", pieces" : ""));
                        const Pixels stored = Numbered(kWidth, kHeight, pixelBytes);
                        const Pixels upright = stored.Turned(orientation);
                        MemoryFileSystem files;
                        KeepingSink next;
                        next.window = w.window;
                        next.reduced = true;
                        next.takesPieces = takesPieces;
                        TurnedPicture turned(
                            next, static_cast<Orientation>(orientation),
                            [&files] { return files.CreateReplacing("C:\\scratch"); }, bandBytes);
                        uint32_t least[2] = {kWidth, kHeight};
                        turned.LeastUsefulSize(least[0], least[1]);
                        EXPECT_EQ(next.leastWidth, upright.width);
                        EXPECT_EQ(next.leastHeight, upright.height);
                        EXPECT_EQ(least[orientation >= 5 ? 1 : 0], (upright.width + 1) / 2);
                        EXPECT_EQ(least[orientation >= 5 ? 0 : 1], (upright.height + 3) / 4);

                        const PictureWindow part = turned.ShownPart(kWidth, kHeight);
                        EXPECT_EQ(next.askedWidth, upright.width);
                        EXPECT_EQ(next.askedHeight, upright.height);
                        ImageFormat format;
                        format.width = kWidth;
                        format.height = kHeight;
                        format.bitsPerPixel = static_cast<int>(pixelBytes * 8);
                        if (pixelBytes == 1)
                            format.colorTable = {0x102030, 0x405060};
                        turned.Begin(format);
                        // The decoder hands out the stored part's rows only, and
                        // in them only the part's columns are right.
                        for (uint32_t y = part.top; y < std::min(part.bottom, kHeight); ++y) {
                            std::vector<uint8_t> row(size_t{kWidth} * pixelBytes, 0xEE);
                            const size_t from = size_t{part.left} * pixelBytes;
                            const size_t to = size_t{std::min(part.right, kWidth)} * pixelBytes;
                            std::memcpy(row.data() + from, stored.At(0, y) + from, to - from);
                            turned.Row(y, row.data());
                        }
                        turned.End();

                        EXPECT_TRUE(next.ended);
                        EXPECT_EQ(next.format.width, upright.width);
                        EXPECT_EQ(next.format.height, upright.height);
                        EXPECT_EQ(next.format.colorTable, format.colorTable);
                        const uint32_t right = std::min(w.window.right, upright.width);
                        const uint32_t bottom = std::min(w.window.bottom, upright.height);
                        std::vector<uint32_t> expectedRows;
                        for (uint32_t v = w.window.top; v < bottom; ++v)
                            expectedRows.push_back(v);
                        const bool inPieces =
                            takesPieces && orientation > 2 && std::string(w.name) == "whole";
                        if (inPieces) {
                            EXPECT_TRUE(next.rows.empty());
                            EXPECT_EQ(std::count(next.writes.begin(), next.writes.end(), 1),
                                      static_cast<ptrdiff_t>(next.writes.size()));
                        } else if (orientation != 1 && orientation != 2) {
                            EXPECT_EQ(next.rows, expectedRows);
                        }
                        size_t wrong = 0;
                        for (uint32_t v = w.window.top; v < bottom; ++v)
                            for (uint32_t u = w.window.left; u < right; ++u)
                                wrong += std::memcmp(next.kept.At(u, v), upright.At(u, v),
                                                     pixelBytes) != 0;
                        EXPECT_EQ(wrong, 0u);
                        EXPECT_EQ(files.OpenFiles(), 0);
                    }
                }
            }
        }
    }
}

// One change of the wallpaper with the one picture in the folder, on one
// display or on one display of 32 × 32 at 32 bits in the given picture size;
// the temporary bitmap it leaves.
std::vector<uint8_t> Change(const std::string& name, const std::vector<uint8_t>& bytes,
                            std::optional<PictureSizing> sizing) {
    MemoryEngine world;
    world.settings.BackgroundPath = kPictures;
    world.settings.TempBitmapPath = kTempBitmap;
    world.files.AddFolder("C:\\Temp");
    world.AddFile(std::string(kPictures) + "\\" + name, bytes);
    world.settings.MultiMon = sizing.has_value();
    if (sizing) {
        world.settings.PictureSize = *sizing;
        world.displays.AddDisplay(0, 0, 32, 32);
        world.displays.FitVirtualScreen();
    }
    EXPECT_EQ(world.ChangeMessage(), "");
    // Nothing stays behind of the way the picture took.
    EXPECT_EQ(world.files.List("C:\\Temp"), std::vector<std::string>{"wallpaper.bmp"});
    EXPECT_EQ(world.files.OpenFiles(), 0);
    return world.files.Content(kTempBitmap).value_or(std::vector<uint8_t>{});
}

// The pixels of a 24-bit bottom-up bitmap file, top row first.
Pixels BitmapPixels(const std::vector<uint8_t>& bmp) {
    Pixels out;
    if (bmp.size() < 54) {
        ADD_FAILURE() << "bitmap of " << bmp.size() << " bytes";
        return out;
    }
    const auto get32 = [&](size_t at) {
        return uint32_t{bmp[at]} | uint32_t{bmp[at + 1]} << 8 | uint32_t{bmp[at + 2]} << 16 |
               uint32_t{bmp[at + 3]} << 24;
    };
    out.width = get32(18);
    out.height = get32(22);
    EXPECT_EQ(bmp[28], 24);
    const size_t stride = (size_t{out.width} * 3 + 3) / 4 * 4;
    const size_t offBits = get32(10);
    if (bmp.size() < offBits + stride * out.height) {
        ADD_FAILURE() << "bitmap cut";
        return out;
    }
    for (uint32_t y = 0; y < out.height; ++y) {
        const uint8_t* row = bmp.data() + offBits + stride * (out.height - 1 - y);
        out.bytes.insert(out.bytes.end(), row, row + size_t{out.width} * 3);
    }
    return out;
}

// PNG's eXIf chunks as libspng meets them: the first one decides, and an
// empty one, damaged like any other, leaves the picture as stored, also when
// an interlaced picture's file is read again for each band. An empty chunk
// where the header belongs is still no PNG.
TEST(Orientation, PngChunks) {
    PngSpec spec;
    spec.width = 9;
    spec.height = 7;
    const std::vector<uint8_t> plain = MakePng(spec, PngTestRows(spec));
    spec.interlaced = true;
    const std::vector<uint8_t> interlaced = MakePng(spec, PngTestRows(spec));
    const std::vector<uint8_t> empty = PngChunk("eXIf", {});
    const std::vector<uint8_t> right = PngChunk("eXIf", ExifTiff({ByteOrder::Intel, 6}));
    std::vector<uint8_t> beforeHeader = plain;
    beforeHeader.insert(beforeHeader.begin() + 8, empty.begin(), empty.end());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        Orientation expected;
        const char* error;
    } cases[] = {
        {"tagged", InsertBeforeIdat(plain, right), Orientation::TurnedRight, nullptr},
        {"empty", InsertBeforeIdat(plain, empty), Orientation::Upright, nullptr},
        {"emptyFirst", InsertBeforeIdat(InsertBeforeIdat(plain, empty), right),
         Orientation::Upright, nullptr},
        {"emptySecond", InsertBeforeIdat(InsertBeforeIdat(plain, right), empty),
         Orientation::TurnedRight, nullptr},
        {"emptyInterlaced", InsertBeforeIdat(interlaced, empty), Orientation::Upright, nullptr},
        {"emptyBeforeHeader", beforeHeader, Orientation::Upright, "PNG error: "},
    };
    const auto decoded = [](const std::vector<uint8_t>& png) {
        BytesInputFile file(png);
        // Bands of two rows: the interlaced file is read four times.
        PngDecoder decoder(file, 2 * 9 * 3);
        KeepingSink sink;
        decoder.Decode(0, sink);
        EXPECT_TRUE(sink.ended);
        return sink.kept.bytes;
    };
    const std::vector<uint8_t> expected = decoded(plain);
    ASSERT_TRUE(decoded(interlaced) == expected);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            BytesInputFile file(c.bytes);
            PngDecoder decoder(file);
            EXPECT_EQ(decoder.Orientation(), c.expected);
            EXPECT_TRUE(decoded(c.bytes) == expected);
            EXPECT_EQ(c.error, nullptr);
        } catch (const Error& error) {
            ASSERT_NE(c.error, nullptr) << error.what();
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
    }
}

// A stored picture and its tagged forms: 40 × 24, so that a turn shows as
// a size and a crop of another axis; colour JPEG with subsampled chroma, as
// cameras write it, and truecolour PNG.
struct Stored {
    bool png = false;
    std::vector<uint8_t> file;
    Pixels decoded;

    explicit Stored(bool isPng) : png(isPng) {
        if (png) {
            PngSpec spec;
            spec.width = 40;
            spec.height = 24;
            file = MakePng(spec, PngTestRows(spec));
            BytesInputFile input(file);
            KeepingSink whole;
            DecodePng(input, 0, whole);
            decoded = whole.kept;
        } else {
            file = MakeJpeg(40, 24, JpegColor::Color, TestPicture(40, 24, 3));
            KeepingSink whole;
            DecodeJpeg(file.data(), file.size(), true, whole);
            decoded = whole.kept;
        }
    }
    // The file with tiff as its Exif block; in JPEG before or after JFIF.
    std::vector<uint8_t> Tagged(const std::vector<uint8_t>& tiff, bool afterJfif) const {
        if (png)
            return InsertBeforeIdat(file, PngChunk("eXIf", tiff));
        return WithSegment(file, ExifSegment(tiff), afterJfif);
    }
};

// Every orientation value on JPEG and PNG, in both byte orders, the JPEG
// tag after a JFIF segment and before it, and damaged or out-of-range tags,
// on one display and in each picture size: one display shows the decoded
// picture turned pixel for pixel; the composite is, byte for byte, what it
// is for a bitmap of that turned picture.
TEST(Orientation, TaggedPhotosOnOneDisplayAndInEveryPictureSize) {
    struct Case {
        std::string name;
        std::vector<uint8_t> tiff;
        int expected;
        bool afterJfif;
    };
    std::vector<Case> cases;
    for (uint16_t value = 1; value <= 8; ++value) {
        cases.push_back(
            {"intel" + std::to_string(value), ExifTiff({ByteOrder::Intel, value}), value, true});
        cases.push_back({"motorola" + std::to_string(value), ExifTiff({ByteOrder::Motorola, value}),
                         value, false});
    }
    cases.push_back({"zero", ExifTiff({ByteOrder::Intel, 0}), 1, true});
    cases.push_back({"nine", ExifTiff({ByteOrder::Motorola, 9}), 1, true});
    cases.push_back({"cut", ExifTiff({ByteOrder::Intel, 6, 3, 1, 9}), 1, false});
    cases.push_back(
        {"directoryPastEnd", ExifTiff({ByteOrder::Motorola, 8, 3, 1, 0, 1000}), 1, true});
    cases.push_back({"noByteOrder", ExifTiff({ByteOrder::Intel, 6, 3, 1, 0, 8, false}), 1, true});
    cases.push_back({"empty", {}, 1, true});
    const std::optional<PictureSizing> sizings[] = {std::nullopt, PictureSizing::Centre,
                                                    PictureSizing::Fill, PictureSizing::Fit};
    for (bool png : {false, true}) {
        const Stored stored(png);
        const std::string name = png ? "p.png" : "p.jpg";
        for (const Case& c : cases) {
            const Pixels upright = stored.decoded.Turned(c.expected);
            const std::vector<uint8_t> tagged = stored.Tagged(c.tiff, c.afterJfif);
            for (const auto& sizing : sizings) {
                SCOPED_TRACE(::testing::Message()
                             << name << ", " << c.name << ", "
                             << (sizing ? "picture size " + std::to_string(int(*sizing))
                                        : std::string("one display")));
                const std::vector<uint8_t> shown = Change(name, tagged, sizing);
                if (!sizing) {
                    const Pixels bitmap = BitmapPixels(shown);
                    EXPECT_EQ(bitmap.width, upright.width);
                    EXPECT_EQ(bitmap.height, upright.height);
                    EXPECT_TRUE(bitmap.bytes == upright.bytes);
                    continue;
                }
                const std::vector<uint8_t> reference = Change(
                    "p.bmp", MakeBmp24(upright.width, upright.height, upright.AsRgb()), sizing);
                EXPECT_TRUE(shown == reference);
            }
        }
    }
}

// A photo whose Exif segment stands behind other segments of more than the
// first piece of the file that is read for them (five APP2 segments of 64 KiB)
// is turned all the same, on one display and on a composite.
TEST(Orientation, TagBehindALongHeader) {
    const Stored stored(false);
    std::vector<uint8_t> app2(size_t{65535} + 2, 0x5A);
    app2[0] = 0xFF;
    app2[1] = 0xE2;
    app2[2] = 0xFF;
    app2[3] = 0xFF;
    std::vector<uint8_t> file = stored.Tagged(ExifTiff({ByteOrder::Intel, 6}), true);
    for (int i = 0; i < 5; ++i)
        file = WithSegment(file, app2, false);
    ASSERT_EQ(JpegOrientation(file.data(), file.size()), Orientation::TurnedRight);
    const Pixels upright = stored.decoded.Turned(6);
    const Pixels bitmap = BitmapPixels(Change("p.jpg", file, std::nullopt));
    EXPECT_EQ(bitmap.width, upright.width);
    EXPECT_TRUE(bitmap.bytes == upright.bytes);
    EXPECT_TRUE(Change("p.jpg", file, PictureSizing::Fit) ==
                Change("p.bmp", MakeBmp24(upright.width, upright.height, upright.AsRgb()),
                       PictureSizing::Fit));
}

// A scratch file that cannot be written fails the picture with its error.
TEST(Orientation, ScratchWriteFailure) {
    MemoryFileSystem files;
    files.SetFailingWrite(1);
    KeepingSink next;
    TurnedPicture turned(next, Orientation::TurnedRight,
                         [&files] { return files.CreateReplacing("C:\\scratch"); });
    ImageFormat format;
    format.width = 4;
    format.height = 2;
    turned.Begin(format);
    const std::vector<uint8_t> row(12, 1);
    try {
        turned.Row(0, row.data());
        turned.Row(1, row.data());
        turned.End();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Stream write error");
    }
    EXPECT_FALSE(next.ended);
}

// Pieces written on the other thread: a failure there comes out of a later
// row or of End, and End is not passed on; a picture given up half way (the
// decoder failed) stops the writing when it goes, with no piece after.
TEST(Orientation, PiecesWrittenBesideTheTurning) {
    constexpr uint32_t kWidth = 40, kHeight = 30;
    const Pixels stored = Numbered(kWidth, kHeight, 3);
    ImageFormat format;
    format.width = kWidth;
    format.height = kHeight;
    for (int orientation = 5; orientation <= 8; ++orientation) {
        for (int failAt : {0, 45, 150, 590}) {
            SCOPED_TRACE(::testing::Message()
                         << "orientation " << orientation << ", failing at " << failAt);
            KeepingSink next;
            next.takesPieces = true;
            next.piecesBeforeFailing = failAt;
            // Bands of two rows, 40 pieces each: 600 in all.
            TurnedPicture turned(next, static_cast<Orientation>(orientation), nullptr,
                                 size_t{kWidth} * 3 * 2 / kPieceBandFactor);
            turned.Begin(format);
            try {
                for (uint32_t y = 0; y < kHeight; ++y)
                    turned.Row(y, stored.At(0, y));
                turned.End();
                ADD_FAILURE() << "no error";
            } catch (const Error& error) {
                EXPECT_STREQ(error.what(), "Stream write error");
            }
            EXPECT_FALSE(next.ended);
        }
        // Bands of six rows: of 15 rows, the first 12 are written.
        KeepingSink next;
        next.takesPieces = true;
        {
            TurnedPicture turned(next, static_cast<Orientation>(orientation), nullptr,
                                 size_t{kWidth} * 3 * 6 / kPieceBandFactor);
            turned.Begin(format);
            for (uint32_t y = 0; y < 15; ++y)
                turned.Row(y, stored.At(0, y));
        }
        EXPECT_EQ(std::count(next.writes.begin(), next.writes.end(), 1), 12 * kWidth);
        EXPECT_EQ(std::count(next.writes.begin(), next.writes.end(), 0), 18 * kWidth);
        EXPECT_FALSE(next.ended);
    }
}

} // namespace
} // namespace wv
