// The multi-display wallpaper, on made-up display layouts: where each
// picture lands, the file it makes at every depth, the tile step, the
// desktop colour, and what a failure leaves behind.
#include "blurred_bars.h"
#include "bmp_fixtures.h"
#include "catalogue.h"
#include "composite.h"
#include "desktop_registry.h"
#include "display_settings.h"
#include "engine_fixture.h"
#include "error.h"
#include "jpeg_decoder.h"
#include "jpeg_fixtures.h"
#include "png_fixtures.h"
#include "resampler.h"
#include "settings.h"
#include "threads.h"
#include "wallpaper_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <jpeglib.h>
// jerror.h after jpeglib.h: the message codes.
#include <jerror.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace wv {
namespace {

using Rgb = uint32_t; // 0x00RRGGBB, as in a bitmap's colour table

constexpr const char* kPictures = "C:\\Pics";
constexpr const char* kTempBitmap = "C:\\Temp\\wallpaper.bmp";
// "58 110 165", the desktop colour of most cases.
constexpr Rgb kDesktop = 0x3A6EA5;

// A picture whose every pixel tells where it came from: any shift, mirror
// or crop of it shows. Channels are multiples of 8, so that 16-bit files
// keep them exactly.
struct Picture {
    uint32_t width = 0, height = 0;
    uint32_t seed = 0;
    Rgb At(uint32_t x, uint32_t y) const {
        const uint32_t r = (x * 8 + seed * 40) & 0xF8;
        const uint32_t g = (y * 8 + seed * 72) & 0xF8;
        const uint32_t b = ((x / 32 + y / 32) * 24 + seed * 104 + 8) & 0xF8;
        return r << 16 | g << 8 | b;
    }
    std::vector<uint8_t> Bmp() const {
        std::vector<Rgb> pixels(size_t{width} * height);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                pixels[size_t{y} * width + x] = At(x, y);
            }
        }
        return MakeBmp24(width, height, pixels);
    }
};

// The temporary bitmap as written, its layout checked on the way.
struct Output {
    uint32_t width = 0, height = 0;
    int bits = 0;
    std::vector<Rgb> table;
    std::vector<uint32_t> raw; // pixel values, top row first
    std::vector<Rgb> rgb;      // their colours
    Rgb At(uint32_t x, uint32_t y) const { return rgb[size_t{y} * width + x]; }
};

uint32_t Get(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value |= uint32_t{bytes[at + i]} << (8 * i);
    }
    return value;
}

Output ReadOutput(const std::vector<uint8_t>& file) {
    Output out;
    if (file.size() < 54) {
        ADD_FAILURE() << "file of " << file.size() << " bytes";
        return out;
    }
    out.width = Get(file, 18, 4);
    out.height = Get(file, 22, 4);
    out.bits = static_cast<int>(Get(file, 28, 2));
    const uint32_t entries = out.bits <= 8 ? 1u << out.bits : 0;
    const uint64_t stride = (uint64_t{out.width} * out.bits + 31) / 32 * 4;
    const uint32_t offBits = 54 + 4 * entries;
    EXPECT_EQ(Get(file, 0, 2), 0x4D42u);
    EXPECT_EQ(Get(file, 2, 4), file.size());
    EXPECT_EQ(Get(file, 6, 4), 0u);
    EXPECT_EQ(Get(file, 10, 4), offBits);
    EXPECT_EQ(Get(file, 14, 4), 40u);
    EXPECT_LT(out.height, 0x80000000u) << "rows must be stored bottom-up";
    EXPECT_EQ(Get(file, 26, 2), 1u);
    EXPECT_EQ(Get(file, 30, 4), 0u);
    EXPECT_EQ(Get(file, 34, 4), stride * out.height);
    EXPECT_EQ(Get(file, 38, 4), 0u);
    EXPECT_EQ(Get(file, 42, 4), 0u);
    EXPECT_EQ(Get(file, 46, 4), entries);
    EXPECT_EQ(Get(file, 50, 4), 0u);
    if (file.size() != offBits + stride * out.height) {
        ADD_FAILURE() << "file size " << file.size();
        return out;
    }
    for (uint32_t i = 0; i < entries; ++i) {
        out.table.push_back(Get(file, 54 + 4 * i, 3));
        EXPECT_EQ(file[54 + 4 * i + 3], 0) << "table entry " << i;
    }
    for (uint32_t y = 0; y < out.height; ++y) {
        const size_t row = offBits + stride * (out.height - 1 - y);
        for (uint32_t x = 0; x < out.width; ++x) {
            uint32_t value = 0;
            Rgb rgb = 0;
            if (out.bits <= 8) {
                const size_t bit = size_t{x} * out.bits;
                value = file[row + bit / 8] >> (8 - out.bits - bit % 8) & (entries - 1);
                rgb = out.table[value];
            } else {
                value = Get(file, row + size_t{x} * (out.bits / 8), out.bits / 8);
                rgb = value & 0xFFFFFF;
                if (out.bits == 16) {
                    rgb = (value >> 10 & 31) << 19 | (value >> 5 & 31) << 11 | (value & 31) << 3;
                }
            }
            out.raw.push_back(value);
            out.rgb.push_back(rgb);
        }
        const size_t used = (size_t{out.width} * out.bits + 7) / 8;
        for (size_t i = used; i < stride; ++i) {
            EXPECT_EQ(file[row + i], 0) << "padding of row " << y;
        }
    }
    return out;
}

// Everything one composition needs, in memory.
struct World : MemoryEngine {
    Catalogue catalogue{text};

    explicit World(int screenBitsAtStart = 32) : MemoryEngine(screenBitsAtStart) {
        settings.BackgroundPath = kPictures;
        settings.TempBitmapPath = kTempBitmap;
        settings.OrderRandom = false;
        settings.MultiMon = true;
        files.AddFolder("C:\\Temp");
        SetString(kColorsKey, "Background", "58 110 165");
        SetString(kDesktopKey, "TileWallpaper", "0");
    }

    // Two displays of size × size, the second right of the first.
    void TwoDisplays(int32_t size) {
        displays.AddDisplay(0, 0, size, size);
        displays.AddDisplay(size, 0, size, size);
        displays.FitVirtualScreen();
    }
    void AddPicture(const std::string& name, std::vector<uint8_t> bytes) {
        files.AddFile(std::string(kPictures) + "\\" + name, std::move(bytes));
        catalogue.Add(name);
    }
    // Cycled order from the first entry on.
    void Run() {
        engine.Picker().LastIndex = static_cast<int32_t>(catalogue.Count()) - 1;
        engine.BuildMultiMonitorWallpaper(catalogue);
    }
    Output Result() {
        const auto content = files.Content(kTempBitmap);
        if (!content) {
            ADD_FAILURE() << "no temporary bitmap";
            return {};
        }
        return ReadOutput(*content);
    }
};

struct Rect {
    int64_t left, top, right, bottom;
};

struct DisplayCase {
    DisplayMode mode;
    Picture picture;
    Rect source, dest; // dest relative to the display
};

struct LayoutCase {
    const char* name;
    std::vector<DisplayCase> displays;
    std::optional<VirtualScreen> screen; // the displays' bounding box when unset
};

DisplayCase Display(int32_t x, int32_t y, uint32_t w, uint32_t h, uint32_t pw, uint32_t ph,
                    Rect source, Rect dest) {
    static uint32_t seed = 0;
    return {{x, y, w, h}, {pw, ph, ++seed}, source, dest};
}

std::vector<LayoutCase> LayoutCases() {
    return {
        {"pictureFits",
         {Display(0, 0, 1024, 768, 800, 600, {0, 0, 800, 600}, {112, 84, 912, 684})}},
        {"pictureCropped",
         {Display(0, 0, 1024, 768, 1600, 1200, {288, 216, 1312, 984}, {0, 0, 1024, 768})}},
        {"croppedAcrossCentredDown",
         {Display(0, 0, 1280, 1024, 2000, 500, {360, 0, 1640, 500}, {0, 262, 1280, 762})}},
        {"displayOneWider",
         {Display(0, 0, 1025, 20, 1024, 20, {0, 0, 1024, 20}, {0, 0, 1024, 20})}},
        {"pictureOneWider",
         {Display(0, 0, 1024, 20, 1025, 20, {0, 0, 1024, 20}, {0, 0, 1024, 20})}},
        {"oddHalves", {Display(0, 0, 33, 20, 10, 7, {0, 0, 10, 7}, {11, 6, 21, 13})}},
        {"secondLeftOfPrimary",
         {Display(0, 0, 1280, 1024, 1280, 1024, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}),
          Display(-1024, 0, 1024, 768, 1024, 768, {0, 0, 1024, 768}, {0, 0, 1024, 768})}},
        {"secondAboveAndLeft",
         {Display(0, 0, 64, 48, 50, 40, {0, 0, 50, 40}, {7, 4, 57, 44}),
          Display(-30, -40, 40, 30, 60, 10, {10, 0, 50, 10}, {0, 10, 40, 20})}},
        {"laterCoversEarlier",
         {Display(0, 0, 100, 80, 100, 80, {0, 0, 100, 80}, {0, 0, 100, 80}),
          Display(50, 40, 100, 80, 100, 80, {0, 0, 100, 80}, {0, 0, 100, 80})}},
        {"threeSideBySide",
         {Display(0, 0, 40, 30, 50, 20, {5, 0, 45, 20}, {0, 5, 40, 25}),
          Display(40, 0, 30, 50, 30, 60, {0, 5, 30, 55}, {0, 0, 30, 50}),
          Display(70, 10, 25, 20, 21, 19, {0, 0, 21, 19}, {2, 0, 23, 19})}},
        {"clippedAtTheEdges",
         {Display(-30, -20, 100, 80, 100, 80, {0, 0, 100, 80}, {0, 0, 100, 80}),
          Display(60, 50, 100, 80, 90, 90, {0, 5, 90, 85}, {5, 0, 95, 80})},
         VirtualScreen{0, 0, 120, 90}},
    };
}

VirtualScreen BoundingBox(const std::vector<DisplayCase>& displays) {
    FakeDisplays fake;
    for (const DisplayCase& d : displays) {
        fake.AddDisplay(d.mode.x, d.mode.y, d.mode.width, d.mode.height);
    }
    fake.FitVirtualScreen();
    return fake.screen;
}

// The composite the case describes, then turned into the file's order: file
// pixel (x, y) is composite pixel ((x - VX) mod VW, (y - VY) mod VH).
std::vector<Rgb> ExpectedFile(const LayoutCase& c, const VirtualScreen& s) {
    std::vector<Rgb> composite(size_t(s.width) * s.height, kDesktop);
    for (const DisplayCase& d : c.displays) {
        EXPECT_EQ(d.source.right - d.source.left, d.dest.right - d.dest.left);
        EXPECT_EQ(d.source.bottom - d.source.top, d.dest.bottom - d.dest.top);
        for (int64_t y = d.dest.top; y < d.dest.bottom; ++y) {
            for (int64_t x = d.dest.left; x < d.dest.right; ++x) {
                const int64_t cx = x + d.mode.x - s.x, cy = y + d.mode.y - s.y;
                if (cx < 0 || cy < 0 || cx >= s.width || cy >= s.height) {
                    continue;
                }
                composite[size_t(cy) * s.width + size_t(cx)] =
                    d.picture.At(static_cast<uint32_t>(d.source.left + x - d.dest.left),
                                 static_cast<uint32_t>(d.source.top + y - d.dest.top));
            }
        }
    }
    std::vector<Rgb> file(composite.size());
    for (int64_t y = 0; y < s.height; ++y) {
        for (int64_t x = 0; x < s.width; ++x) {
            const int64_t cx = ((x - s.x) % s.width + s.width) % s.width;
            const int64_t cy = ((y - s.y) % s.height + s.height) % s.height;
            file[size_t(y) * s.width + size_t(x)] = composite[size_t(cy) * s.width + size_t(cx)];
        }
    }
    return file;
}

