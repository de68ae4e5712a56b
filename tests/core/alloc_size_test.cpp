// The one check of allocation sizes on the picture paths, the resampler's refusal of a ring a
// 32-bit process cannot hold, and failures to allocate reaching the user as
// "Out of system resources".
#include "alloc_size.h"
#include "bmp_reader.h"
#include "engine_fixture.h"
#include "error.h"
#include "generated_files.h"
#include "resampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace wv {
namespace {

constexpr const char* kTempBitmap = GeneratedEngine::kGeneratedTempBitmap;

TEST(CheckedCount, HoldsEverySizeToWhatA32BitProcessCanTake) {
    EXPECT_EQ(CheckedCount(kMaxBlockBytes, 1), static_cast<size_t>(kMaxBlockBytes));
    EXPECT_EQ(CheckedCount(kMaxBlockBytes / 4, 4), static_cast<size_t>(kMaxBlockBytes / 4));
    EXPECT_EQ(CheckedCount(1 << 20, 4, 4), size_t{1} << 22);
    EXPECT_EQ(CheckedCount(0, UINT64_MAX, 8), 0u);
    const struct {
        uint64_t a, b, bytes;
    } refused[] = {
        {kMaxBlockBytes + 1, 1, 1},
        {kMaxBlockBytes / 4 + 1, 1, 4},
        // Sizes that wrap in 32 bits: the resampler's ring of a very wide fitted bitmap.
        {uint64_t{1} << 22, 1025, 4},
        {uint64_t{1} << 32, 1, 1},
        // And in 64 bits.
        {UINT64_MAX, 2, 1},
        {uint64_t{1} << 32, uint64_t{1} << 32, 1},
        {1, uint64_t{1} << 62, 8},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.b << " x " << c.bytes);
        EXPECT_THROW(CheckedCount(c.a, c.b, c.bytes), OutOfResources);
    }
    try {
        CheckedCount(UINT64_MAX, 1);
        ADD_FAILURE() << "not refused";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Out of system resources");
    }
}

TEST(CheckedCount, AllocationFailuresBecomeOutOfResources) {
    EXPECT_EQ(ResourceFailuresAsError([] { return 7; }), 7);
    EXPECT_THROW(ResourceFailuresAsError([] { throw std::bad_alloc(); }), OutOfResources);
    EXPECT_THROW(ResourceFailuresAsError([] { throw std::length_error("vector::reserve"); }),
                 OutOfResources);
    EXPECT_THROW(ResourceFailuresAsError([] { throw Error("Stream read error"); }), Error);
    EXPECT_THROW(ResourceFailuresAsError([] { throw std::runtime_error("other"); }),
                 std::runtime_error);
}

class CountingSink : public ImageSink {
public:
    void Begin(const ImageFormat&) override { ++begun; }
    void Row(uint32_t, const uint8_t*) override { ++rows; }
    int begun = 0;
    uint32_t rows = 0;
};

// What the resampler makes of a 24-bit picture of width x height, every row grey, fitted or
// filled to a display of 1920 x 1080: "" when it hands on its picture, else the error's text.
std::string Resample(PictureSizing sizing, uint32_t width, uint32_t height) {
    CountingSink sink;
    Resampler resampler(sink, sizing, {1920, 1080});
    ImageFormat format;
    format.width = width;
    format.height = height;
    try {
        resampler.Begin(format);
        const std::vector<uint8_t> row(size_t{width} * 3, 0x80);
        for (uint32_t y = 0; y < height; ++y)
            resampler.Row(y, row.data());
        resampler.End();
    } catch (const Error& error) {
        EXPECT_EQ(sink.begun, 0) << "refused before the next sink begins";
        return error.what();
    }
    EXPECT_EQ(sink.begun, 1);
    return "";
}

