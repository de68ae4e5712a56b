// Where a display's own picture lands in each sizing: its scaled size and the
// part of it that shows.
#include "picture_placement.h"

#include <gtest/gtest.h>

namespace wv {
namespace {

TEST(PictureSizing, NumbersThatNameNoSizingReadAsCentre) {
    EXPECT_EQ(PictureSizing::Centre, PictureSizingFromNumber(0));
    EXPECT_EQ(PictureSizing::Fill, PictureSizingFromNumber(1));
    EXPECT_EQ(PictureSizing::Fit, PictureSizingFromNumber(2));
    EXPECT_EQ(PictureSizing::Span, PictureSizingFromNumber(3));
    EXPECT_EQ(PictureSizing::Centre, PictureSizingFromNumber(4));
    EXPECT_EQ(PictureSizing::Centre, PictureSizingFromNumber(-1));
}

// Each row: the picture, the display, and for each sizing the scaled size
// and the part that shows (source from, to; destination from on each axis).
TEST(PlacePicture, EachSizingCoversFitsOrKeepsThePicture) {
    struct Shown {
        uint32_t width, height;
        int64_t sourceX, sourceY, destX, destY;
    };
    struct Case {
        const char* label;
        PictureExtent picture, display;
        PictureSizing sizing;
        Shown expected;
    };
    const Case cases[] = {
        // Centre: the rule as it always was, no scaling.
        {"centre larger",
         {6000, 4000},
         {1920, 1080},
         PictureSizing::Centre,
         {6000, 4000, 2040, 1460, 0, 0}},
        {"centre smaller",
         {800, 600},
         {1920, 1080},
         PictureSizing::Centre,
         {800, 600, 0, 0, 560, 240}},
        // Fill: the side that decides matches, the other overflows and is cropped evenly.
        {"fill larger",
         {6000, 4000},
         {1920, 1080},
         PictureSizing::Fill,
         {1920, 1280, 0, 100, 0, 0}},
        {"fill smaller scales up",
         {800, 600},
         {1920, 1080},
         PictureSizing::Fill,
         {1920, 1440, 0, 180, 0, 0}},
        {"fill wider picture",
         {4000, 1000},
         {1920, 1080},
         PictureSizing::Fill,
         {4320, 1080, 1200, 0, 0, 0}},
        {"fill taller picture",
         {1000, 4000},
         {1920, 1080},
         PictureSizing::Fill,
         {1920, 7680, 0, 3300, 0, 0}},
        {"fill same proportions",
         {3840, 2160},
         {1920, 1080},
         PictureSizing::Fill,
         {1920, 1080, 0, 0, 0, 0}},
        {"fill odd sizes round to nearest",
         {1001, 999},
         {1366, 768},
         PictureSizing::Fill,
         {1366, 1363, 0, 297, 0, 0}},
        {"fill 1 x N",
         {1, 5000},
         {1920, 1080},
         PictureSizing::Fill,
         {1920, 9600000, 0, 4799460, 0, 0}},
        {"fill N x 1",
         {5000, 1},
         {1920, 1080},
         PictureSizing::Fill,
         {5400000, 1080, 2699040, 0, 0, 0}},
        // Fit: the side that decides matches, the other leaves bands of the desktop colour.
        {"fit larger", {6000, 4000}, {1920, 1080}, PictureSizing::Fit, {1620, 1080, 0, 0, 150, 0}},
        {"fit smaller scales up",
         {800, 600},
         {1920, 1080},
         PictureSizing::Fit,
         {1440, 1080, 0, 0, 240, 0}},
        {"fit wider picture",
         {4000, 1000},
         {1920, 1080},
         PictureSizing::Fit,
         {1920, 480, 0, 0, 0, 300}},
        {"fit odd sizes round to nearest",
         {1001, 999},
         {1366, 768},
         PictureSizing::Fit,
         {770, 768, 0, 0, 298, 0}},
        {"fit 1 x N keeps a pixel",
         {1, 5000},
         {1920, 1080},
         PictureSizing::Fit,
         {1, 1080, 0, 0, 959, 0}},
        {"fit N x 1 keeps a pixel",
         {5000, 1},
         {1920, 1080},
         PictureSizing::Fit,
         {1920, 1, 0, 0, 0, 539}},
        {"fit display of no pixels",
         {800, 600},
         {0, 0},
         PictureSizing::Fit,
         {800, 600, 400, 300, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const PicturePlacement p = PlacePicture(c.sizing, c.picture, c.display);
        EXPECT_EQ(c.expected.width, p.scaled.width);
        EXPECT_EQ(c.expected.height, p.scaled.height);
        EXPECT_EQ(c.expected.sourceX, p.across.sourceFrom);
        EXPECT_EQ(c.expected.sourceY, p.down.sourceFrom);
        EXPECT_EQ(c.expected.destX, p.across.destFrom);
        EXPECT_EQ(c.expected.destY, p.down.destFrom);
        // What shows is never more than the display, and lies inside it.
        EXPECT_EQ(p.across.sourceTo - p.across.sourceFrom, p.across.destTo - p.across.destFrom);
        EXPECT_EQ(p.down.sourceTo - p.down.sourceFrom, p.down.destTo - p.down.destFrom);
        EXPECT_LE(p.across.destTo, int64_t{c.display.width});
        EXPECT_LE(p.down.destTo, int64_t{c.display.height});
    }
}

} // namespace
} // namespace wv