// Composes the layout's displays and pictures in world; returns its virtual
// screen.
VirtualScreen ComposeLayout(World& world, const LayoutCase& c) {
    for (size_t i = 0; i < c.displays.size(); ++i) {
        const DisplayCase& d = c.displays[i];
        world.displays.AddDisplay(d.mode.x, d.mode.y, d.mode.width, d.mode.height);
        world.AddPicture("p" + std::to_string(i) + ".bmp", d.picture.Bmp());
    }
    world.displays.FitVirtualScreen();
    if (c.screen) {
        world.displays.screen = *c.screen;
    }
    world.Run();
    return c.screen ? *c.screen : BoundingBox(c.displays);
}

TEST(Composition, PlacesEveryPictureOnItsDisplay) {
    for (const LayoutCase& c : LayoutCases()) {
        SCOPED_TRACE(c.name);
        World world;
        const VirtualScreen screen = ComposeLayout(world, c);

        const Output out = world.Result();
        ASSERT_EQ(out.width, uint32_t(screen.width));
        ASSERT_EQ(out.height, uint32_t(screen.height));
        EXPECT_EQ(out.bits, 32);
        const std::vector<Rgb> expected = ExpectedFile(c, screen);
        size_t wrong = 0;
        for (size_t i = 0; i < expected.size() && wrong < 5; ++i) {
            if (out.rgb[i] != expected[i]) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << i % out.width << ", " << i / out.width << ") is "
                              << std::hex << out.rgb[i] << ", expected " << expected[i];
            }
        }
        EXPECT_EQ(world.displays.virtualScreenReads, 1);
        EXPECT_EQ(world.engine.Picker().LastIndex, int32_t(c.displays.size()) - 1);
        EXPECT_EQ(world.desktop.wallpapers, std::vector<std::string>{kTempBitmap});
    }
}

TEST(Composition, DisplayLeftOfPrimaryTilesIntoPlace) {
    World world;
    const Picture primary{1280, 1024, 7}, second{1024, 768, 8};
    world.displays.AddDisplay(0, 0, 1280, 1024);
    world.displays.AddDisplay(-1024, 0, 1024, 768);
    world.displays.FitVirtualScreen();
    ASSERT_EQ(world.displays.screen.x, -1024);
    ASSERT_EQ(world.displays.screen.width, 2304);
    world.AddPicture("a.bmp", primary.Bmp());
    world.AddPicture("b.bmp", second.Bmp());
    world.Run();
    const Output out = world.Result();
    ASSERT_EQ(out.width, 2304u);
    ASSERT_EQ(out.height, 1024u);
    // Tiled from the primary display's top-left corner, file pixel (x, y)
    // shows at desktop point (x, y) and again at (x - 2304, y).
    EXPECT_EQ(out.At(0, 0), primary.At(0, 0));
    EXPECT_EQ(out.At(1279, 1023), primary.At(1279, 1023));
    EXPECT_EQ(out.At(1280, 0), second.At(0, 0));
    EXPECT_EQ(out.At(2303, 767), second.At(1023, 767));
    // Below the second display: rows 768 to 1023 of its columns.
    EXPECT_EQ(out.At(1280, 768), kDesktop);
    EXPECT_EQ(out.At(2303, 1023), kDesktop);
}

TEST(Composition, FileLayoutAtEveryDepth) {
    // One display of 13 × 7 (odd, so rows are padded), a 5 × 3 picture of
    // three colours at (4, 2).
    const Rgb c0 = 0x102030, c1 = 0xF8F8F8, c2 = 0xF00808;
    const std::vector<Rgb> picture = {c0, c1, c2, c0, c1, c1, c2, c0, c1, c2, c2, c0, c1, c2, c0};
    // For the palette depths: a table holding some of these colours, and the
    // index each colour must get (the nearest entry, the first on a tie).
    struct DepthCase {
        int displayBits;
        int fileBits;
        std::vector<Rgb> palette;
        uint32_t desktopIndex, index0, index1, index2;
    };
    std::vector<Rgb> palette256(256, 0x808080);
    palette256[0] = 0x000000;
    palette256[3] = kDesktop;
    palette256[7] = c0;
    palette256[8] = c0; // the same colour later: never chosen
    palette256[200] = 0xFFFFFF;
    palette256[255] = 0xFF0000; // nearest to c2
    std::vector<Rgb> palette16 = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                  0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                  0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    const DepthCase cases[] = {
        {32, 32, {}, 0, 0, 0, 0},
        {24, 24, {}, 0, 0, 0, 0},
        {16, 16, {}, 0, 0, 0, 0},
        {15, 16, {}, 0, 0, 0, 0},
        {8, 8, palette256, 3, 7, 200, 255},
        {4, 4, palette16, 6, 0, 15, 9},
        {1, 1, {0x000000, 0xFFFFFF}, 0, 0, 1, 0},
        {2, 4, palette16, 6, 0, 15, 9}, // no 2-bit bitmaps: the next depth up
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.displayBits);
        World world;
        if (c.fileBits > 8) {
            world.SetString(kColorsKey, "Background", "8 64 200"); // exact in 16 bits
        }
        world.displays.AddDisplay(0, 0, 13, 7);
        world.displays.FitVirtualScreen();
        world.displays.bitsPerPixel = c.displayBits;
        world.displays.palette = c.palette;
        world.AddPicture("p.bmp", MakeBmp24(5, 3, picture));
        world.Run();
        const Output out = world.Result();
        ASSERT_EQ(out.bits, c.fileBits);
        ASSERT_EQ(out.width, 13u);
        ASSERT_EQ(out.height, 7u);
        if (c.fileBits <= 8) {
            std::vector<Rgb> table = c.palette;
            table.resize(size_t{1} << c.fileBits, 0);
            EXPECT_EQ(out.table, table);
        }
        const Rgb desktop = c.fileBits <= 8 ? kDesktop : 0x0840C8;
        for (uint32_t y = 0; y < 7; ++y) {
            for (uint32_t x = 0; x < 13; ++x) {
                const bool inside = x >= 4 && x < 9 && y >= 2 && y < 5;
                const Rgb colour = inside ? picture[(y - 2) * 5 + (x - 4)] : desktop;
                uint32_t raw = 0;
                if (c.fileBits >= 24) {
                    raw = colour; // blue, green, red from the low byte; 4th byte 0
                } else if (c.fileBits == 16) {
                    raw = (colour >> 19 & 31) << 10 | (colour >> 11 & 31) << 5 | (colour >> 3 & 31);
                } else {
                    raw = !inside        ? c.desktopIndex
                          : colour == c0 ? c.index0
                          : colour == c1 ? c.index1
                                         : c.index2;
                }
                EXPECT_EQ(out.raw[y * 13 + x], raw) << "(" << x << ", " << y << ")";
            }
        }
    }
}

// A picture marked red outside the part that must show and green inside, as
// a JPEG (the part on 8-pixel block edges so the decoding keeps the edges
// sharp) or as a PNG.
std::vector<uint8_t> FramedPicture(bool png, uint32_t width, uint32_t height, Rect inside) {
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const bool in =
                x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
            pixels.insert(pixels.end(), {uint8_t(in ? 0 : 200), uint8_t(in ? 200 : 0), 0});
        }
    }
    if (png) {
        PngSpec spec;
        spec.width = width;
        spec.height = height;
        return MakePng(spec, pixels);
    }
    JpegOptions options;
    options.quality = 100;
    options.fullChroma = true;
    return MakeJpeg(width, height, JpegColor::Color, pixels, options);
}

bool Near(Rgb a, Rgb b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        if (d < -tolerance || d > tolerance) {
            return false;
        }
    }
    return true;
}

// Checks that exactly dest shows green and everything else the desktop
// colour; returns the number of pixels that did not.
size_t CheckGreenArea(const Output& out, Rect dest, Rgb green) {
    size_t wrong = 0;
    for (uint32_t y = 0; y < out.height; ++y) {
        for (uint32_t x = 0; x < out.width; ++x) {
            const bool in = x >= dest.left && x < dest.right && y >= dest.top && y < dest.bottom;
            if (in ? !Near(out.At(x, y), green, 8) : out.At(x, y) != kDesktop) {
                if (++wrong <= 3) {
                    ADD_FAILURE() << "(" << x << ", " << y << ") " << std::hex << out.At(x, y);
                }
            }
        }
    }
    return wrong;
}

// In every picture size and from every decoder: the green part of each picture lands where the
// placement rule puts it (scaled pictures are green all over, so that the filter has no other
// colour to blend in).
TEST(Composition, PicturesArePlacedAlike) {
    const struct {
        const char* name;
        uint32_t dw, dh, pw, ph;
        Rect source, dest;
        PictureSizing sizing = PictureSizing::Centre;
        bool png = false;
    } cases[] = {
        {"crop", 1024, 768, 1600, 1200, {288, 216, 1312, 984}, {0, 0, 1024, 768}},
        {"cropAcrossCentreDown", 1280, 1024, 2000, 500, {360, 0, 1640, 500}, {0, 262, 1280, 762}},
        {"centre", 1024, 768, 800, 600, {0, 0, 800, 600}, {112, 84, 912, 684}},
        {"fillWider",
         1024,
         768,
         400,
         200,
         {0, 0, 400, 200},
         {0, 0, 1024, 768},
         PictureSizing::Fill},
        {"fillLarger",
         320,
         240,
         1600,
         1600,
         {0, 0, 1600, 1600},
         {0, 0, 320, 240},
         PictureSizing::Fill},
        {"fitWider",
         1024,
         768,
         400,
         200,
         {0, 0, 400, 200},
         {0, 128, 1024, 640},
         PictureSizing::Fit},
        {"fitTallerAndLarger",
         1024,
         768,
         1500,
         3000,
         {0, 0, 1500, 3000},
         {320, 0, 704, 768},
         PictureSizing::Fit},
        {"pngCrop", 64, 48, 101, 80, {18, 16, 82, 64}, {0, 0, 64, 48}, PictureSizing::Centre, true},
        {"pngFillTaller",
         320,
         240,
         300,
         600,
         {0, 0, 300, 600},
         {0, 0, 320, 240},
         PictureSizing::Fill,
         true},
        {"pngFitWider",
         1024,
         768,
         400,
         200,
         {0, 0, 400, 200},
         {0, 128, 1024, 640},
         PictureSizing::Fit,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.settings.PictureSize = c.sizing;
        world.displays.AddDisplay(0, 0, c.dw, c.dh);
        world.displays.FitVirtualScreen();
        world.AddPicture(c.png ? "p.png" : "p.jpg", FramedPicture(c.png, c.pw, c.ph, c.source));
        world.Run();
        EXPECT_EQ(CheckGreenArea(world.Result(), c.dest, 0x00C800), 0u);
    }
}

// Centre decodes a larger picture only where it shows; the display gets the middle of the full
// decoding, bit for bit. The middle starts and ends on the edges of 16-pixel blocks, where the
// library's decoding of a part alone would differ.
TEST(Composition, CentreShowsTheMiddleOfTheFullDecodingBitForBit) {
    struct WholeSink : ImageSink {
        void Begin(const ImageFormat& format) override { width = format.width; }
        void Row(uint32_t, const uint8_t* pixels) override {
            bgr.insert(bgr.end(), pixels, pixels + size_t{width} * 3);
        }
        uint32_t width = 0;
        std::vector<uint8_t> bgr;
    };
    constexpr uint32_t kWidth = 192, kHeight = 112, kLeft = (kWidth - 64) / 2,
                       kTop = (kHeight - 48) / 2;
    const std::vector<uint8_t> jpeg =
        MakeJpeg(kWidth, kHeight, JpegColor::Color, TestPicture(kWidth, kHeight, 3));
    WholeSink whole;
    DecodeJpeg(jpeg.data(), jpeg.size(), true, whole);
    World world;
    world.displays.AddDisplay(0, 0, 64, 48);
    world.displays.FitVirtualScreen();
    world.AddPicture("p.jpg", jpeg);
    world.Run();
    const Output out = world.Result();
    ASSERT_EQ(out.width, 64u);
    size_t differing = 0;
    for (uint32_t y = 0; y < 48; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            const uint8_t* bgr = &whole.bgr[(size_t{kTop + y} * kWidth + kLeft + x) * 3];
            differing += out.At(x, y) != (Rgb{bgr[2]} << 16 | Rgb{bgr[1]} << 8 | bgr[0]);
        }
    }
    EXPECT_EQ(differing, 0u);
}

