// The other formats: what the system's decoders read beyond BMP, JPEG and PNG, through the fake
// decoders. Which names the row takes, the scan, one change with its orientation and blending,
// and the shape rule. Failures are rows of the bad pictures' table.
#include "catalogue.h"
#include "desktop_registry.h"
#include "engine_fixture.h"
#include "fake_picture_codecs.h"
#include "jpeg_fixtures.h"
#include "picture_format.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wv {
namespace {

constexpr const char* kRoot = "C:\\Pics";
constexpr const char* kTempBitmap = "C:\\Temp\\wallpaper.bmp";

TEST(OtherFormatsTable, TakesTheSystemsExtensionsButOurOwn) {
    FakePictureCodecs codecs;
    codecs.extensions = {".bmp",  ".dib",  ".tif", ".tiff", ".jpg",
                         ".jpeg", ".jfif", ".png", ".gif",  ".tif"};
    const PictureFormatTable table(&codecs);
    const std::vector<std::string> other(table.Other().extensions.begin(),
                                         table.Other().extensions.end());
    EXPECT_EQ(other, (std::vector<std::string>{".dib", ".tif", ".tiff", ".jfif", ".gif"}));
    struct Case {
        const char* extension;
        bool Settings::*row; // nullptr: no row
    };
    for (const Case& c : {Case{".jpg", &Settings::ImageTypeJPEG},
                          {".png", &Settings::ImageTypePNG},
                          {".bmp", &Settings::ImageTypeBMP},
                          {".tif", &Settings::ImageTypeOther},
                          {".gif", &Settings::ImageTypeOther},
                          {".txt", nullptr}}) {
        const PictureFormat* format = table.ByExtension(c.extension);
        EXPECT_EQ(format ? FormatSetting(format->id) : nullptr, c.row) << c.extension;
    }
    // Without decoders the row is there, for its setting, and reads nothing.
    const PictureFormatTable none;
    EXPECT_EQ(FormatSetting(none.Other().id), &Settings::ImageTypeOther);
    EXPECT_TRUE(none.Other().extensions.empty());
    EXPECT_EQ(none.ByExtension(".tif"), nullptr);
}

class OtherFormatsTest : public ::testing::Test, protected MemoryEngine {
protected:
    OtherFormatsTest() {
        codecs.extensions = {".tif", ".tiff", ".gif", ".jpg", ".png", ".bmp"};
        settings.BackgroundPath = kRoot;
        settings.TempBitmapPath = kTempBitmap;
        settings.OrderRandom = false;
        random.Seed(1);
        folders.AddFolder(kRoot);
        files.AddFolder(kRoot);
        files.AddFolder("C:\\Temp");
    }

    void AddPicture(const std::string& relative, std::vector<uint8_t> bytes) {
        AddFile(std::string(kRoot) + "\\" + relative, std::move(bytes));
    }
    void AddFolder(const std::string& relative) {
        folders.AddFolder(std::string(kRoot) + "\\" + relative);
        files.AddFolder(std::string(kRoot) + "\\" + relative);
    }

