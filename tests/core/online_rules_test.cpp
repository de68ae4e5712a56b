// When the online sources are fetched, what is accepted of what arrives, the names it gets, what
// the quota removes and how a source's last result reads.
#include "jpeg_fixtures.h"
#include "memory_files.h"
#include "online_rules.h"
#include "png_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wv {
namespace {

// Checks the rules for online pictures with fixed times and with pictures built in memory, so
// neither the clock nor the network can change a result. Times are seconds since 1970, passed in
// as arguments and mostly written as a distance from one instant. That instant is exactly midnight
// UTC, which the cases for the day's picture depend on. The same source state drives both the next
// fetch and the text about the last one, while fetched bytes are checked, named and finally
// weighed against the quota.
constexpr int64_t kNow = 1799020800; // 2027-01-04 00:00:00 UTC
constexpr int64_t kHour = 3600;

// A source never fetched is due 30 seconds after it was switched on, and a start in the future
// counts as now. The day's picture waits for the next midnight after its fetch: 19:00 gives kNow,
// 00:01 gives a day later. Feeds wait three hours or their ttl, whichever is longer, so 720
// minutes give 12 hours and 30 change nothing. After failures the retry delay takes over for both
// kinds.
TEST(NextFetchDue, FollowsTheFirstFetchTheDaysTheFeedsAndTheRetries) {
    const struct {
        const char* label;
        // Filled by position: the time of the last fetch comes first, then from the third on the
        // failures in a row, the ttl in minutes, the pictures fetched and the failure's text.
        SourceState state;
        SourceKind kind;
        // When the source was switched on. It matters to the cases never fetched; the others pass
        // 0.
        int64_t since;
        int64_t due;
    } cases[] = {
        {"never fetched: soon after it was switched on",
         {},
         SourceKind::Feed,
         kNow - 10,
         kNow + 20},
        {"never fetched, seen in the future",
         {},
         SourceKind::PictureOfTheDay,
         kNow + 999,
         kNow + 30},
        {"picture of the day: the next midnight",
         {kNow - 5 * kHour, kNow - 5 * kHour, 0, 0, 1, ""},
         SourceKind::PictureOfTheDay,
         0,
         kNow},
        {"picture of the day fetched just after midnight",
         {kNow + 60, kNow + 60, 0, 0, 1, ""},
         SourceKind::PictureOfTheDay,
         0,
         kNow + 24 * kHour},
        {"feed: every few hours", {kNow, kNow, 0, 0, 2, ""}, SourceKind::Feed, 0, kNow + 3 * kHour},
        {"feed: a shorter ttl does not make it sooner",
         {kNow, kNow, 0, 30, 2, ""},
         SourceKind::Feed,
         0,
         kNow + 3 * kHour},
        {"feed: a longer ttl is respected",
         {kNow, kNow, 0, 720, 2, ""},
         SourceKind::Feed,
         0,
         kNow + 12 * kHour},
        {"one failure",
         {kNow, kNow - kHour, 1, 0, 0, "HTTP 500"},
         SourceKind::Feed,
         0,
         kNow + 5 * 60},
        {"three failures", {kNow, 0, 3, 0, 0, "x"}, SourceKind::PictureOfTheDay, 0, kNow + 20 * 60},
        {"many failures: once a day",
         {kNow, 0, 40, 0, 0, "x"},
         SourceKind::Feed,
         0,
         kNow + 24 * kHour},
        {"the clock was set back",
         {kNow + 99 * kHour, 0, 2, 0, 0, "x"},
         SourceKind::Feed,
         0,
         kNow + 10 * 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // In the case of the clock set back the last fetch lies 99 hours ahead. Counting from it
        // would silence the source for days, so the 10 minutes for two failures run from now.
        EXPECT_EQ(NextFetchDue(c.state, c.kind, c.since, kNow), c.due);
    }
}

// The delay is 300 seconds doubled for each further failure: the ninth gives 300 x 256 = 76800,
// and the tenth would give 153600 but stops at 86400.
TEST(RetryDelay, GrowsToADay) {
    const int64_t expected[] = {300,   600,   1200,  2400,  4800, 9600,
                                19200, 38400, 76800, 86400, 86400};
    for (int32_t failures = 1; failures <= 11; ++failures)
        EXPECT_EQ(RetryDelay(failures), expected[failures - 1]) << failures;
    // The largest count must still give a day, so the doubling has to stop at the limit and not
    // run on into an overflow.
    EXPECT_EQ(RetryDelay(INT32_MAX), 86400);
}

// Ages are rounded down: 2 hours 59 minutes read as 2 h, and 59 seconds as just now. Hours are
// still used at 47 h, days at 3 days. One picture takes the singular, and none has a wording of
// its own.
TEST(ResultText, SaysWhatTheLastFetchDidAndHowLongAgo) {
    const struct {
        SourceState state;
        const char* what;
        // Seconds between the last fetch, at kNow in the states that have one, and the moment the
        // text is made.
        int64_t ago;
        std::string text;
    } cases[] = {
        {{}, "the feed", 0, "not fetched yet"},
        {{kNow, kNow, 0, 0, 3, ""}, "the feed", 2 * kHour + 59 * 60, "fetched 3 pictures, 2 h ago"},
        {{kNow, kNow, 0, 0, 1, ""}, "the feed", 59, "fetched 1 picture, just now"},
        {{kNow, kNow, 0, 0, 0, ""}, "the feed", 3 * 86400, "no new pictures, 3 days ago"},
        {{kNow, 0, 2, 0, 0, "HTTP 404"},
         "the feed",
         5 * 60 + 30,
         "could not reach the feed: HTTP 404, 5 min ago"},
        {{kNow, 0, 1, 0, 0, "no connection"},
         "the picture of the day",
         47 * kHour,
         "could not reach the picture of the day: no connection, 47 h ago"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ResultText(c.state, c.what, kNow + c.ago), c.text);
    }
}

// Returns the problem, empty for an accepted picture, and passes on the format that was
// recognised.
std::string Check(const std::vector<uint8_t>& bytes, PictureFormatId& format) {
    BytesInputFile file(bytes);
    return CheckFetchedPicture(file, format);
}

TEST(CheckFetchedPicture, AcceptsOnlyWholeJpegAndPngPicturesByTheirContent) {
    const std::vector<uint8_t> jpeg = MakeJpeg(16, 8, JpegColor::Color, TestPicture(16, 8, 3));
    PngSpec spec;
    spec.width = 5;
    spec.height = 3;
    const std::vector<uint8_t> png = MakePng(spec, PngTestRows(spec));
    // The first third keeps the start of the file, so it is still recognised as a JPEG and must
    // fail as damaged, not as foreign.
    std::vector<uint8_t> cutJpeg(jpeg.begin(),
                                 jpeg.begin() + static_cast<ptrdiff_t>(jpeg.size() / 3));
    std::vector<uint8_t> badPng = png;
    // A PNG ends with the 12-byte IEND chunk, so this byte lies before it, far enough from the
    // signature for the format to be recognised.
    badPng[badPng.size() - 20] ^= 0xFF; // inside the compressed data or its checksum
    // A PNG whose header claims 20000 x 5001 pixels: more than 100 megapixels.
    PngSpec huge;
    // 20000 x 5001 is 100,020,000 pixels, barely over the limit.
    huge.width = 20000;
    huge.height = 5001;
    // Greyscale at one bit a pixel needs 2500 bytes for a row of 20000, which keeps the rows at
    // about 12.5 MB.
    huge.colorType = 0;
    huge.bitDepth = 1;
    const std::vector<uint8_t> hugePng =
        MakePng(huge, std::vector<uint8_t>(PngRowBytes(huge) * huge.height));
    const std::string html = "<!DOCTYPE html><html><body>Not found</body></html>";
    std::vector<uint8_t> bmp(64, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        std::string problem;
        // Set even when the picture is refused: a damaged JPEG still reports Jpeg, and only
        // unrecognised content stays Other.
        PictureFormatId format;
    } cases[] = {
        {"JPEG", jpeg, "", PictureFormatId::Jpeg},
        {"PNG", png, "", PictureFormatId::Png},
        {"an HTML page", std::vector<uint8_t>(html.begin(), html.end()),
         "not a JPEG or PNG picture", PictureFormatId::Other},
        {"a bitmap", bmp, "not a JPEG or PNG picture", PictureFormatId::Other},
        {"nothing", {}, "not a JPEG or PNG picture", PictureFormatId::Other},
        {"a JPEG cut short", cutJpeg, "the picture is damaged", PictureFormatId::Jpeg},
        {"a damaged PNG", badPng, "the picture is damaged", PictureFormatId::Png},
        {"over 100 megapixels", hugePng, "the picture is too large", PictureFormatId::Png},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PictureFormatId format = PictureFormatId::Other;
        EXPECT_EQ(Check(c.bytes, format), c.problem);
        EXPECT_EQ(format, c.format);
    }
}

// The name is 16 lower-case hex digits and a 4-character extension, 20 in all. The same address
// gives the same name each time.
TEST(FetchedName, IsAHashOfTheAddressAndTheFormatsExtension) {
    const std::string a = FetchedName("https://x.example/a.jpg", PictureFormatId::Jpeg);
    EXPECT_EQ(a.size(), 20u);
    EXPECT_EQ(a.substr(16), ".jpg");
    // Position 16 is the dot, so all that stands before it is hex digits.
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), 16u);
    EXPECT_EQ(FetchedName("https://x.example/a.jpg", PictureFormatId::Jpeg), a);
    // Only the address goes into the hash; the format changes nothing but the extension.
    EXPECT_EQ(FetchedName("https://x.example/a.jpg", PictureFormatId::Png),
              a.substr(0, 16) + ".png");
    EXPECT_NE(FetchedName("https://x.example/b.jpg", PictureFormatId::Jpeg), a);
    // Whatever the address holds, the name has no folder part and no name of the server's.
    EXPECT_EQ(FetchedName("https://x.example/..\\..\\evil.exe", PictureFormatId::Jpeg)
                  .find_first_of("\\/."),
              16u);
}