TEST(Composition, EightBitJpegRowsOnATrueColourDisplay) {
    // With an 8-bit screen at start-up the decoder hands out palette rows;
    // the composite still has the display's depth now.
    World world(8);
    world.displays.AddDisplay(0, 0, 64, 48);
    world.displays.AddDisplay(64, 0, 64, 48);
    world.displays.FitVirtualScreen();
    world.AddPicture("grey.jpg", MakeJpeg(32, 16, JpegColor::Grey, FlatPicture(32, 16, {128})));
    world.AddPicture("red.jpg",
                     MakeJpeg(32, 16, JpegColor::Color, FlatPicture(32, 16, {200, 0, 0})));
    world.Run();
    const Output out = world.Result();
    ASSERT_EQ(out.bits, 32);
    EXPECT_TRUE(Near(out.At(16, 16), 0x808080, 8)) << std::hex << out.At(16, 16);
    EXPECT_TRUE(Near(out.At(64 + 47, 31), 0xC80000, 24)) << std::hex << out.At(64 + 47, 31);
    EXPECT_EQ(out.At(15, 16), kDesktop);
    EXPECT_EQ(out.At(64 + 48, 16), kDesktop);
}

TEST(Composition, DevicesThatTakePartAndTheirModes) {
    World world;
    const Picture a{8, 6, 1}, b{8, 6, 2}, c{8, 6, 3}, d{8, 6, 4};
    world.AddPicture("a.bmp", a.Bmp());
    world.AddPicture("b.bmp", b.Bmp());
    world.AddPicture("c.bmp", c.Bmp());
    world.AddPicture("d.bmp", d.Bmp());
    world.displays.screen = {0, 0, 40, 10};
    auto device = [&](const char* name, uint32_t flags) -> FakeDisplays::Device& {
        world.displays.devices.push_back({name, flags, std::nullopt, std::nullopt, std::nullopt});
        return world.displays.devices.back();
    };
    device("mirror", uint32_t{kDisplayMirroringDriver} | kDisplayAttachedToDesktop).current =
        DisplayMode{0, 0, 8, 6};
    device("noFlags", 0).current = DisplayMode{0, 0, 8, 6};
    // Not attached, yet with flags: takes part, from its registry settings.
    device("registryOnly", 0x20).registry = DisplayMode{10, 0, 8, 6};
    device("primary", kDisplayAttachedToDesktop | kDisplayPrimary).current =
        DisplayMode{0, 0, 8, 6};
    // Both reads fail: a pick, and nothing drawn.
    device("noMode", kDisplayAttachedToDesktop);
    // Both reads fail, the record left as the calls left it.
    device("leftBehind", kDisplayAttachedToDesktop).leftOnFailure = DisplayMode{20, 2, 8, 6};
    world.Run();

    EXPECT_EQ(world.engine.Picker().LastIndex, 3); // four picks: a, b, c, d
    EXPECT_EQ(world.engine.CurrentImage(), "d.bmp");
    const std::vector<std::pair<std::string, int32_t>> calls = {
        {"registryOnly", kEnumCurrentSettings}, {"registryOnly", kEnumRegistrySettings},
        {"primary", kEnumCurrentSettings},      {"noMode", kEnumCurrentSettings},
        {"noMode", kEnumRegistrySettings},      {"leftBehind", kEnumCurrentSettings},
        {"leftBehind", kEnumRegistrySettings}};
    EXPECT_EQ(world.displays.settingsCalls, calls);
    const Output out = world.Result();
    EXPECT_EQ(out.At(10, 0), a.At(0, 0));
    EXPECT_EQ(out.At(17, 5), a.At(7, 5));
    EXPECT_EQ(out.At(0, 0), b.At(0, 0));
    EXPECT_EQ(out.At(20, 2), d.At(0, 0));
    EXPECT_EQ(out.At(27, 7), d.At(7, 5));
    EXPECT_EQ(out.At(8, 0), kDesktop);
    EXPECT_EQ(out.At(39, 9), kDesktop);
}

// Span: one picture filled over the smallest rectangle that holds every display, cropped evenly,
// each display showing the part under it; one pick per change. The displays differ in size and
// one lies left of the primary display, so that the file wraps around from the primary's corner.
TEST(Composition, SpanFillsOnePictureOverAllDisplays) {
    World world;
    world.settings.PictureSize = PictureSizing::Span;
    world.displays.AddDisplay(0, 0, 640, 480);
    world.displays.AddDisplay(-320, 0, 320, 240);
    world.displays.FitVirtualScreen();
    // 1000 x 1000 filled over 960 x 480: scaled by 0.96 to 960 x 960, 240 rows cropped above and
    // below. The green part, source (200, 400)-(800, 600), lands at (192, 144)-(768, 336) of the
    // bounding rectangle, across both displays.
    world.AddPicture("a.jpg", FramedPicture(false, 1000, 1000, {200, 400, 800, 600}));
    world.AddPicture("b.jpg", FramedPicture(false, 1000, 1000, {0, 0, 1000, 1000}));
    world.Run();
    EXPECT_EQ(world.engine.Shown().paths,
              std::vector<std::string>{std::string(kPictures) + "\\a.jpg"});
    const Output out = world.Result();
    ASSERT_EQ(out.width, 960u);
    ASSERT_EQ(out.height, 480u);
    const Rect green = {192, 144, 768, 336};
    size_t wrong = 0;
    for (uint32_t y = 0; y < out.height; ++y) {
        for (uint32_t x = 0; x < out.width; ++x) {
            // The file starts at the primary display's corner, 320 pixels into the rectangle.
            const uint32_t vx = (x + 320) % out.width;
            const auto distance = [](uint32_t v, uint32_t low, uint32_t high) {
                return std::min(v > low ? v - low : low - v, v > high ? v - high : high - v);
            };
            if (distance(vx, green.left, green.right) < 3 ||
                distance(y, green.top, green.bottom) < 3)
                continue; // the filter blends the edges
            const bool in =
                vx >= green.left && vx < green.right && y >= green.top && y < green.bottom;
            if (!Near(out.At(x, y), in ? 0x00C800 : 0xC80000, 12) && ++wrong <= 3)
                ADD_FAILURE() << "(" << vx << ", " << y << ") " << std::hex << out.At(x, y);
        }
    }
    EXPECT_EQ(wrong, 0u);
    // The next change picks one picture again, the next in the cycle.
    world.engine.BuildMultiMonitorWallpaper(world.catalogue);
    EXPECT_EQ(world.engine.Shown().paths,
              std::vector<std::string>{std::string(kPictures) + "\\b.jpg"});
    EXPECT_TRUE(Near(world.Result().At(0, 0), 0x00C800, 12));
}

// A display's own picture size (Centre, Fill, Fit) takes the place of the options' one for that
// display; a number that names none leaves it the options' one, and Span one picture over all.
// A picture 4 x 2 on displays 10 x 10 leaves the desktop colour on 92 pixels centred, 50 fitted
// and none filled.
TEST(Composition, EachDisplayMayHaveItsOwnPictureSize) {
    constexpr int32_t kDialog = kDialogPictureSize;
    const struct {
        PictureSizing dialog;
        int32_t first, second;
        int uncovered[2]; // desktop-coloured pixels of each display
    } cases[] = {
        {PictureSizing::Centre, kDialog, kDialog, {92, 92}},
        {PictureSizing::Centre, static_cast<int32_t>(PictureSizing::Fill), kDialog, {0, 92}},
        {PictureSizing::Centre, kDialog, static_cast<int32_t>(PictureSizing::Fit), {92, 50}},
        {PictureSizing::Fill,
         static_cast<int32_t>(PictureSizing::Centre),
         static_cast<int32_t>(PictureSizing::Fit),
         {92, 50}},
        {PictureSizing::Fit, 7, static_cast<int32_t>(PictureSizing::Span), {50, 50}},
        // Over both displays, 20 x 10: fitted 20 x 10, nothing uncovered.
        {PictureSizing::Span,
         static_cast<int32_t>(PictureSizing::Centre),
         static_cast<int32_t>(PictureSizing::Centre),
         {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.dialog)) + " " + std::to_string(c.first) +
                     " " + std::to_string(c.second));
        World world;
        world.TwoDisplays(10);
        world.settings.PictureSize = c.dialog;
        SaveDisplaySettings(world.registry, "\\\\.\\DISPLAY1", {"", c.first});
        SaveDisplaySettings(world.registry, "\\\\.\\DISPLAY2", {"", c.second});
        world.AddPicture("p.bmp", MakeBmp24(4, 2, std::vector<Rgb>(8, 0xC80000)));
        world.Run();
        const Output out = world.Result();
        ASSERT_EQ(out.width, 20u);
        for (uint32_t display = 0; display < 2; ++display) {
            int uncovered = 0;
            for (uint32_t y = 0; y < 10; ++y) {
                for (uint32_t x = 0; x < 10; ++x)
                    uncovered += out.At(display * 10 + x, y) == kDesktop;
            }
            EXPECT_EQ(uncovered, c.uncovered[display]) << "display " << display + 1;
        }
    }
}