    // The temporary bitmap's pixel at x, y from the top, as blue, green, red.
    std::vector<uint8_t> Pixel(uint32_t x, uint32_t y) const {
        const std::vector<uint8_t> bitmap =
            files.Content(kTempBitmap).value_or(std::vector<uint8_t>{});
        if (bitmap.size() < 54)
            return {};
        const uint32_t width = bitmap[18] | bitmap[19] << 8, height = bitmap[22] | bitmap[23] << 8;
        const uint32_t bytes = bitmap[28] / 8u;
        const size_t at = 54 + (height - 1 - y) * ((width * bytes + 3) & ~3u) + x * bytes;
        return {bitmap[at], bitmap[at + 1], bitmap[at + 2]};
    }
};

TEST_F(OtherFormatsTest, TheScanFindsThemByNameInEveryCaseUnlessSwitchedOff) {
    for (const char* name :
         {"a.tif", "B.GIF", "c.Tiff", "e.bmp", "f.png", "g.txt", "h.tif.txt", "Sub\\i.tif"})
        AddPicture(name, {1});
    AddFolder("Sub");
    AddPicture("d.jpg", {1});
    EXPECT_EQ(Scan(), (std::vector<std::string>{"a.tif", "B.GIF", "c.Tiff", "d.jpg", "e.bmp",
                                                "f.png", "Sub\\i.tif"}));
    // One search of every name in each folder, after the picture types' own, and the decoders
    // asked for their extensions once.
    EXPECT_EQ(search.searches.back(), "C:\\Pics\\* 63");
    settings.ImageTypeOther = false;
    EXPECT_EQ(Scan(), (std::vector<std::string>{"d.jpg", "e.bmp", "f.png"}));
    EXPECT_EQ(codecs.extensionsAsked, 1);
}

TEST_F(OtherFormatsTest, ABitmapOfThePictureUprightBlendedOverTheDesktopColour) {
    SetString(kColorsKey, kBackgroundValue, "58 110 165");
    // 2 x 1 as stored: opaque blue, then white at opacity 0x80.
    const std::vector<uint8_t> pixels = {200, 0, 0, 255, 255, 255, 255, 0x80};
    const std::vector<uint8_t> blue = {200, 0, 0};
    const std::vector<uint8_t> half = {210, 183, 157}; // white half over 58 110 165
    struct Case {
        uint32_t tag;
        uint32_t width, height;
        std::vector<std::vector<uint8_t>> pixels; // in the upright picture's order
    };
    const Case cases[] = {
        {0, 2, 1, {blue, half}},     {1, 2, 1, {blue, half}}, {9, 2, 1, {blue, half}},
        {2, 2, 1, {half, blue}},     {6, 1, 2, {blue, half}}, {8, 1, 2, {half, blue}},
        {65535, 2, 1, {blue, half}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        AddPicture("photo.tif", FakePictureFile(2, 1, c.tag, pixels));
        ASSERT_EQ(ChangeMessage(), "");
        EXPECT_EQ(desktop.wallpapers.back(), kTempBitmap);
        const auto bitmap = files.Content(kTempBitmap);
        ASSERT_TRUE(bitmap.has_value());
        EXPECT_EQ((*bitmap)[18], c.width);
        EXPECT_EQ((*bitmap)[22], c.height);
        EXPECT_EQ(Pixel(0, 0), c.pixels[0]);
        EXPECT_EQ(Pixel(c.width - 1, c.height - 1), c.pixels[1]);
    }
}

TEST_F(OtherFormatsTest, OnePicturePerDisplayDrawsThemToo) {
    SetString(kColorsKey, kBackgroundValue, "58 110 165");
    displays.AddDisplay(0, 0, 4, 3);
    displays.FitVirtualScreen();
    settings.MultiMon = true;
    AddPicture("photo.gif", FakePictureFile(2, 1, 1, {200, 0, 0, 255, 255, 255, 255, 0x80}));
    ASSERT_EQ(ChangeMessage(), "");
    // Centred in the desktop colour.
    EXPECT_EQ(Pixel(0, 0), (std::vector<uint8_t>{165, 110, 58}));
    EXPECT_EQ(Pixel(1, 1), (std::vector<uint8_t>{200, 0, 0}));
    EXPECT_EQ(Pixel(2, 1), (std::vector<uint8_t>{210, 183, 157}));
    // A failure ends the composition as on one display.
    AddPicture("photo.gif", {'G', 'I', 'F'});
    EXPECT_EQ(ChangeMessage(), kFakeUnknownFormat);
}

TEST_F(OtherFormatsTest, TheirShapeComesFromTheirDecoderTurnedByTheTag) {
    settings.MatchOrientation = true;
    settings.OrderRandom = true;
    const std::vector<uint8_t> pixels(4 * 2 * 4, 0xFF);
    AddPicture("a-wide.tif", FakePictureFile(4, 2, 1, pixels));
    AddPicture("b-turned.tif", FakePictureFile(4, 2, 6, pixels));
    AddPicture("c-wide.gif", FakePictureFile(4, 2, 0, pixels));
    Catalogue catalogue(text);
    engine.ScanDirectory(kRoot, catalogue);
    ASSERT_EQ(catalogue.Count(), 3u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(engine.Picker().PickImageFor(catalogue, {1080, 1920}), "C:\\Pics\\b-turned.tif");
}

} // namespace
} // namespace wv
