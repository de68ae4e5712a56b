// Pictures that cannot be shown, and a disk that fills up, each through a
// whole change after a first good one: what the user is told, what the pick
// did, and that the bitmap on the desktop so far stays as it was, with no
// partly written file left beside it.
#include "bmp_fixtures.h"
#include "desktop_registry.h"
#include "engine_fixture.h"
#include "error.h"
#include "fake_picture_codecs.h"
#include "image.h"
#include "jpeg_fixtures.h"
#include "png_decoder.h"
#include "png_fixtures.h"
#include "settings.h"
#include "wallpaper_engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
// jerror.h after jpeglib.h: the message codes.
#include <jerror.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wv {
namespace {

constexpr const char* kFirstFolder = "C:\\First";
constexpr const char* kPictures = "C:\\Pics";
constexpr const char* kTempFolder = "C:\\Temp";
constexpr const char* kTempBitmap = "C:\\Temp\\wallpaper.bmp";

std::string JpegError(int code) { return Format("JPEG error #%d", code); }

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

uint32_t Le(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= uint32_t{bytes[at + static_cast<size_t>(i)]} << (8 * i);
    return value;
}

std::vector<uint8_t> ColorJpeg(uint32_t width, uint32_t height, const JpegOptions& options = {}) {
    return MakeJpeg(width, height, JpegColor::Color, TestPicture(width, height, 3), options);
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// Everything one change needs, in memory, after a first good change has put
// a bitmap of first-b.jpg at kTempBitmap and made it the wallpaper
// (LastIndex 1, cycled order). The picture folder for what follows is
// kPictures, empty until the test fills it.
struct World : MemoryEngine {
    std::vector<uint8_t> previous; // the bitmap of the first change

    explicit World(int screenBitsAtStart) : MemoryEngine(screenBitsAtStart) {
        codecs.extensions = {".tif", ".gif"};
        settings.TempBitmapPath = kTempBitmap;
        settings.OrderRandom = false;
        files.AddFolder(kTempFolder);
        files.AddFolder(kPictures);
        folders.AddFolder(kPictures);
        SetString(kDesktopKey, "TileWallpaper", "0");

        settings.BackgroundPath = kFirstFolder;
        Add(kFirstFolder, "first-a.jpg", ColorJpeg(6, 5));
        Add(kFirstFolder, "first-b.jpg", ColorJpeg(5, 4));
        engine.Picker().LastIndex = 0;
        const std::string message = ChangeMessage();
        if (!message.empty() || !files.Content(kTempBitmap))
            ADD_FAILURE() << "the first change failed: " << message;
        previous = files.Content(kTempBitmap).value_or(std::vector<uint8_t>{});
        settings.BackgroundPath = kPictures;
    }

    void Add(const std::string& folder, const std::string& name, std::vector<uint8_t> bytes) {
        AddFile(folder + "\\" + name, std::move(bytes));
    }

    // After a failed change: the first change's bitmap is still the one file
    // in its folder, byte for byte, it is still the only wallpaper set, and
    // nothing is left open.
    void ExpectNothingChanged() const {
        EXPECT_EQ(files.Content(kTempBitmap), previous);
        EXPECT_EQ(files.List(kTempFolder), std::vector<std::string>{"wallpaper.bmp"});
        EXPECT_EQ(desktop.wallpapers, std::vector<std::string>{kTempBitmap});
        EXPECT_EQ(files.OpenFiles(), 0);
    }

    // After a change that succeeded: a complete bitmap of the given size
    // replaced the previous one and was set as the wallpaper once more.
    void ExpectNewBitmap(uint32_t width, uint32_t height, int bits) const {
        EXPECT_EQ(files.List(kTempFolder), std::vector<std::string>{"wallpaper.bmp"});
        EXPECT_EQ(desktop.wallpapers, (std::vector<std::string>{kTempBitmap, kTempBitmap}));
        EXPECT_EQ(files.OpenFiles(), 0);
        const auto bitmap = files.Content(kTempBitmap);
        ASSERT_TRUE(bitmap.has_value());
        ASSERT_GE(bitmap->size(), 54u);
        EXPECT_EQ(Le(*bitmap, 0, 2), 0x4D42u);
        EXPECT_EQ(Le(*bitmap, 2, 4), bitmap->size());
        EXPECT_EQ(Le(*bitmap, 18, 4), width);
        EXPECT_EQ(Le(*bitmap, 22, 4), height);
        EXPECT_EQ(Le(*bitmap, 28, 2), static_cast<uint32_t>(bits));
        const uint64_t offBits = bits == 8 ? 1078 : 54;
        EXPECT_EQ(Le(*bitmap, 10, 4), offBits);
        EXPECT_EQ(bitmap->size(), offBits + BmpStride(width, bits) * height);
    }
};

// ------------------------------------------------------------ bad pictures

enum class Put {
    File,    // the bytes as a file
    Folder,  // a folder of that name, which the picture search lets in
    Deleted, // the file, deleted between the scan and the pick
    Locked,  // the file, held open by another program with no sharing
};

struct BadPicture {
    std::string label;
    std::string name; // in the picture folder, alone there
    std::vector<uint8_t> bytes;
    std::string message; // "" when the change succeeds
    Put put = Put::File;
    // The bitmap of a change that succeeds: its size, and its depth on an
    // 8-bit screen (on a true-colour screen always 24).
    uint32_t width = 0, height = 0;
    int bitsOn8BitScreen = 8;
    // When an 8-bit screen makes a difference to the message.
    std::optional<std::string> messageOn8BitScreen;
};

void PrintTo(const BadPicture& picture, std::ostream* os) { *os << picture.label; }

// A few bytes from a fixed generator; they do not start like a JPEG.
std::vector<uint8_t> NoiseBytes() {
    std::vector<uint8_t> bytes(37);
    uint32_t state = 12345;
    for (uint8_t& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}

std::vector<BadPicture> BadPictureTable() {
    const std::vector<uint8_t> jpeg = ColorJpeg(40, 30);
    const size_t dqt = FindJpegSegment(jpeg, 0xDB);
    const size_t dht = FindJpegSegment(jpeg, 0xC4);
    const size_t sof = FindJpegSegment(jpeg, 0xC0);
    const size_t sos = FindJpegSegment(jpeg, 0xDA);
    const size_t scan = JpegSegmentEnd(jpeg, sos);

    std::vector<uint8_t> hugeJpeg = ColorJpeg(16, 16);
    SetJpegSize(hugeJpeg, 65500, 65500);
    // This library decodes 8-bit samples only.
    std::vector<uint8_t> twelveBit = MakeJpeg(8, 8, JpegColor::Grey, TestPicture(8, 8, 1));
    twelveBit[FindFrameHeader(twelveBit)] = 12;
    const std::vector<uint8_t> bitmap = MakeBmp24(4, 3, std::vector<uint32_t>(12, 0x3A6EA5));

    // 12.9 GB as 24 bits: more than any bitmap may be. On an 8-bit screen it
    // would be 4.3 GB, which a 64-bit program's bitmap may take; but the
    // library would then need the decoded picture whole for its quantiser,
    // more than it may allocate.
    BadPicture huge{"65500 x 65500", "huge.jpg", hugeJpeg, "Out of system resources"};
    if (BitmapFits(65500, 65500, 8))
        huge.messageOn8BitScreen = JpegError(JERR_NO_BACKING_STORE);

    // PNG: a picture with alpha, and the same damaged in each part.
    PngSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.colorType = 6;
    const std::vector<uint8_t> png = MakePng(spec, PngTestRows(spec));
    const size_t idat = FindPngChunk(png, "IDAT");
    std::vector<uint8_t> badCrc = png;
    badCrc[8 + 8 + 13] ^= 0x55; // the header chunk's checksum
    std::vector<uint8_t> badZlib = png;
    badZlib[idat + 8] = 0x78;
    badZlib[idat + 9] = 0x00; // a zlib header whose check bits are wrong
    FixPngCrc(badZlib, idat);
    // Headers announcing pictures no bitmap can hold, in a file of a few
    // hundred bytes.
    std::vector<uint8_t> bomb = png;
    const auto setSize = [](std::vector<uint8_t>& file, uint32_t width, uint32_t height) {
        for (int i = 0; i < 4; ++i) {
            file[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(width >> (24 - 8 * i));
            file[20 + static_cast<size_t>(i)] = static_cast<uint8_t>(height >> (24 - 8 * i));
        }
        FixPngCrc(file, 8);
    };
    setSize(bomb, 100000, 100000);
    std::vector<uint8_t> tooWide = png;
    setSize(tooWide, kMaxPngWidth + 1, 1);
    // Ancillary chunks that decompress far past the limits: a colour profile
    // and a compressed text of zeros.
    const std::vector<uint8_t> zeros = ZlibCompress(std::vector<uint8_t>(kMaxPngChunkBytes + 1));
    std::vector<uint8_t> iccp = Bytes("sRGB");
    iccp.push_back(0); // end of the name
    iccp.push_back(0); // compression method
    iccp.insert(iccp.end(), zeros.begin(), zeros.end());
    std::vector<uint8_t> ztxt = Bytes("Comment");
    ztxt.push_back(0);
    ztxt.push_back(0);
    ztxt.insert(ztxt.end(), zeros.begin(), zeros.end());
    PngSpec interlacedSpec = spec;
    interlacedSpec.interlaced = true;
    const std::string pngLimits = "PNG error: reached chunk/cache limits";

    // The other formats, through the fake system decoders: 4 x 3, half of it half transparent.
    std::vector<uint8_t> pixels(4 * 3 * 4, 0x80);
    std::fill(pixels.begin(), pixels.begin() + 24, 0xFF);
    const std::vector<uint8_t> other = FakePictureFile(4, 3, 1, pixels);

    const std::string cannotOpen = "Cannot open file C:\\Pics\\";
    return {
        // Other formats always become 24 bits.
        {"other format", "photo.tif", other, "", Put::File, 4, 3, 24},
        {"other format, name in capitals", "PHOTO.GIF", other, "", Put::File, 4, 3, 24},
        {"other format unknown to the system", "noise.tif", NoiseBytes(), kFakeUnknownFormat},
        {"other format empty", "empty.gif", {}, kFakeUnknownFormat},
        {"other format cut in its pixels", "cut.tif", Cut(other, other.size() - 5), kFakeCutShort},
        {"other format folder", "x.tif", {}, cannotOpen + "x.tif", Put::Folder},
        // PNG pictures always become 24 bits.
        {"PNG with alpha", "alpha.png", png, "", Put::File, 40, 30, 24},
        {"interlaced PNG", "interlaced.png", MakePng(interlacedSpec, PngTestRows(interlacedSpec)),
         "", Put::File, 40, 30, 24},
        {"PNG empty", "empty.png", {}, "PNG error: end of stream"},
        {"PNG noise", "noise.png", NoiseBytes(), "PNG error: invalid signature"},
        {"JPEG named PNG", "photo.png", jpeg, "PNG error: invalid signature"},
        {"PNG cut in the header", "cut.png", Cut(png, 20), "PNG error: end of stream"},
        {"PNG cut in the pixel data", "cut.png", Cut(png, idat + 30), "PNG error: end of stream"},
        {"PNG with a bad checksum", "crc.png", badCrc, "PNG error: invalid chunk checksum"},
        {"PNG with a bad zlib stream", "zlib.png", badZlib, "PNG error: IDAT stream error"},
        {"PNG bomb header", "bomb.png", bomb, "Out of system resources"},
        {"PNG too wide", "wide.png", tooWide, "Out of system resources"},
        {"PNG huge iCCP", "iccp.png", InsertBeforeIdat(png, PngChunk("iCCP", iccp)), pngLimits},
        {"PNG huge zTXt", "ztxt.png", InsertBeforeIdat(png, PngChunk("zTXt", ztxt)), pngLimits},
        {"empty", "empty.jpg", {}, JpegError(JERR_INPUT_EMPTY)},
        {"noise", "noise.jpg", NoiseBytes(), JpegError(JERR_NO_SOI)},
        {"bitmap", "bitmap.jpg", bitmap, JpegError(JERR_NO_SOI)},
        {"text", "notes.jpg", Bytes("Holiday pictures, see the folder below.\r\n"),
         JpegError(JERR_NO_SOI)},
        // A file cut short hands the library an end-of-image marker where
        // its data ends: in the headers that fails with whatever the library
        // makes of the marker there; from the scan on it decodes.
        {"cut after the start marker", "cut.jpg", Cut(jpeg, 2), JpegError(JERR_NO_IMAGE)},
        {"cut in a quantisation table", "cut.jpg", Cut(jpeg, dqt + 5 + 32),
         JpegError(JERR_NO_IMAGE)},
        {"cut in the frame header", "cut.jpg", Cut(jpeg, sof + 7), JpegError(JERR_BAD_LENGTH)},
        {"cut in a Huffman table's counts", "cut.jpg", Cut(jpeg, dht + 5 + 8),
         JpegError(JERR_BAD_HUFF_TABLE)},
        {"cut before the scan", "cut.jpg", Cut(jpeg, sos), JpegError(JERR_SOF_NO_SOS)},
        {"cut just after the scan header", "cut.jpg", Cut(jpeg, scan), "", Put::File, 40, 30},
        {"cut in the middle of the scan", "cut.jpg", Cut(jpeg, (scan + jpeg.size()) / 2), "",
         Put::File, 40, 30},
        huge,
        {"progressive", "progressive.jpg", ColorJpeg(33, 17, {.progressive = true}), "", Put::File,
         33, 17},
        {"arithmetic", "arithmetic.jpg", ColorJpeg(19, 23, {.arithmetic = true}), "", Put::File, 19,
         23},
        {"12-bit", "twelve.jpg", twelveBit, JpegError(JERR_BAD_PRECISION)},
        // Four components become true colour on any screen.
        {"CMYK", "cmyk.jpg", MakeJpeg(21, 9, JpegColor::Cmyk, TestPicture(21, 9, 4)), "", Put::File,
         21, 9, 24},
        {"YCCK", "ycck.jpg", MakeJpeg(9, 21, JpegColor::Ycck, TestPicture(9, 21, 4)), "", Put::File,
         9, 21, 24},
        {"folder", "x.jpg", {}, cannotOpen + "x.jpg", Put::Folder},
        {"deleted after the scan", "gone.jpg", jpeg, cannotOpen + "gone.jpg", Put::Deleted},
        {"held by another program", "busy.jpg", jpeg, cannotOpen + "busy.jpg", Put::Locked},
    };
}

class BadPictures : public testing::TestWithParam<BadPicture> {};

TEST_P(BadPictures, ThroughAWholeChange) {
    const BadPicture& c = GetParam();
    for (const int screenBits : {32, 8}) {
        SCOPED_TRACE(screenBits);
        World world(screenBits);
        ASSERT_EQ(world.desktop.wallpapers, std::vector<std::string>{kTempBitmap});
        ASSERT_EQ(world.engine.CurrentImage(), "first-b.jpg");
        ASSERT_EQ(world.engine.Picker().LastIndex, 1);
        const std::string path = std::string(kPictures) + "\\" + c.name;
        switch (c.put) {
        case Put::File:
            world.Add(kPictures, c.name, c.bytes);
            break;
        case Put::Folder:
            world.folders.AddFolder(path);
            world.files.AddFolder(path);
            break;
        case Put::Deleted:
            world.Add(kPictures, c.name, c.bytes);
            world.search.afterSearch = [&] { world.files.Remove(path); };
            break;
        case Put::Locked:
            world.Add(kPictures, c.name, c.bytes);
            world.files.SetLocked(path, true);
            break;
        }

        const std::string expected =
            screenBits <= 8 && c.messageOn8BitScreen ? *c.messageOn8BitScreen : c.message;
        EXPECT_EQ(world.ChangeMessage(), expected);

        // The one entry was picked, whatever came of it.
        EXPECT_EQ(world.engine.CurrentImage(), c.name);
        EXPECT_EQ(world.engine.Picker().LastIndex, 0);
        if (expected.empty())
            world.ExpectNewBitmap(c.width, c.height, screenBits > 8 ? 24 : c.bitsOn8BitScreen);
        else
            world.ExpectNothingChanged();
        // The change never writes to the picture.
        if (c.put == Put::File || c.put == Put::Locked)
            EXPECT_EQ(world.files.Content(path), c.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadPictures, testing::ValuesIn(BadPictureTable()),
                         [](const auto& info) {
                             std::string name;
                             for (const char ch : info.param.label)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// Every length a JPEG can be cut to, from nothing to all of it: the change
// either shows a complete bitmap of the picture's size or fails as a JPEG
// error and leaves everything as it was.
TEST(BadPicturesCut, EveryCutEitherDecodesOrKeepsTheOldBitmap) {
    const struct {
        const char* name;
        std::vector<uint8_t> jpeg;
    } pictures[] = {
        {"baseline", ColorJpeg(16, 16)},
        {"progressive", ColorJpeg(16, 16, {.progressive = true})},
        {"arithmetic", ColorJpeg(16, 16, {.arithmetic = true})},
        {"CMYK", MakeJpeg(16, 16, JpegColor::Cmyk, TestPicture(16, 16, 4))},
    };
    for (const int screenBits : {32, 8}) {
        World world(screenBits);
        for (const auto& picture : pictures) {
            const int bits = screenBits > 8 || picture.name == std::string("CMYK") ? 24 : 8;
            int decoded = 0;
            for (size_t size = 0; size <= picture.jpeg.size(); ++size) {
                SCOPED_TRACE(std::string(picture.name) + " cut to " + std::to_string(size) +
                             " bytes, screen " + std::to_string(screenBits));
                world.files.AddFile(kTempBitmap, world.previous);
                world.desktop.wallpapers = {kTempBitmap};
                world.Add(kPictures, "cut.jpg", Cut(picture.jpeg, size));

                const std::string message = world.ChangeMessage();

                if (size == 0)
                    EXPECT_EQ(message, JpegError(JERR_INPUT_EMPTY));
                if (message.empty()) {
                    ++decoded;
                    world.ExpectNewBitmap(16, 16, bits);
                } else {
                    EXPECT_EQ(message.rfind("JPEG error #", 0), 0u) << message;
                    world.ExpectNothingChanged();
                }
                if (testing::Test::HasFailure())
                    return;
            }
            // The whole file decodes, and so do many of its cuts.
            EXPECT_GT(decoded, 1) << picture.name;
        }
    }
}

// --------------------------------------------------------------- full disk

// Limits on the new file's size where the disk is full: nothing at all,
// inside the file header and the information header, just before and just
// after the headers (the colour table included), in the middle of a pixel
// row halfway up, one row short and one byte short. size is the complete
// file, offBits where its pixel rows start, stride a row's bytes.
std::vector<uint64_t> FullDiskLimits(uint64_t size, uint64_t offBits, uint64_t stride) {
    std::vector<uint64_t> limits = {0, 1, 10, 30, offBits - 1, offBits};
    if (offBits > 54)
        limits.push_back(54 + 4 * 100); // in the colour table
    const uint64_t rows = (size - offBits) / stride;
    limits.push_back(offBits + rows / 2 * stride + stride / 2);
    limits.push_back(size - stride);
    limits.push_back(size - 1);
    return limits;
}

// A full disk while a decoded JPEG is written: the change fails with
// "Stream write error" wherever the disk runs out, and the bitmap on the
// desktop stays; the same disk with room for exactly the file succeeds.
TEST(FullDisk, SingleDisplayJpeg) {
    // Large enough that its rows go to the file in more than one write.
    constexpr uint32_t kWidth = 700, kHeight = 530;
    const std::vector<uint8_t> jpeg = ColorJpeg(kWidth, kHeight, {.quality = 75});
    for (const int screenBits : {32, 8}) {
        const int bits = screenBits > 8 ? 24 : 8;
        const uint64_t offBits = bits == 8 ? 1078 : 54;
        const uint64_t stride = BmpStride(kWidth, bits);
        const uint64_t size = offBits + stride * kHeight;
        for (const uint64_t limit : FullDiskLimits(size, offBits, stride)) {
            SCOPED_TRACE("screen " + std::to_string(screenBits) + ", room for " +
                         std::to_string(limit) + " of " + std::to_string(size) + " bytes");
            World world(screenBits);
            world.Add(kPictures, "big.jpg", jpeg);
            world.files.SetWriteLimit(limit);

            EXPECT_EQ(world.ChangeMessage(), "Stream write error");

            EXPECT_EQ(world.engine.CurrentImage(), "big.jpg");
            EXPECT_EQ(world.engine.Picker().LastIndex, 0);
            world.ExpectNothingChanged();
        }
        SCOPED_TRACE("screen " + std::to_string(screenBits) + ", room for the whole file");
        World world(screenBits);
        world.Add(kPictures, "big.jpg", jpeg);
        world.files.SetWriteLimit(size);
        EXPECT_EQ(world.ChangeMessage(), "");
        world.ExpectNewBitmap(kWidth, kHeight, bits);
    }
}

// The same for the composite of two displays, at each depth the composite
// takes: the picks are made, and tiling, its marker and the wallpaper stay
// as they were.
TEST(FullDisk, MultiDisplayComposite) {
    constexpr uint32_t kDisplayWidth = 640, kDisplayHeight = 480;
    constexpr uint32_t kWidth = 2 * kDisplayWidth;
    for (const int displayBits : {32, 24, 16, 8}) {
        const uint64_t offBits = displayBits == 8 ? 1078 : 54;
        const uint64_t stride = BmpStride(kWidth, displayBits);
        const uint64_t size = offBits + stride * kDisplayHeight;
        std::vector<uint64_t> limits = FullDiskLimits(size, offBits, stride);
        limits.push_back(size); // room for the whole file: no failure
        for (const uint64_t limit : limits) {
            SCOPED_TRACE("display depth " + std::to_string(displayBits) + ", room for " +
                         std::to_string(limit) + " of " + std::to_string(size) + " bytes");
            World world(32);
            world.displays.AddDisplay(0, 0, kDisplayWidth, kDisplayHeight);
            world.displays.AddDisplay(kDisplayWidth, 0, kDisplayWidth, kDisplayHeight);
            world.displays.FitVirtualScreen();
            world.displays.bitsPerPixel = displayBits;
            world.displays.palette = std::vector<uint32_t>(256, 0x808080);
            world.settings.MultiMon = true;
            world.Add(kPictures, "a.jpg", ColorJpeg(64, 48));
            world.Add(kPictures, "b.bmp",
                      MakeBmp24(80, 60, std::vector<uint32_t>(80 * 60, 0x3A6EA5)));
            world.files.SetWriteLimit(limit);

            const std::string message = world.ChangeMessage();

            // Both displays took their pick: a.jpg, then b.bmp.
            EXPECT_EQ(world.engine.Picker().LastIndex, 1);
            EXPECT_EQ(world.engine.CurrentImage(), "b.bmp");
            if (limit < size) {
                EXPECT_EQ(message, "Stream write error");
                world.ExpectNothingChanged();
                EXPECT_EQ(world.Value(kDesktopKey, "TileWallpaper")->data, Sz("0"));
                EXPECT_FALSE(world.Value(kSettingsKey, kResetTileValue).has_value());
            } else {
                EXPECT_EQ(message, "");
                world.ExpectNewBitmap(kWidth, kDisplayHeight, displayBits);
                EXPECT_EQ(world.Value(kDesktopKey, "TileWallpaper")->data, Sz("1"));
                EXPECT_TRUE(world.Value(kSettingsKey, kResetTileValue).has_value());
            }
        }
    }
}

} // namespace
} // namespace wv