// The displays changed: the pictures showing are composed again for the displays as they are,
// each display keeping the picture of its place in the order of the displays, a display that is
// new getting the next pick, one that went away dropping its picture. Nothing when the layout is
// the one composed for.
TEST(Composition, ADisplayChangeComposesThePicturesShowingAgain) {
    using Places = std::vector<DisplayPlace>;
    const struct {
        const char* name;
        Places before, after;
        std::vector<const char*> shown; // after, or none when nothing is composed again
        PictureSizing sizing = PictureSizing::Centre;
    } cases[] = {
        {"docked: one display becomes three",
         {{0, 0, 8, 8}},
         {{0, 0, 8, 8}, {8, 0, 8, 8}, {16, 0, 4, 4}},
         {"a.bmp", "b.bmp", "c.bmp"}},
        {"undocked: three become two",
         {{0, 0, 8, 8}, {8, 0, 8, 8}, {16, 0, 4, 4}},
         {{0, 0, 8, 8}, {8, 0, 8, 8}},
         {"a.bmp", "b.bmp"}},
        {"a display turned to portrait",
         {{0, 0, 8, 4}, {8, 0, 8, 4}},
         {{0, 0, 8, 4}, {8, 0, 4, 8}},
         {"a.bmp", "b.bmp"}},
        {"a display moved left of the primary",
         {{0, 0, 8, 8}, {8, 0, 4, 4}},
         {{0, 0, 8, 8}, {-4, 0, 4, 4}},
         {"a.bmp", "b.bmp"}},
        {"the same layout", {{0, 0, 8, 8}, {8, 0, 4, 4}}, {{0, 0, 8, 8}, {8, 0, 4, 4}}, {}},
        // The desktop tiles the composite: one display is composed again too.
        {"one display left", {{0, 0, 8, 8}, {8, 0, 4, 4}}, {{0, 0, 8, 8}}, {"a.bmp"}},
        {"one display, a new resolution", {{0, 0, 8, 8}}, {{0, 0, 6, 4}}, {"a.bmp"}},
        {"spanned over a display more",
         {{0, 0, 8, 8}},
         {{0, 0, 8, 8}, {8, 0, 4, 4}},
         {"a.bmp"},
         PictureSizing::Span},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.settings.PictureSize = c.sizing;
        // Seen by the scan too, which a display that is new needs.
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) {
            world.MemoryPlatform::AddFile(std::string(kPictures) + "\\" + name,
                                          Picture{4, 4, static_cast<uint32_t>(name[0])}.Bmp());
            world.catalogue.Add(name);
        }
        for (const DisplayPlace& place : c.before)
            world.displays.AddDisplay(place.x, place.y, place.width, place.height);
        world.displays.FitVirtualScreen();
        world.Run();
        const HistoryEntry showing = world.engine.Shown();
        const int32_t lastIndex = world.engine.Picker().LastIndex;
        const auto before = world.files.Content(kTempBitmap);

        world.displays = FakeDisplays();
        for (const DisplayPlace& place : c.after)
            world.displays.AddDisplay(place.x, place.y, place.width, place.height);
        world.displays.FitVirtualScreen();
        const bool composed = world.engine.Recompose(showing);
        EXPECT_EQ(composed, !c.shown.empty());
        if (!composed) {
            EXPECT_EQ(world.files.Content(kTempBitmap), before);
            continue;
        }
        std::vector<std::string> expected;
        for (const char* name : c.shown)
            expected.push_back(std::string(kPictures) + "\\" + name);
        EXPECT_EQ(world.engine.Shown().paths, expected);
        const Output out = world.Result();
        EXPECT_EQ(out.width, static_cast<uint32_t>(world.displays.screen.width));
        if (c.sizing == PictureSizing::Span) {
            EXPECT_EQ(world.engine.Picker().LastIndex, lastIndex) << "no new pick";
        } else {
            EXPECT_EQ(world.engine.Shown().layout, c.after);
            // A pick only for each display that is new.
            const size_t newPicks =
                c.after.size() > c.before.size() ? c.after.size() - c.before.size() : 0;
            EXPECT_EQ(world.engine.Picker().LastIndex, lastIndex + static_cast<int32_t>(newPicks));
        }
    }
}

// A display that comes while the folder is away (a laptop docked before its share is reachable)
// gets no picture: its area keeps the desktop colour and the entry names no path for it. At
// the next change of the layout, with the folder back, it gets one.
TEST(Composition, ADisplayThatCameWhileTheFolderWasAwayGetsAPictureLater) {
    World world;
    const std::string a = std::string(kPictures) + "\\a.bmp";
    world.MemoryPlatform::AddFile(a, Picture{4, 4, 1}.Bmp());
    world.catalogue.Add("a.bmp");
    world.displays.AddDisplay(0, 0, 4, 4);
    world.displays.FitVirtualScreen();
    world.Run();
    const HistoryEntry one = world.engine.Shown();

    world.RemoveFile(kPictures);
    world.displays = FakeDisplays();
    world.TwoDisplays(4);
    ASSERT_TRUE(world.engine.Recompose(one));
    const HistoryEntry two = world.engine.Shown();
    EXPECT_EQ(two.paths, (std::vector<std::string>{a, ""}));
    const Output out = world.Result();
    EXPECT_EQ(out.At(5, 1), kDesktop);

    world.MemoryPlatform::AddFile(a, Picture{4, 4, 1}.Bmp());
    world.MemoryPlatform::AddFile(std::string(kPictures) + "\\b.bmp", Picture{4, 4, 2}.Bmp());
    world.displays = FakeDisplays();
    world.displays.AddDisplay(0, 0, 4, 4);
    world.displays.AddDisplay(4, 0, 8, 8);
    world.displays.FitVirtualScreen();
    ASSERT_TRUE(world.engine.Recompose(two));
    EXPECT_EQ(world.engine.Shown().paths.front(), a);
    EXPECT_FALSE(world.engine.Shown().paths.back().empty());
}

TEST(Composition, ThreeDisplaysCycleThroughTwoPictures) {
    World world;
    const Picture first{4, 4, 1}, second{4, 4, 2};
    world.AddPicture("first.bmp", first.Bmp());
    world.AddPicture("second.bmp", second.Bmp());
    for (int32_t i = 0; i < 3; ++i) {
        world.displays.AddDisplay(i * 4, 0, 4, 4);
    }
    world.displays.FitVirtualScreen();
    world.engine.Picker().LastIndex = 1;
    world.engine.BuildMultiMonitorWallpaper(world.catalogue);
    EXPECT_EQ(world.engine.Picker().LastIndex, 0);
    EXPECT_EQ(world.engine.CurrentImage(), "first.bmp");
    const Output out = world.Result();
    EXPECT_EQ(out.At(1, 1), first.At(1, 1));
    EXPECT_EQ(out.At(5, 1), second.At(1, 1));
    EXPECT_EQ(out.At(9, 1), first.At(1, 1));
}

TEST(Composition, NoDisplayStillSetsAPlainTiledWallpaper) {
    World world;
    world.AddPicture("a.bmp", Picture{4, 4, 1}.Bmp());
    world.displays.screen = {0, 0, 6, 5};
    world.engine.Picker().LastIndex = 5;
    world.engine.Picker().CurrentImage = "before.jpg";
    world.engine.BuildMultiMonitorWallpaper(world.catalogue);
    EXPECT_EQ(world.engine.Picker().LastIndex, 5);
    EXPECT_EQ(world.engine.CurrentImage(), "before.jpg");
    const Output out = world.Result();
    EXPECT_EQ(out.rgb, std::vector<Rgb>(30, kDesktop));
    EXPECT_EQ(world.Value(kDesktopKey, "TileWallpaper")->data, Sz("1"));
    EXPECT_EQ(world.desktop.wallpapers, std::vector<std::string>{kTempBitmap});
}

// A ".jpg" or ".jpeg" pick always goes to the JPEG decoder (see
// FailuresLeaveEverythingAsItWas); for any other name the content decides.
TEST(Composition, PictureContentDecidesHowItIsRead) {
    const Picture bmp{6, 4, 1};
    const std::vector<uint8_t> jpeg =
        MakeJpeg(8, 8, JpegColor::Color, FlatPicture(8, 8, {0, 0, 200}));
    PngSpec spec;
    spec.width = 8;
    spec.height = 8;
    const std::vector<uint8_t> png = MakePng(spec, FlatPicture(8, 8, {0, 0, 200}));
    // Red at half opacity, over the desktop colour 58, 110, 165.
    spec.colorType = 6;
    const std::vector<uint8_t> alphaPng = MakePng(spec, FlatPicture(8, 8, {200, 0, 0, 128}));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool drawn; // else the display keeps the desktop colour, silently
    } cases[] = {
        {"a.png", png, true},
        {"a.bmp", png, true}, // a PNG whatever its name
        {"a.png", jpeg, true},
        {"a.png", bmp.Bmp(), true},
        {"a.PNG", alphaPng, true},
        {"a.bmp", bmp.Bmp(), true},
        {"a.jpng", bmp.Bmp(), true}, // not named as a JPEG: a bitmap by content
        {"a.bmp", jpeg, true},       // a JPEG whatever its name
        {"a.jpng", jpeg, true},
        {"a.bmp", Sz("no picture"), false},
        {"a.bmp", {}, false},
        {"a.bmp", {'B', 'M', 1, 2, 3}, false}, // a damaged bitmap
        {"a.jpng", Sz("no picture"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bytes.size()));
        World world;
        world.TwoDisplays(10);
        world.AddPicture(c.name, c.bytes);
        world.AddPicture("z.bmp", bmp.Bmp()); // the second display's
        world.Run();
        const Output out = world.Result();
        ASSERT_EQ(out.width, 20u);
        EXPECT_EQ(out.At(12, 3), bmp.At(0, 0)) << "second display drawn";
        if (!c.drawn) {
            EXPECT_EQ(out.rgb[3 * 20 + 5], kDesktop);
        } else if (c.bytes == jpeg) {
            EXPECT_TRUE(Near(out.At(5, 5), 0x0000C8, 8)) << std::hex << out.At(5, 5);
        } else if (c.bytes == png) {
            EXPECT_EQ(out.At(5, 5), 0x0000C8u);
        } else if (c.bytes == alphaPng) {
            EXPECT_EQ(out.At(5, 5), 0x813752u) << std::hex << out.At(5, 5);
        } else {
            EXPECT_EQ(out.At(2, 3), bmp.At(0, 0));
        }
        EXPECT_EQ(world.engine.CurrentImage(), "z.bmp");
        EXPECT_EQ(world.desktop.wallpapers.size(), 1u);
    }
}