// A 1048576 x 1025 picture (the bitmap reader's widest, as 24-bit rows) fitted to 1920 x 1080
// spans all 1025 rows in the vertical filter. A ring of source rows would take 1048576 x 1025
// values (which once wrapped in the 32-bit product's size_t, and the rows were written past it);
// filtered across first, the ring holds rows of the 1920 columns that show, and the picture goes
// on in every build.
TEST(ResamplerSizes, AVeryWideFittedPictureNeedsOnlyRowsOfTheWidthThatShows) {
    EXPECT_EQ(Resample(PictureSizing::Fit, kMaxBmpWidth, 1025), "");
    EXPECT_EQ(Resample(PictureSizing::Fit, kMaxBmpWidth, 300), "");
    EXPECT_EQ(Resample(PictureSizing::Centre, 64, 48), "");
}

// The engine over the memory platform, with files made as they are read, whose text rules can
// fail to allocate.
struct FailingText : FakeTextRules {
    int Compare(const std::string& a, const std::string& b) override {
        if (fail == 1)
            throw std::bad_alloc();
        if (fail == 2)
            throw std::length_error("vector::_M_realloc_insert");
        return FakeTextRules::Compare(a, b);
    }
    int fail = 0;
};

struct FailingTextHolder {
    FailingText failingText;
};

struct Rig : FailingTextHolder, GeneratedEngine {
    const std::vector<uint8_t> previous{'B', 'M', 'o', 'l', 'd'};

    Rig() : GeneratedEngine(1920, 1080, &failingText) { files.AddFile(kTempBitmap, previous); }
    void ExpectNothingChanged() {
        EXPECT_EQ(files.Content(kTempBitmap), previous);
        EXPECT_TRUE(desktop.wallpapers.empty());
        EXPECT_EQ(files.OpenFiles(), 0);
    }
};

// A std::bad_alloc or std::length_error anywhere in a change (here the catalogue's sort) reaches
// the user as the program's own "Out of system resources", never as a library's text.
TEST(PictureSizes, AllocationFailuresReachTheUserAsOutOfResources) {
    for (const bool multiMon : {false, true}) {
        for (const int fail : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "MultiMon " << multiMon << ", failure " << fail);
            Rig rig;
            rig.settings.MultiMon = multiMon;
            rig.AddGenerated("a.bmp", OneBitBmp(8, 8));
            rig.AddGenerated("b.bmp", OneBitBmp(8, 8));
            rig.failingText.fail = fail;
            EXPECT_EQ(rig.ChangeMessage(), "Out of system resources");
            rig.ExpectNothingChanged();
        }
    }
}

// That bitmap, fitted as one picture per display, is shown: a composite of the display's size
// becomes the wallpaper. A bitmap whose file alone is more than the program may hold is refused
// with "Out of system resources" in every picture size, the previous bitmap as it was: not passed
// over as a damaged bitmap whose display keeps the desktop colour.
TEST(PictureSizes, AVeryWideBitmapIsFittedAndOneTooLargeEndsTheComposition) {
    {
        Rig rig;
        rig.settings.MultiMon = true;
        rig.settings.PictureSize = PictureSizing::Fit;
        rig.AddGenerated("wide.bmp", OneBitBmp(kMaxBmpWidth, 1025));
        EXPECT_EQ(rig.ChangeMessage(), "");
        EXPECT_EQ(rig.files.Content(kTempBitmap).value_or(std::vector<uint8_t>{}).size(),
                  54u + 1920u * 1080u * 4u);
        EXPECT_EQ(rig.desktop.wallpapers.size(), 1u);
    }
    for (const PictureSizing sizing :
         {PictureSizing::Centre, PictureSizing::Fill, PictureSizing::Fit}) {
        SCOPED_TRACE(static_cast<int>(sizing));
        Rig rig;
        rig.settings.MultiMon = true;
        rig.settings.PictureSize = sizing;
        rig.AddGenerated("huge.bmp", OneBitBmp(kMaxBmpWidth, INT32_MAX));
        EXPECT_EQ(rig.ChangeMessage(), "Out of system resources");
        rig.ExpectNothingChanged();
    }
}

} // namespace
} // namespace wv