// The sizes add up to 100, and the list is out of order so that the sorting by time is tested.
// With a quota of 75, removing a leaves 90 and removing b leaves 70, which is enough. If a is
// showing, b and then c must go, leaving 50. Exactly 100 is still within a quota of 100.
TEST(OverQuota, RemovesTheOldestThatAreNeitherShowingNorFavourites) {
    const std::vector<FetchedPicture> pictures = {{"C:\\On\\c.jpg", 30, 300},
                                                  {"C:\\On\\a.jpg", 10, 100},
                                                  {"C:\\On\\d.jpg", 40, 400},
                                                  {"C:\\On\\b.jpg", 20, 200}};
    const struct {
        const char* label;
        uint64_t quota;
        // Paths are compared without regard to case, as "c:\on\A.JPG" protects a.jpg. Protected
        // pictures stay even if the total remains over the quota: with 0 allowed, a and d still
        // hold 50.
        std::set<std::string> showing, favourites;
        std::vector<std::string> removed;
    } cases[] = {
        {"within the quota", 100, {}, {}, {}},
        {"the oldest first", 75, {}, {}, {"C:\\On\\a.jpg", "C:\\On\\b.jpg"}},
        {"the one showing stays", 75, {"c:\\on\\A.JPG"}, {}, {"C:\\On\\b.jpg", "C:\\On\\c.jpg"}},
        {"favourites stay",
         0,
         {"C:\\On\\a.jpg"},
         {"C:\\On\\d.jpg"},
         {"C:\\On\\b.jpg", "C:\\On\\c.jpg"}},
        {"all may go",
         0,
         {},
         {},
         {"C:\\On\\a.jpg", "C:\\On\\b.jpg", "C:\\On\\c.jpg", "C:\\On\\d.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(OverQuota(pictures, c.quota, c.showing, c.favourites), c.removed);
    }
}

} // namespace
} // namespace wv