TEST(Composition, TileStep) {
    const std::vector<uint8_t> kOne = Sz("1");
    const struct {
        const char* name;
        std::function<void(World&)> before;
        bool tileWrittenAsOne;
        std::optional<bool> resetTileAfter; // nullopt: absent
    } cases[] = {
        {"wasZero", [](World&) {}, true, true},
        {"wasOne", [](World& w) { w.SetString(kDesktopKey, "TileWallpaper", "1"); }, true,
         std::nullopt},
        {"wasDoubleZero", [](World& w) { w.SetString(kDesktopKey, "TileWallpaper", "00"); }, true,
         std::nullopt},
        {"wasEmpty", [](World& w) { w.SetString(kDesktopKey, "TileWallpaper", ""); }, true,
         std::nullopt},
        {"wasAbsent",
         [](World& w) {
             w.registry.Open(RootKey::CurrentUser, kDesktopKey, false)->Delete("TileWallpaper");
         },
         true, std::nullopt},
        {"wasNumberZero",
         [](World& w) {
             w.registry.Open(RootKey::CurrentUser, kDesktopKey, false)
                 ->Set("TileWallpaper", kRegDword, {0, 0, 0, 0});
         },
         true, std::nullopt},
        {"wasOneMarkerKept",
         [](World& w) {
             w.SetString(kDesktopKey, "TileWallpaper", "1");
             w.registry.Open(RootKey::CurrentUser, kSettingsKey, true)
                 ->Set(kResetTileValue, kRegDword, {1, 0, 0, 0});
         },
         true, true},
        {"desktopKeyMissing",
         [](World& w) { w.registry.DeleteTree(RootKey::CurrentUser, kDesktopKey); }, false,
         std::nullopt},
        {"programKeyUnopenable",
         [](World& w) { w.registry.SetUnopenable(RootKey::CurrentUser, kSettingsKey, true); }, true,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.displays.AddDisplay(0, 0, 4, 4);
        world.displays.FitVirtualScreen();
        world.AddPicture("a.bmp", Picture{4, 4, 1}.Bmp());
        c.before(world);
        world.Run();
        world.registry.SetUnopenable(RootKey::CurrentUser, kSettingsKey, false);
        const auto tile = world.Value(kDesktopKey, "TileWallpaper");
        if (c.tileWrittenAsOne) {
            ASSERT_TRUE(tile);
            EXPECT_EQ(tile->type, uint32_t{kRegSz});
            EXPECT_EQ(tile->data, kOne);
        } else {
            EXPECT_FALSE(tile);
        }
        const auto marker = world.Value(kSettingsKey, kResetTileValue);
        if (c.resetTileAfter) {
            ASSERT_TRUE(marker);
            EXPECT_EQ(marker->type, uint32_t{kRegDword});
            EXPECT_EQ(marker->data, (std::vector<uint8_t>{1, 0, 0, 0}));
        } else {
            EXPECT_FALSE(marker);
        }
        EXPECT_EQ(world.desktop.wallpapers, std::vector<std::string>{kTempBitmap});
    }
}

TEST(Composition, DesktopColourFromTheUsersSettings) {
    const struct {
        const char* name;
        std::function<void(World&)> set;
        uint32_t expected; // 0x00BBGGRR
    } cases[] = {
        {"text", [](World&) {}, 0xA56E3A},
        {"threeBases", [](World& w) { w.SetString(kColorsKey, "Background", "0x10 010 16"); },
         0x100810},
        {"lowBits", [](World& w) { w.SetString(kColorsKey, "Background", "300 -1 7"); }, 0x07FF2C},
        {"absent",
         [](World& w) {
             w.registry.Open(RootKey::CurrentUser, kColorsKey, false)->Delete("Background");
         },
         0},
        {"keyMissing", [](World& w) { w.registry.DeleteTree(RootKey::CurrentUser, kColorsKey); },
         0},
        {"notAString",
         [](World& w) {
             w.registry.Open(RootKey::CurrentUser, kColorsKey, false)
                 ->Set("Background", kRegDword, {255, 255, 255, 0});
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        c.set(world);
        EXPECT_EQ(world.engine.GetDesktopColor(), c.expected);
        // And the composite is filled with it.
        world.displays.screen = {0, 0, 3, 2};
        world.Run();
        const Rgb rgb = (c.expected & 0xFF) << 16 | (c.expected & 0xFF00) | c.expected >> 16;
        EXPECT_EQ(world.Result().rgb, std::vector<Rgb>(6, rgb));
    }
}

// A pick not named ".jpg" or ".jpeg" that cannot be opened or read leaves its
// display in the desktop colour, and the composition goes on with the next
// display; the pick still counts.
TEST(Composition, AnUnreadablePickNotNamedJpegLeavesItsDisplayInTheDesktopColour) {
    const Picture second{4, 4, 2};
    const struct {
        const char* name;
        std::function<void(World&)> setup;
    } cases[] = {
        {"folderNamedBmp", [](World& w) { w.files.AddFolder("C:\\Pics\\a.bmp"); }},
        {"deletedSinceTheScan", [](World&) {}},
        {"lockedBmp",
         [](World& w) {
             w.files.AddFile("C:\\Pics\\a.bmp", Picture{4, 4, 1}.Bmp());
             w.files.SetLocked("C:\\Pics\\a.bmp", true);
         }},
        {"bmpShrinks",
         [](World& w) {
             w.files.AddFile("C:\\Pics\\a.bmp", Picture{4, 4, 1}.Bmp());
             w.files.SetReadLimit("C:\\Pics\\a.bmp", 10);
         }},
        {"jpegInABmpCutShort",
         [](World& w) {
             std::vector<uint8_t> jpeg =
                 MakeJpeg(8, 8, JpegColor::Color, FlatPicture(8, 8, {1, 2, 3}));
             jpeg.resize(20); // its header breaks off: a JPEG error before any row
             w.files.AddFile("C:\\Pics\\a.bmp", jpeg);
         }},
    };
    for (const auto& c : cases) {
        for (const PictureSizing sizing :
             {PictureSizing::Centre, PictureSizing::Fill, PictureSizing::Fit}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(static_cast<int>(sizing));
            World world;
            world.settings.PictureSize = sizing;
            world.TwoDisplays(4);
            world.catalogue.Add("a.bmp");
            world.AddPicture("b.bmp", second.Bmp());
            c.setup(world);
            world.Run();
            const Output out = world.Result();
            ASSERT_EQ(out.width, 8u);
            for (uint32_t y = 0; y < 4; ++y) {
                for (uint32_t x = 0; x < 4; ++x) {
                    EXPECT_EQ(out.At(x, y), kDesktop) << x << "," << y;
                    // The same size in every mode: scaled by one, pixel for pixel.
                    EXPECT_EQ(out.At(4 + x, y), second.At(x, y)) << x << "," << y;
                }
            }
            EXPECT_EQ(world.engine.Picker().LastIndex, 1);
            EXPECT_EQ(world.engine.CurrentImage(), "b.bmp");
            EXPECT_EQ(world.files.OpenFiles(), 0);
            EXPECT_EQ(world.Value(kDesktopKey, "TileWallpaper")->data, Sz("1"));
            EXPECT_EQ(world.desktop.wallpapers, std::vector<std::string>{kTempBitmap});
        }
    }
}

TEST(Composition, FailuresLeaveEverythingAsItWas) {
    const std::vector<uint8_t> previous = {'o', 'l', 'd'};
    const std::string jpegError = "JPEG error #" + std::to_string(JERR_NO_SOI);
    const std::string emptyError = "JPEG error #" + std::to_string(JERR_INPUT_EMPTY);
    // A picture that is drawn, so that the operation gets past the first display.
    const std::vector<uint8_t> jpeg =
        MakeJpeg(4, 4, JpegColor::Color, FlatPicture(4, 4, {1, 2, 3}));
    PngSpec spec;
    spec.width = 4;
    spec.height = 4;
    const std::vector<uint8_t> png = MakePng(spec, FlatPicture(4, 4, {1, 2, 3}));
    const struct {
        const char* name;
        std::function<void(World&)> setup;
        std::string message;
        int32_t lastIndex; // picks made one at a time: the failing display's is the last
    } cases[] = {
        {"missingJpeg", [](World&) {}, "Cannot open file C:\\Pics\\a.jpg", 0},
        {"folderNamedJpeg", [](World& w) { w.files.AddFolder("C:\\Pics\\a.jpg"); },
         "Cannot open file C:\\Pics\\a.jpg", 0},
        {"lockedJpeg",
         [&](World& w) {
             w.files.AddFile("C:\\Pics\\a.jpg", jpeg);
             w.files.SetLocked("C:\\Pics\\a.jpg", true);
         },
         "Cannot open file C:\\Pics\\a.jpg", 0},
        {"garbageJpeg", [](World& w) { w.files.AddFile("C:\\Pics\\a.jpg", Sz("text")); }, jpegError,
         0},
        {"emptyJpeg", [](World& w) { w.files.AddFile("C:\\Pics\\a.jpg", {}); }, emptyError, 0},
        // The name decides, as on a single display: a bitmap or a PNG named as a
        // JPEG fails as one.
        {"bitmapNamedJpeg",
         [](World& w) {
             w.files.AddFile("C:\\Pics\\a.jpg", Picture{4, 4, 1}.Bmp());
         },
         jpegError, 0},
        {"pngNamedJpeg", [&](World& w) { w.files.AddFile("C:\\Pics\\a.jpg", png); }, jpegError, 0},
        {"fileShrinks",
         [](World& w) {
             w.files.AddFile("C:\\Pics\\a.jpg",
                             MakeJpeg(8, 8, JpegColor::Color, FlatPicture(8, 8, {1, 2, 3})));
             w.files.SetReadLimit("C:\\Pics\\a.jpg", 10);
         },
         "Stream read error", 0},
        {"cannotCreate",
         [&](World& w) {
             w.files.AddFile("C:\\Pics\\a.jpg", jpeg);
             w.files.SetCreateFails(true);
         },
         std::string("Cannot create file ") + kTempBitmap, 1},
        // The file is reported where it is written, after the pictures.
        {"missingJpegAndCannotCreate", [](World& w) { w.files.SetCreateFails(true); },
         "Cannot open file C:\\Pics\\a.jpg", 0},
        {"tempFileReadOnly",
         [&](World& w) {
             w.files.AddFile("C:\\Pics\\a.jpg", jpeg);
             w.files.SetReadOnly(kTempBitmap, true);
         },
         std::string("Cannot create file ") + kTempBitmap, 1},
        {"diskFull",
         [&](World& w) {
             w.files.AddFile("C:\\Pics\\a.jpg", jpeg);
             w.files.SetWriteLimit(100);
         },
         "Stream write error", 1},
        {"screenTooLarge",
         [](World& w) {
             w.displays.screen = {0, 0, 100000, 100000};
         },
         "Out of system resources", 1 /* as it was: no pick */},
    };
    for (const auto& c : cases) {
        for (const PictureSizing sizing :
             {PictureSizing::Centre, PictureSizing::Fill, PictureSizing::Fit}) {
            for (const size_t atOnce : {1, 2}) {
                SCOPED_TRACE(c.name);
                SCOPED_TRACE(static_cast<int>(sizing));
                SCOPED_TRACE(std::to_string(atOnce) + " at once");
                World world;
                world.engine.PicturesAtOnce = atOnce;
                world.settings.PictureSize = sizing;
                world.TwoDisplays(4);
                world.catalogue.Add("a.jpg");
                world.AddPicture("b.bmp", Picture{4, 4, 2}.Bmp());
                world.files.AddFile(kTempBitmap, previous);
                c.setup(world);
                try {
                    world.Run();
                    ADD_FAILURE() << "no failure";
                } catch (const Error& error) {
                    EXPECT_EQ(std::string(error.what()), c.message);
                }
                world.files.SetReadOnly(kTempBitmap, false);
                // Two at once: the second display is picked while the first is drawn.
                EXPECT_EQ(world.engine.Picker().LastIndex, atOnce == 1 ? c.lastIndex : 1);
                EXPECT_EQ(world.files.Content(kTempBitmap), previous);
                EXPECT_EQ(world.files.OpenFiles(), 0);
                EXPECT_EQ(world.Value(kDesktopKey, "TileWallpaper")->data, Sz("0"));
                EXPECT_FALSE(world.Value(kSettingsKey, kResetTileValue));
                EXPECT_TRUE(world.desktop.wallpapers.empty());
            }
        }
    }
}

TEST(Composition, PlacementRule) {
    const struct {
        uint32_t picture, display;
        AxisPlacement expected;
    } cases[] = {
        {800, 1024, {0, 800, 112, 912}},
        {1600, 1024, {288, 1312, 0, 1024}},
        {1024, 1025, {0, 1024, 0, 1024}},
        {1025, 1024, {0, 1024, 0, 1024}},
        {1026, 1024, {1, 1025, 0, 1024}},
        {7, 10, {0, 7, 1, 8}},
        {0, 10, {0, 0, 5, 5}},
        {10, 0, {5, 5, 0, 0}},
        {0xFFFFFFFF, 1, {0x7FFFFFFF, 0x80000000, 0, 1}},
    };
    for (const auto& c : cases) {
        const AxisPlacement p = PlaceAxis(c.picture, c.display);
        EXPECT_EQ(p.sourceFrom, c.expected.sourceFrom) << c.picture << " on " << c.display;
        EXPECT_EQ(p.sourceTo, c.expected.sourceTo) << c.picture << " on " << c.display;
        EXPECT_EQ(p.destFrom, c.expected.destFrom) << c.picture << " on " << c.display;
        EXPECT_EQ(p.destTo, c.expected.destTo) << c.picture << " on " << c.display;
    }
}

// Collects a picture of 24-bit rows, as the resampler hands them on.
struct RowsSink : ImageSink {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bgr;
    void Begin(const ImageFormat& format) override {
        width = format.width;
        height = format.height;
        bgr.assign(size_t{width} * height * 3, 0);
    }
    void Row(uint32_t y, const uint8_t* pixels) override {
        std::copy_n(pixels, size_t{width} * 3, &bgr[size_t{y} * width * 3]);
    }
};

// The bars as a plain reference works them out, in doubles: every BackdropStep-th pixel of every
// BackdropStep-th row of the picture, scaled to Fill of the reduced size (by the resampler,
// tested on its own), three passes of a box of (2r + 1)^2
// pixels, each summed whole with its coordinates held inside the copy, darkened, then sampled
// bilinearly with pixel centres matched. Returns blue, green, red of every display pixel.
std::vector<double> ReferenceBars(const Picture& picture, PictureExtent display) {
    const PictureExtent reduced = BackdropExtent(display);
    const uint32_t step = BackdropStep({picture.width, picture.height}, reduced);
    RowsSink small;
    {
        Resampler fill(small, PictureSizing::Fill, reduced);
        ImageFormat format;
        format.width = (picture.width + step - 1) / step;
        format.height = (picture.height + step - 1) / step;
        fill.Begin(format);
        std::vector<uint8_t> row(size_t{format.width} * 3);
        for (uint32_t y = 0; y < format.height; ++y) {
            for (uint32_t x = 0; x < format.width; ++x) {
                const Rgb rgb = picture.At(x * step, y * step);
                row[x * 3] = rgb & 0xFF;
                row[x * 3 + 1] = rgb >> 8 & 0xFF;
                row[x * 3 + 2] = rgb >> 16 & 0xFF;
            }
            fill.Row(y, row.data());
        }
        fill.End();
    }
    EXPECT_EQ(small.width, reduced.width);
    EXPECT_EQ(small.height, reduced.height);
    const int w = int(small.width), h = int(small.height);
    // About 1/40 of the width, at least one pixel.
    const int r = std::max(1, int(std::lround(w / 40.0)));
    std::vector<double> copy(small.bgr.begin(), small.bgr.end());
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<double> next(copy.size());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int dy = -r; dy <= r; ++dy) {
                        for (int dx = -r; dx <= r; ++dx) {
                            const int sx = std::clamp(x + dx, 0, w - 1);
                            const int sy = std::clamp(y + dy, 0, h - 1);
                            sum += copy[(size_t(sy) * w + sx) * 3 + c];
                        }
                    }
                    next[(size_t(y) * w + x) * 3 + c] = sum / ((2 * r + 1) * (2 * r + 1));
                }
            }
        }
        copy = std::move(next);
    }
    for (double& value : copy) {
        value *= 0.8;
    }
    const auto sample = [](uint32_t i, uint32_t displayLength, int length) {
        const double at = std::clamp((i + 0.5) * length / displayLength - 0.5, 0.0, length - 1.0);
        const int first = int(at);
        return std::tuple{first, std::min(first + 1, length - 1), at - first};
    };
    std::vector<double> bars(size_t{display.width} * display.height * 3);
    for (uint32_t y = 0; y < display.height; ++y) {
        const auto [y0, y1, wy] = sample(y, display.height, h);
        for (uint32_t x = 0; x < display.width; ++x) {
            const auto [x0, x1, wx] = sample(x, display.width, w);
            for (int c = 0; c < 3; ++c) {
                const auto at = [&](int sx, int sy) { return copy[(size_t(sy) * w + sx) * 3 + c]; };
                const double top = at(x0, y0) * (1 - wx) + at(x1, y0) * wx;
                const double bottom = at(x0, y1) * (1 - wx) + at(x1, y1) * wx;
                bars[(size_t{y} * display.width + x) * 3 + c] = top * (1 - wy) + bottom * wy;
            }
        }
    }
    return bars;
}

// With blurred bars, what a picture leaves of its display is the blurred, darkened picture
// within one level of the reference, around the picture itself; off, the desktop colour. Either
// way each byte of the new bitmap is written once: the bars go to the file with the picture in
// its rows.
TEST(Composition, BlurredBarsAreABlurOfThePicture) {
    const struct {
        const char* name;
        PictureSizing sizing;
        uint32_t displayWidth, displayHeight;
        Picture picture;
    } cases[] = {
        {"centred, bars on every side", PictureSizing::Centre, 960, 540, {300, 200, 3}},
        {"centred, cropped across", PictureSizing::Centre, 400, 300, {500, 120, 4}},
        {"centred, cropped down, bars across", PictureSizing::Centre, 640, 200, {300, 500, 2}},
        {"fit, bars left and right", PictureSizing::Fit, 960, 540, {400, 400, 5}},
        {"fit, a large picture sampled every tenth pixel",
         PictureSizing::Fit,
         960,
         540,
         {1200, 1200, 8}},
        {"fit, bars above and below", PictureSizing::Fit, 540, 960, {400, 300, 6}},
        {"fit, a display smaller than the reduction", PictureSizing::Fit, 40, 10, {30, 30, 7}},
    };
    for (const auto& c : cases) {
        for (const bool blurred : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (blurred ? ", blurred" : ", desktop colour"));
            World world;
            world.settings.PictureSize = c.sizing;
            world.settings.BlurredBars = blurred;
            world.displays.AddDisplay(0, 0, c.displayWidth, c.displayHeight);
            world.displays.FitVirtualScreen();
            world.AddPicture("p.bmp", c.picture.Bmp());
            const uint64_t before = world.files.BytesWritten();
            world.Run();
            const auto content = world.files.Content(kTempBitmap);
            ASSERT_TRUE(content.has_value());
            EXPECT_EQ(world.files.BytesWritten() - before, content->size());
            const Output out = world.Result();
            ASSERT_EQ(out.width, c.displayWidth);
            ASSERT_EQ(out.height, c.displayHeight);
            const PictureExtent display = {c.displayWidth, c.displayHeight};
            const PicturePlacement placement =
                PlacePicture(c.sizing, {c.picture.width, c.picture.height}, display);
            const std::vector<double> reference = ReferenceBars(c.picture, display);
            size_t wrong = 0, bars = 0;
            for (uint32_t y = 0; y < out.height && wrong < 5; ++y) {
                for (uint32_t x = 0; x < out.width && wrong < 5; ++x) {
                    const Rgb got = out.At(x, y);
                    const bool inPicture =
                        x >= placement.across.destFrom && x < placement.across.destTo &&
                        y >= placement.down.destFrom && y < placement.down.destTo;
                    if (inPicture) {
                        if (c.sizing == PictureSizing::Centre &&
                            got != c.picture.At(uint32_t(placement.across.sourceFrom + x -
                                                         placement.across.destFrom),
                                                uint32_t(placement.down.sourceFrom + y -
                                                         placement.down.destFrom))) {
                            ++wrong;
                            ADD_FAILURE() << "picture pixel (" << x << ", " << y << ") is "
                                          << std::hex << got;
                        }
                        continue;
                    }
                    ++bars;
                    for (int ch = 0; ch < 3; ++ch) {
                        const int level = int(got >> (8 * ch) & 0xFF);
                        const double expected =
                            blurred ? reference[(size_t{y} * out.width + x) * 3 + ch]
                                    : double(kDesktop >> (8 * ch) & 0xFF);
                        if (std::fabs(level - expected) > 1.0) {
                            ++wrong;
                            ADD_FAILURE() << "bar pixel (" << x << ", " << y << ") channel " << ch
                                          << " is " << level << ", expected " << expected;
                            break;
                        }
                    }
                }
            }
            EXPECT_GT(bars, 0u);
        }
    }
}

// What BarredPicture hands on for one picture, gathered into the display's pixels: the rows
// that reach the area, in their order, and the parts drawn later.
struct BarredDrawing {
    struct Canvas : ImageSink {
        BarredDrawing& drawing;
        PictureWindow part;
        bool area;
        Canvas(BarredDrawing& d, PictureWindow p, bool a) : drawing(d), part(p), area(a) {}
        void Begin(const ImageFormat& format) override {
            EXPECT_EQ(format.width, part.right - part.left);
            EXPECT_EQ(format.height, part.bottom - part.top);
        }
        void Row(uint32_t y, const uint8_t* pixels) override {
            if (area) {
                drawing.rows.push_back(y);
                drawing.fedAt.push_back(drawing.fed);
            }
            std::copy_n(pixels, size_t{part.right - part.left} * 3,
                        &drawing.bgr[(size_t{part.top + y} * drawing.width + part.left) * 3]);
        }
    };
    uint32_t width = 0;
    std::vector<uint8_t> bgr;
    std::vector<uint32_t> rows;
    // How many of the picture's rows had been given when each of those rows came.
    uint32_t fed = 0;
    std::vector<uint32_t> fedAt;
    std::vector<PictureWindow> patches;
};

// A decoder that gives up after falseRows rows of falseStart may come before the one that draws
// picture, sharing the sinks.
BarredDrawing DrawBarred(PictureSizing sizing, PictureExtent display, const Picture& picture,
                         size_t holdBytes, const Picture* falseStart = nullptr,
                         uint32_t falseRows = 0) {
    BarredDrawing drawing;
    drawing.width = display.width;
    drawing.bgr.assign(size_t{display.width} * display.height * 3, 0x11);
    BarredDrawing::Canvas area(drawing, {0, 0, display.width, display.height}, true);
    const uint8_t fallback[3] = {1, 2, 3};
    BarredPicture barred(
        area, display, fallback,
        [&](const PictureWindow& part) -> std::unique_ptr<ImageSink> {
            drawing.patches.push_back(part);
            return std::make_unique<BarredDrawing::Canvas>(drawing, part, false);
        },
        holdBytes);
    Resampler reduced(barred.Copy(), PictureSizing::Fill, BackdropExtent(display));
    Resampler scaled(barred.Picture(), sizing, display);
    ImageSink& placing = sizing == PictureSizing::Centre ? barred.Picture() : scaled;
    BackdropTap tap(placing, reduced, BackdropExtent(display));
    const auto give = [&](const Picture& given, uint32_t rows) {
        ImageFormat format;
        format.width = given.width;
        format.height = given.height;
        tap.Begin(format);
        std::vector<uint8_t> row(size_t{given.width} * 3);
        for (uint32_t y = 0; y < rows; ++y) {
            for (uint32_t x = 0; x < given.width; ++x) {
                const Rgb rgb = given.At(x, y);
                row[x * 3] = rgb & 0xFF;
                row[x * 3 + 1] = rgb >> 8 & 0xFF;
                row[x * 3 + 2] = rgb >> 16 & 0xFF;
            }
            drawing.fed = y + 1;
            tap.Row(y, row.data());
        }
    };
    if (falseStart != nullptr) {
        give(*falseStart, falseRows);
        drawing.rows.clear();
        drawing.fedAt.clear();
    }
    give(picture, picture.height);
    tap.End();
    barred.Finish();
    return drawing;
}

// Each display row reaches the area once, top down, its bars beside the picture; when the rows
// waiting for their backdrop would hold more than allowed, the first ones go on early and their
// bars are drawn once the backdrop is whole, to the same pixels.
TEST(BarredPicture, RowsGoOnceWholeAndEarlyRowsGetTheSameBars) {
    const struct {
        const char* name;
        PictureSizing sizing;
        PictureExtent display;
        Picture picture;
    } cases[] = {
        {"fit, bars left and right", PictureSizing::Fit, {960, 540}, {400, 400, 5}},
        {"fit, bars above and below", PictureSizing::Fit, {540, 960}, {400, 300, 6}},
        {"centred, bars on every side", PictureSizing::Centre, {960, 540}, {300, 200, 3}},
        {"centred, cropped across", PictureSizing::Centre, {400, 300}, {500, 120, 4}},
        {"centred, cropped on both axes: no bars",
         PictureSizing::Centre,
         {300, 200},
         {400, 260, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool bars = c.picture.width < c.display.width || c.picture.height < c.display.height;
        const BarredDrawing whole =
            DrawBarred(c.sizing, c.display, c.picture, BarredPicture::kDefaultHoldBytes);
        std::vector<uint32_t> inOrder(c.display.height);
        for (uint32_t y = 0; y < c.display.height; ++y) {
            inOrder[y] = y;
        }
        EXPECT_EQ(whole.rows, inOrder);
        EXPECT_TRUE(whole.patches.empty());
        if (!bars) {
            // Each row goes on with the picture's row, waiting for no backdrop.
            const int64_t skipped = PlaceAxis(c.picture.height, c.display.height).sourceFrom;
            for (uint32_t y = 0; y < whole.fedAt.size(); ++y) {
                EXPECT_EQ(whole.fedAt[y], y + skipped + 1) << "row " << y;
            }
        }
        // The bars are the backdrop: no pixel kept the canvas's filling or took the fallback.
        for (size_t at = 0; at + 3 <= whole.bgr.size(); at += 3) {
            const uint8_t* pixel = &whole.bgr[at];
            if ((pixel[0] == 0x11 && pixel[1] == 0x11 && pixel[2] == 0x11) ||
                (pixel[0] == 1 && pixel[1] == 2 && pixel[2] == 3)) {
                ADD_FAILURE() << "pixel " << at / 3 << " was not drawn";
                break;
            }
        }
        for (const size_t heldRows : {1, 7}) {
            SCOPED_TRACE(std::to_string(heldRows) + " rows held at most");
            const BarredDrawing early =
                DrawBarred(c.sizing, c.display, c.picture, heldRows * c.display.width * 3);
            // Rows without bars wait for nothing and are never held.
            EXPECT_EQ(early.patches.empty(), !bars);
            EXPECT_EQ(early.bgr, whole.bgr);
            std::vector<uint32_t> sorted = early.rows;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        }
        // A decoder that gave up part way, with other pixels, leaves nothing of its own.
        const Picture other = {c.picture.width, c.picture.height, c.picture.seed + 1};
        for (const size_t heldRows : {size_t{7}, c.display.height + size_t{1}}) {
            SCOPED_TRACE(std::to_string(heldRows) + " rows held at most, after a false start");
            const BarredDrawing again =
                DrawBarred(c.sizing, c.display, c.picture, heldRows * c.display.width * 3, &other,
                           c.picture.height / 2);
            EXPECT_EQ(again.bgr, whole.bgr);
            if (heldRows > c.display.height) {
                EXPECT_EQ(again.rows, inOrder);
            }
        }
    }
}

// The value a pixel of colour rgb has in a file of the given depth: the
// colour itself above 16 bits, 5-5-5 at 16, else the nearest palette entry
// (the first on a tie).
uint32_t RawPixel(Rgb rgb, int bits, const std::vector<Rgb>& palette) {
    if (bits >= 24) {
        return rgb;
    }
    if (bits == 16) {
        return (rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31);
    }
    uint32_t best = 0;
    int bestDistance = -1;
    for (uint32_t i = 0; i < palette.size(); ++i) {
        int distance = 0;
        for (int shift : {0, 8, 16}) {
            const int d = int(palette[i] >> shift & 0xFF) - int(rgb >> shift & 0xFF);
            distance += d * d;
        }
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Fails for each of the first five pixels of out whose value is not that of
// the expected colour at the depth; raws keeps the values found, as the
// nearest palette entry is slow to find.
void CheckRawPixels(const Output& out, const std::vector<Rgb>& expected, int bits,
                    const std::vector<Rgb>& palette, std::map<Rgb, uint32_t>& raws) {
    size_t wrong = 0;
    for (size_t i = 0; i < expected.size() && wrong < 5; ++i) {
        const auto known = raws.find(expected[i]);
        const uint32_t raw = known != raws.end()
                                 ? known->second
                                 : raws[expected[i]] = RawPixel(expected[i], bits, palette);
        if (out.raw[i] != raw) {
            ++wrong;
            ADD_FAILURE() << "pixel (" << i % out.width << ", " << i / out.width << ") is "
                          << std::hex << out.raw[i] << ", expected " << raw;
        }
    }
}

// Every layout at every depth the composite takes, pixel value for pixel
// value, with the headers and the padding ReadOutput checks: overlaps, gaps,
// displays left of and above the primary one, areas clipped at the edges,
// and (at 4 and 1 bits) display edges in the middle of a byte.
TEST(Composition, EveryLayoutAtEveryDepth) {
    std::vector<Rgb> palette256;
    for (uint32_t i = 0; i < 256; ++i) {
        palette256.push_back((i * 37 & 0xFF) << 16 | (i * 91 & 0xFF) << 8 | (i * 151 & 0xFF));
    }
    const std::vector<Rgb> palette16 = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                        0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    const struct {
        int bits;
        std::vector<Rgb> palette;
    } depths[] = {{32, {}},        {24, {}},       {16, {}},
                  {8, palette256}, {4, palette16}, {1, {0, 0xFFFFFF}}};
    // The small layouts: the depth changes nothing in where pictures land.
    std::vector<LayoutCase> layouts;
    for (const LayoutCase& c : LayoutCases()) {
        const VirtualScreen screen = c.screen ? *c.screen : BoundingBox(c.displays);
        if (int64_t{screen.width} * screen.height <= 100000) {
            layouts.push_back(c);
        }
    }
    // Edges off the byte boundaries of 4 and 1 bits, overlapping.
    layouts.push_back({"unalignedOverlaps",
                       {Display(0, 0, 13, 9, 11, 9, {0, 0, 11, 9}, {1, 0, 12, 9}),
                        Display(5, 2, 7, 5, 9, 3, {1, 0, 8, 3}, {0, 1, 7, 4}),
                        Display(13, -3, 6, 6, 3, 6, {0, 0, 3, 6}, {1, 0, 4, 6})}});
    for (const auto& depth : depths) {
        std::map<Rgb, uint32_t> raws;
        for (const LayoutCase& c : layouts) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(depth.bits) + " bits");
            World world;
            world.displays.bitsPerPixel = depth.bits;
            world.displays.palette = depth.palette;
            const VirtualScreen screen = ComposeLayout(world, c);

            const Output out = world.Result();
            ASSERT_EQ(out.bits, depth.bits);
            ASSERT_EQ(out.raw.size(), size_t(screen.width) * size_t(screen.height));
            CheckRawPixels(out, ExpectedFile(c, screen), depth.bits, depth.palette, raws);
        }
    }
}

// Passes writes on to a file and notes where each went.
struct WriteLog : OutputFile {
    explicit WriteLog(OutputFile& file) : file(file) {}
    void WriteAt(uint64_t offset, const void* data, size_t size) override {
        writes.emplace_back(offset, size);
        file.WriteAt(offset, data, size);
    }
    void ReadAt(uint64_t offset, void* data, size_t size) override {
        file.ReadAt(offset, data, size);
    }
    void Commit() override { file.Commit(); }
    OutputFile& file;
    std::vector<std::pair<uint64_t, size_t>> writes;
};

// Whether two of the layout's displays share a pixel.
bool DisplaysOverlap(const LayoutCase& c) {
    for (size_t i = 0; i < c.displays.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            const DisplayMode &a = c.displays[i].mode, &b = c.displays[j].mode;
            if (a.x < b.x + int64_t{b.width} && b.x < a.x + int64_t{a.width} &&
                a.y < b.y + int64_t{b.height} && b.y < a.y + int64_t{a.height}) {
                return true;
            }
        }
    }
    return false;
}

// Above 8 bits the composite writes each row whole the first time anything
// is drawn into it, and rows that follow each other in the file together, in
// bands: whatever the band's size (one row, three, the default), every layout
// of the small ones gives the same pixels, also where a display's picture
// breaks off and its area is filled instead, and also with every display
// drawn at once on a thread of its own where they do not overlap; no write is
// larger than the band or touches a row that no earlier write wrote whole,
// but for a whole row of its own.
TEST(Composition, TheCompositeIsTheSameWhateverItsBands) {
    std::vector<Rgb> palette256;
    for (uint32_t i = 0; i < 256; ++i) {
        palette256.push_back((i * 53 & 0xFF) << 16 | (i * 29 & 0xFF) << 8 | (i * 199 & 0xFF));
    }
    const uint32_t desktopBgr = (kDesktop & 0xFF) << 16 | (kDesktop & 0xFF00) | kDesktop >> 16;
    for (const int bits : {32, 24, 16, 8}) {
        const std::vector<Rgb> palette = bits == 8 ? palette256 : std::vector<Rgb>{};
        std::map<Rgb, uint32_t> raws;
        for (const LayoutCase& c : LayoutCases()) {
            const VirtualScreen s = c.screen ? *c.screen : BoundingBox(c.displays);
            if (int64_t{s.width} * s.height > 100000) {
                continue; // the large ones go through the default band elsewhere
            }
            const uint64_t stride = (uint64_t(s.width) * bits + 31) / 32 * 4;
            for (const size_t bandRows : {size_t{1}, size_t{3}, size_t{0}}) {
                for (const auto [firstBreaksOff, atOnce] :
                     {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
                    if (atOnce && DisplaysOverlap(c)) {
                        continue;
                    }
                    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(bits) +
                                 " bits, bands of " + std::to_string(bandRows) + " rows" +
                                 (firstBreaksOff ? ", the first picture breaking off" : "") +
                                 (atOnce ? ", all at once" : ""));
                    const size_t bandBytes =
                        bandRows != 0 ? bandRows * stride : kCompositeBandBytes;
                    MemoryFileSystem files;
                    files.AddFolder("C:\\Temp");
                    const std::unique_ptr<OutputFile> file = files.CreateReplacing(kTempBitmap);
                    WriteLog log(*file);
                    Composite composite(&log, s.width, s.height, bits, palette, desktopBgr,
                                        -int64_t{s.x}, -int64_t{s.y}, bandBytes);
                    LayoutCase drawn = c;
                    if (firstBreaksOff) {
                        drawn.displays.erase(drawn.displays.begin());
                    }
                    const auto draw = [&](size_t i) {
                        const DisplayCase& d = c.displays[i];
                        const int64_t left = d.mode.x - s.x, top = d.mode.y - s.y;
                        const std::unique_ptr<ImageSink> area =
                            composite.DisplayArea(left, top, d.mode.width, d.mode.height);
                        area->Begin({d.picture.width, d.picture.height, 24, {}});
                        const bool breaksOff = firstBreaksOff && i == 0;
                        const uint32_t rows = breaksOff ? d.picture.height / 2 : d.picture.height;
                        std::vector<uint8_t> row(size_t{d.picture.width} * 3);
                        for (uint32_t y = 0; y < rows; ++y) {
                            for (uint32_t x = 0; x < d.picture.width; ++x) {
                                const Rgb rgb = d.picture.At(x, y);
                                row[x * 3] = uint8_t(rgb);
                                row[x * 3 + 1] = uint8_t(rgb >> 8);
                                row[x * 3 + 2] = uint8_t(rgb >> 16);
                            }
                            area->Row(y, row.data());
                        }
                        if (breaksOff) {
                            composite.FillArea(left, top, d.mode.width, d.mode.height, desktopBgr);
                        } else {
                            area->End();
                        }
                    };
                    std::vector<std::unique_ptr<Thread>> threads;
                    for (size_t i = 0; i < c.displays.size(); ++i) {
                        threads.push_back(std::make_unique<Thread>());
                        if (!atOnce || !threads.back()->Start([&draw, i] { draw(i); })) {
                            draw(i);
                        }
                    }
                    threads.clear();
                    composite.Finish();
                    log.Commit();

                    const Output out = ReadOutput(*files.Content(kTempBitmap));
                    ASSERT_EQ(out.raw.size(), size_t(s.width) * size_t(s.height));
                    CheckRawPixels(out, ExpectedFile(drawn, s), bits, palette, raws);

                    const uint64_t offBits = bits == 8 ? 54 + 4 * 256 : 54;
                    std::vector<bool> whole(s.height, false);
                    ASSERT_FALSE(log.writes.empty());
                    EXPECT_EQ(log.writes[0], std::make_pair(uint64_t{0}, size_t(offBits)));
                    for (size_t w = 1; w < log.writes.size(); ++w) {
                        const auto [offset, size] = log.writes[w];
                        ASSERT_GE(offset, offBits);
                        EXPECT_LE(size, std::max<uint64_t>(bandBytes, stride));
                        const uint64_t first = (offset - offBits) / stride;
                        const uint64_t end = (offset - offBits + size + stride - 1) / stride;
                        const bool rows = (offset - offBits) % stride == 0 && size % stride == 0;
                        for (uint64_t r = first; r < end; ++r) {
                            EXPECT_TRUE(rows || whole[r]) << "write " << w << ", file row " << r;
                            whole[r] = true;
                        }
                    }
                }
            }
        }
    }
}

// Several displays' pictures drawn at once make the very file that one at a
// time makes, for layouts of displays side by side, stacked, around the
// primary one and of unequal heights, in every picture size, at a depth of
// whole bytes and one where displays share bytes; also with the picture of
// each display in turn breaking off (a bitmap cut short, its display then in
// the desktop colour) or failing as a JPEG, which ends the composition with
// the same message and leaves the previous bitmap.
TEST(Composition, PicturesDrawnAtOnceMakeTheFileOneAtATimeMakes) {
    const struct {
        const char* name;
        std::vector<DisplayMode> displays;
    } layouts[] = {
        {"sideBySide", {{0, 0, 640, 200}, {640, 0, 640, 200}, {1280, 0, 640, 200}}},
        {"stacked", {{0, 0, 800, 150}, {0, 150, 800, 150}, {100, 300, 500, 120}}},
        {"aroundThePrimary", {{0, 0, 600, 200}, {-500, -100, 500, 300}, {600, 50, 400, 200}}},
        {"unequalHeights", {{0, 0, 500, 300}, {500, 100, 700, 90}, {-300, 280, 300, 60}}},
    };
    // Larger and smaller than the displays, wider and taller.
    const std::pair<uint32_t, uint32_t> pictureSizes[] = {{900, 300}, {300, 250}, {420, 90}};
    enum class Failing { None, BreaksOff, FailsAsJpeg };
    const std::vector<uint8_t> previous = {'o', 'l', 'd'};
    const std::vector<Rgb> palette16 = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                        0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    struct Result {
        std::optional<std::vector<uint8_t>> file;
        std::string failure;
        int32_t lastIndex = 0;
    };
    const auto compose = [&](const auto& layout, PictureSizing sizing, int bits, Failing failing,
                             size_t failingDisplay, size_t atOnce) {
        World world;
        world.engine.PicturesAtOnce = atOnce;
        world.settings.PictureSize = sizing;
        world.displays.bitsPerPixel = bits;
        world.displays.palette = bits == 4 ? palette16 : std::vector<Rgb>{};
        for (size_t i = 0; i < layout.displays.size(); ++i) {
            const DisplayMode& d = layout.displays[i];
            world.displays.AddDisplay(d.x, d.y, d.width, d.height);
            const auto [width, height] = pictureSizes[i % std::size(pictureSizes)];
            const std::string name = "p" + std::to_string(i);
            if (failing == Failing::None || i != failingDisplay) {
                world.AddPicture(name + ".jpg",
                                 MakeJpeg(width, height, JpegColor::Color,
                                          TestPicture(width, height, 3, uint32_t(i + 1))));
            } else if (failing == Failing::BreaksOff) {
                std::vector<uint8_t> bmp = Picture{width, height, uint32_t(i + 1)}.Bmp();
                bmp.resize(bmp.size() / 2);
                world.AddPicture(name + ".bmp", std::move(bmp));
            } else {
                world.AddPicture(name + ".jpg", Sz("not a JPEG"));
            }
        }
        world.displays.FitVirtualScreen();
        world.files.AddFile(kTempBitmap, previous);
        Result result;
        try {
            world.Run();
        } catch (const Error& error) {
            result.failure = error.what();
        }
        result.file = world.files.Content(kTempBitmap);
        result.lastIndex = world.engine.Picker().LastIndex;
        EXPECT_EQ(world.files.OpenFiles(), 0);
        return result;
    };
    for (const auto& layout : layouts) {
        for (const PictureSizing sizing : {PictureSizing::Centre, PictureSizing::Fill,
                                           PictureSizing::Fit, PictureSizing::Span}) {
            for (const int bits : {32, 4}) {
                for (const Failing failing :
                     {Failing::None, Failing::BreaksOff, Failing::FailsAsJpeg}) {
                    const size_t turns = failing == Failing::None ? 1 : layout.displays.size();
                    for (size_t failingDisplay = 0; failingDisplay < turns; ++failingDisplay) {
                        SCOPED_TRACE(std::string(layout.name) + ", size " +
                                     std::to_string(static_cast<int>(sizing)) + ", " +
                                     std::to_string(bits) + " bits, failing " +
                                     std::to_string(static_cast<int>(failing)) + " on display " +
                                     std::to_string(failingDisplay));
                        const Result alone =
                            compose(layout, sizing, bits, failing, failingDisplay, 1);
                        ASSERT_TRUE(alone.file);
                        // Span draws the first picture alone.
                        const bool ends = failing == Failing::FailsAsJpeg &&
                                          (sizing != PictureSizing::Span || failingDisplay == 0);
                        EXPECT_EQ(alone.failure.empty(), !ends) << alone.failure;
                        EXPECT_EQ(alone.file == previous, ends);
                        for (const size_t atOnce : {2, 4}) {
                            SCOPED_TRACE(std::to_string(atOnce) + " at once");
                            const Result together =
                                compose(layout, sizing, bits, failing, failingDisplay, atOnce);
                            EXPECT_EQ(together.failure, alone.failure);
                            EXPECT_TRUE(together.file == alone.file);
                            if (alone.failure.empty()) {
                                EXPECT_EQ(together.lastIndex, alone.lastIndex);
                            }
                        }
                    }
                }
            }
        }
    }
}

// On one processor the pictures are drawn one after the other, as they always
// were; with more, up to four at once.
TEST(Composition, PicturesAtOnceByProcessors) {
    const struct {
        unsigned processors;
        size_t atOnce;
    } cases[] = {{0, 1}, {1, 1}, {2, 4}, {3, 4}, {4, 4}, {64, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(WallpaperEngine::DefaultPicturesAtOnce(c.processors), c.atOnce) << c.processors;
    }
}

// A write that fails anywhere in the composition, before, during or after
// any display's drawing, ends it with its message and leaves the previous
// bitmap; a failure inside a bitmap pick's area, which the composition would
// pass over as an unreadable picture, ends it too. At 4 bits the second
// display's edge shares a byte with the first one's area.
TEST(Composition, AWriteFailingAnywhereLeavesThePreviousBitmap) {
    const std::vector<uint8_t> previous = {'o', 'l', 'd'};
    for (const int bits : {32, 4}) {
        bool failedOnTheSecondDisplay = false;
        std::optional<std::vector<uint8_t>> whole;
        for (uint64_t failing = 1; !whole && failing < 1000; ++failing) {
            SCOPED_TRACE(std::to_string(bits) + " bits, write " + std::to_string(failing));
            World world;
            world.displays.bitsPerPixel = bits;
            world.displays.palette = {0x000000, 0x3A6EA5, 0xFFFFFF};
            world.displays.AddDisplay(0, 0, 5, 4);
            world.displays.AddDisplay(5, 0, 5, 4);
            world.displays.FitVirtualScreen();
            world.AddPicture("a.jpg",
                             MakeJpeg(4, 4, JpegColor::Color, FlatPicture(4, 4, {9, 9, 9})));
            world.AddPicture("b.bmp", Picture{5, 4, 2}.Bmp());
            world.files.AddFile(kTempBitmap, previous);
            world.files.SetFailingWrite(failing);
            try {
                world.Run();
                whole = world.files.Content(kTempBitmap);
                continue;
            } catch (const Error& error) {
                EXPECT_EQ(std::string(error.what()), "Stream write error");
            }
            failedOnTheSecondDisplay |= world.engine.CurrentImage() == "b.bmp";
            EXPECT_EQ(world.files.Content(kTempBitmap), previous);
            EXPECT_EQ(world.files.OpenFiles(), 0);
            EXPECT_EQ(world.Value(kDesktopKey, "TileWallpaper")->data, Sz("0"));
            EXPECT_TRUE(world.desktop.wallpapers.empty());
        }
        EXPECT_TRUE(failedOnTheSecondDisplay);
        ASSERT_TRUE(whole);
        EXPECT_EQ(ReadOutput(*whole).width, 10u);
    }
}

} // namespace
} // namespace wv
