// The online pictures' service over a fake fetcher and files in memory: what it fetches when,
// what it leaves in the folder, and what it remembers.
#include "fake_fetcher.h"
#include "fake_settings_environment.h"
#include "jpeg_fixtures.h"
#include "memory_files.h"
#include "online_service.h"
#include "picture_of_the_day.h"
#include "png_fixtures.h"
#include "side_record.h"
#include "tray_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wv {
namespace {

// Drives the online pictures' service through whole fetch cycles without network, disk or real
// time. A test fills a World's sources, hands them over with Configure, moves the fake clock to a
// due time and polls, waiting until the fetch is over. It then judges the service from outside:
// the addresses the fetcher was asked for, the files in the folder, the result text and the
// milliseconds to the next wake. Time moves only when a test adds to the clock, so due times can
// be compared exactly. Configure has to come before the polls, since it is what makes a source
// due, half a minute later for a new one.
constexpr int64_t kStart = 1799020800 + 10 * 3600; // 2027-01-04 10:00 UTC
constexpr const char* kFolder = "C:\\Data\\Wallvane\\Online pictures";
// The state file lies beside the pictures folder, not in it, so a listing of the folder holds only
// pictures and their side records.
constexpr const char* kState = "C:\\Data\\Wallvane\\online.txt";
// The feed addresses serve twice: as what the fetcher is asked for and as the keys by which Result
// is looked up.
constexpr const char* kRss = "https://feeds.example/rss";
constexpr const char* kAtom = "https://feeds.example/atom";

// Stands still until a test changes now, so a text such as "just now" and a wait of exactly 30000
// ms do not depend on how fast the test runs.
class FakeCalendar : public CalendarClock {
public:
    int64_t Seconds() override { return now; }
    int64_t now = kStart;
};

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The same seed has to give the same bytes: tests serve a picture from one call and compare the
// stored file, or take its size, from another.
std::string Jpeg(uint32_t seed) {
    return Text(MakeJpeg(8, 8, JpegColor::Color, TestPicture(8, 8, 3, seed)));
}

// The addresses go into the XML unescaped, so they must hold no ampersand, quote or angle bracket.
// An empty list gives a valid feed without items, which counts as a successful fetch with nothing
// new.
std::string Rss(const std::vector<std::string>& pictures) {
    std::string feed = "<rss version=\"2.0\"><channel>";
    for (const std::string& address : pictures)
        feed += "<item><title>T " + address + "</title><enclosure url=\"" + address +
                "\" type=\"image/jpeg\"/></item>";
    return feed + "</channel></rss>";
}

// The order of the members matters: service is built from references to the four fakes, so they
// must be declared before it. They are then also destroyed after it.
struct World {
    FakeFetcher fetcher;
    MemoryFileSystem files;
    FakeSettingsEnvironment folders;
    FakeCalendar clock;
    OnlinePictures service{fetcher, files, folders, clock, kState};
    OnlineSources sources;

    World() {
        files.AddFolder(kFolder);
        sources.enabled = true;
        sources.folder = kFolder;
        // 500 shifted by 20 bits is 524288000 bytes, far more than the small test pictures need,
        // so the quota plays no part unless a test lowers it.
        sources.quotaBytes = 500u << 20;
    }
    // Polls with the guards' answer and waits for the fetch it started.
    void PollAndWait(bool allowed = true, const std::set<std::string>& showing = {}) {
        // Poll only starts the work; without the Wait the checks that follow would race with the
        // fetch.
        service.Poll(allowed, showing, {});
        service.Wait();
    }
    std::vector<std::string> Folder() const { return files.List(kFolder); }
};

TEST(OnlinePictures, OffFetchesNothingAndNeverWakes) {
    World world;
    world.sources.enabled = false;
    world.sources.pictureOfTheDay = true;
    world.sources.feeds = {kRss};
    world.service.Configure(world.sources);
    for (int i = 0; i < 3; ++i) {
        // Asked before each poll, on three days in a row, so neither polling nor the passing of
        // time may make a switched-off service due.
        EXPECT_EQ(world.service.MillisecondsToDue(), kNoWake);
        world.PollAndWait();
        world.clock.now += 86400;
    }
    EXPECT_TRUE(world.fetcher.Requests().empty());
    // Even the question whether the connection is metered must not be asked while the service is
    // off.
    EXPECT_EQ(world.fetcher.MeteredQuestions(), 0);
    EXPECT_TRUE(world.Folder().empty());
    // Settings with OnlinePictures at 0 name no source at all.
    Settings settings;
    settings.PictureOfTheDay = true;
    settings.Feeds = {kRss};
    settings.OnlineFolder = kFolder;
    EXPECT_FALSE(OnlineSourcesOf(settings).enabled);
    settings.OnlinePictures = true;
    // Of the three entries one feed is left: the plain http address is dropped and the repeated
    // kRss is taken once.
    settings.Feeds = {kRss, "http://plain.example/rss", kRss};
    const OnlineSources on = OnlineSourcesOf(settings);
    EXPECT_TRUE(on.enabled);
    EXPECT_EQ(on.feeds, std::vector<std::string>{kRss});
    EXPECT_EQ(on.quotaBytes, 500u << 20);
}

TEST(OnlinePictures, FetchesEachSourceSoonAfterItIsOnThenWhenItIsDueAgain) {
    World world;
    const std::string dayDocument =
        R"({"image": {"title": "File:Day.jpg", "file_page": "https://commons.example/Day",
           "image": {"source": "https://upload.example/day.jpg", "width": 8, "height": 8},
           "artist": {"text": "Eve"}, "license": {"type": "CC BY-SA 4.0"}}})";
    // The address depends on the date of the fetch, which comes 30 seconds after Configure, so it
    // is computed for that moment and not for kStart.
    world.fetcher.Serve(PictureOfTheDayAddress(kStart + 30), dayDocument);
    world.fetcher.Serve("https://upload.example/day.jpg", Jpeg(1));
    world.fetcher.Serve(kRss, Rss({"https://p.example/1.jpg"}));
    world.fetcher.Serve("https://p.example/1.jpg", Jpeg(2));
    PngSpec spec;
    spec.width = 4;
    spec.height = 4;
    world.fetcher.Serve(kAtom, R"(<feed xmlns="http://www.w3.org/2005/Atom"><entry><title>A</title>
        <link rel="enclosure" type="image/png" href="https://p.example/a.png"/></entry></feed>)");
    world.fetcher.Serve("https://p.example/a.png", Text(MakePng(spec, PngTestRows(spec))));
    world.sources.pictureOfTheDay = true;
    world.sources.feeds = {kRss, kAtom};
    world.service.Configure(world.sources);

    EXPECT_EQ(world.service.MillisecondsToDue(), 30000);
    // One second short of the due time: a poll that comes early must fetch nothing. The next
    // second brings the wait to exactly 0.
    world.clock.now += 29;
    world.PollAndWait();
    EXPECT_TRUE(world.fetcher.Requests().empty());
    world.clock.now += 1;
    EXPECT_EQ(world.service.MillisecondsToDue(), 0);
    world.PollAndWait();

    const std::string day = FetchedName("https://upload.example/day.jpg", PictureFormatId::Jpeg);
    const std::string one = FetchedName("https://p.example/1.jpg", PictureFormatId::Jpeg);
    const std::string atom = FetchedName("https://p.example/a.png", PictureFormatId::Png);
    std::vector<std::string> expected;
    // Each picture is expected with its side record, so three sources with one picture each make
    // six files.
    for (const std::string& name : {day, one, atom}) {
        expected.push_back(name);
        expected.push_back(SideRecordPath(name));
    }
    // The comparison with the listing is by position, so the expected names are put in sorted
    // order first.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(world.Folder(), expected);
    EXPECT_EQ(Text(*world.files.Content(std::string(kFolder) + "\\" + one)), Jpeg(2));
    PictureCredit credit;
    ASSERT_TRUE(ReadSideRecord(
        Text(*world.files.Content(SideRecordPath(std::string(kFolder) + "\\" + day))), credit));
    // The credit is not a plain copy of the document: "File:Day.jpg" is stored as the title "Day",
    // without prefix and extension.
    EXPECT_EQ(credit, (PictureCredit{"Day", "Eve", "CC BY-SA 4.0", "https://commons.example/Day"}));
    EXPECT_EQ(world.service.TakeFinished().size(), 3u);
    // Taking the finished pictures empties the list, so the second call finds none.
    EXPECT_TRUE(world.service.TakeFinished().empty());
    EXPECT_EQ(world.service.Result(kPictureOfTheDayKey), "fetched 1 picture, just now");
    EXPECT_EQ(world.service.Result(kRss), "fetched 1 picture, just now");

    // Next: the feeds in three hours, before the picture of the day at midnight.
    EXPECT_EQ(world.service.MillisecondsToDue(), 3 * 3600 * int64_t{1000});
    // The count is kept so that the next round can be told apart: two more requests are the two
    // feed documents alone, without the pictures they name.
    const size_t asked = world.fetcher.Requests().size();
    world.clock.now += 3 * 3600;
    world.PollAndWait();
    // The feeds again after three hours: nothing new in them, nothing fetched twice.
    EXPECT_EQ(world.fetcher.Requests().size(), asked + 2);
    EXPECT_EQ(world.service.Result(kRss), "no new pictures, just now");
    world.clock.now += 3600;
    // The age in the text is worked out when Result is called; no poll took place in the hour
    // between.
    EXPECT_EQ(world.service.Result(kRss), "no new pictures, 1 h ago");

    // A service started anew remembers: nothing is due at start.
    OnlinePictures again(world.fetcher, world.files, world.folders, world.clock, kState);
    again.Configure(world.sources);
    // The feeds were fetched an hour ago and are due in two hours, 7200000 ms. A service that had
    // forgotten them would answer 30000, so any limit between the two tells them apart.
    EXPECT_GT(again.MillisecondsToDue(), 60000);
    EXPECT_EQ(again.Result(kRss), "no new pictures, 1 h ago");
}

// A fetch cut off in an earlier run leaves a half-written file in the folder: it goes once the
// online pictures are on, and stays untouched while they are off.
TEST(OnlinePictures, TakesThePictureOfTheDayFromAnotherHttpsFeedOnlyWhenGiven) {
    // The date is added to the feed given; a feed that is not https leaves Wikimedia's.
    const struct {
        const char* feed;
        bool taken;
        std::string asked;
    } cases[] = {
        {"https://127.0.0.1:8443/featured", true, "https://127.0.0.1:8443/featured/2027/01/04"},
        {"http://127.0.0.1:8080/featured", false, PictureOfTheDayAddress(kStart + 30)},
        {"", false, PictureOfTheDayAddress(kStart + 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feed);
        World world;
        // The feed is chosen before Configure and the first poll, so the only request shows which
        // address was used. The refused http address is on the same loopback host as the accepted
        // one: being local does not excuse it.
        EXPECT_EQ(world.service.UsePictureOfTheDayFeed(c.feed), c.taken);
        world.sources.pictureOfTheDay = true;
        world.service.Configure(world.sources);
        world.clock.now += 30;
        world.PollAndWait();
        // Nothing is served at these addresses, so the fetch fails after its first request and no
        // picture's address follows in the list.
        EXPECT_EQ(world.fetcher.Requests(), std::vector<std::string>{c.asked});
    }
}

TEST(OnlinePictures, RemovesWhatCutOffFetchesLeftOnceSwitchedOn) {
    World world;
    const std::string leftover = std::string(kFolder) + "\\~wv0badf00d.tmp";
    // An ordinary picture next to the leftover, without a side record: the tidying must leave it
    // alone.
    const std::string picture = std::string(kFolder) + "\\0123456789abcdef.jpg";
    world.files.AddFile(leftover, {1, 2, 3});
    world.files.AddFile(picture, {4, 5, 6});
    OnlineSources off = world.sources;
    off.enabled = false;
    world.service.Configure(off);
    EXPECT_TRUE(world.files.Content(leftover).has_value());
    world.service.Configure(world.sources);
    EXPECT_FALSE(world.files.Content(leftover).has_value());
    EXPECT_TRUE(world.files.Content(picture).has_value());
}

// A feed's own ttl, when longer than the few hours between fetches, sets the next one.
TEST(OnlinePictures, AFeedsLongerTtlSetsItsNextFetch) {
    const struct {
        const char* ttl;
        // RSS gives ttl in minutes: 60 is 3600 seconds, less than three hours, so the three hours
        // stand; 1440 is 86400 seconds and wins.
        int64_t nextSeconds;
    } cases[] = {{"", 3 * 3600}, {"<ttl>60</ttl>", 3 * 3600}, {"<ttl>1440</ttl>", 24 * 3600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ttl);
        World world;
        world.fetcher.Serve(kRss, std::string("<rss><channel>") + c.ttl + "</channel></rss>");
        world.sources.feeds = {kRss};
        world.service.Configure(world.sources);
        world.clock.now += 30;
        world.PollAndWait();
        EXPECT_EQ(world.service.MillisecondsToDue(), c.nextSeconds * 1000);
    }
}

// A feed added later, or the whole switched on again, is fetched half a minute after it.
TEST(OnlinePictures, ASourceAddedOrSwitchedOnIsFetchedWithinAMinute) {
    World world;
    world.fetcher.Serve(kRss, Rss({}));
    world.fetcher.Serve(kAtom, "<feed xmlns=\"http://www.w3.org/2005/Atom\"/>");
    world.sources.feeds = {kRss};
    world.service.Configure(world.sources);
    world.clock.now += 30;
    world.PollAndWait();
    EXPECT_EQ(world.service.MillisecondsToDue(), 3 * 3600 * 1000);

    world.clock.now += 3600;
    world.sources.feeds = {kRss, kAtom};
    world.service.Configure(world.sources);
    // The first feed still has two hours to go and the new one 30 seconds; the nearer of the two
    // is reported. The request list below shows that the first feed was not fetched again early.
    EXPECT_EQ(world.service.MillisecondsToDue(), 30000);
    world.clock.now += 30;
    world.PollAndWait();
    EXPECT_EQ(world.fetcher.Requests(), (std::vector<std::string>{kRss, kAtom}));

    // Off, then on again: nothing is due while off; sources fetched before keep their times.
    OnlineSources off = world.sources;
    off.enabled = false;
    world.service.Configure(off);
    EXPECT_EQ(world.service.MillisecondsToDue(), kNoWake);
    // A day passes while off, which carries both feeds beyond their three hours.
    world.clock.now += 86400;
    world.PollAndWait();
    EXPECT_EQ(world.fetcher.Requests().size(), 2u);
    world.service.Configure(world.sources);
    // 0 and not 30000: the feeds are known from before, so their old due times, now past, count at
    // once. Both are then fetched, which makes four requests.
    EXPECT_EQ(world.service.MillisecondsToDue(), 0);
    world.PollAndWait();
    EXPECT_EQ(world.fetcher.Requests().size(), 4u);
}

TEST(OnlinePictures, EveryBadAnswerLeavesNothingInTheFolderAndItsReason) {
    using Outcome = FetchResult::Outcome;
    const std::string picture = "https://p.example/x.jpg";
    const struct {
        const char* label;
        // What the feed's address answers, and the picture's (when the feed names it).
        Outcome feedOutcome;
        // The reason is the fetcher's own words and reappears in the result text. For a row whose
        // feed arrives, the reason comes from the service or from the picture's fetch.
        std::string feedReason;
        std::string feedBody;
        Outcome pictureOutcome;
        std::string pictureReason;
        std::string pictureBody;
        // The whole text is compared, and it begins with "could not reach the feed" also when the
        // feed arrived and its picture failed.
        std::string result;
    } cases[] = {
        {"404", Outcome::HttpStatus, "HTTP 404", "", Outcome::Done, "", "",
         "could not reach the feed: HTTP 404, just now"},
        {"500", Outcome::HttpStatus, "HTTP 500", "", Outcome::Done, "", "",
         "could not reach the feed: HTTP 500, just now"},
        {"redirect to http", Outcome::NotSecure, "redirected to http", "", Outcome::Done, "", "",
         "could not reach the feed: redirected to http, just now"},
        {"cut connection", Outcome::Unreachable, "connection cut", "", Outcome::Done, "", "",
         "could not reach the feed: connection cut, just now"},
        {"entity bomb", Outcome::Done, "",
         "<!DOCTYPE rss [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><rss><channel><item>"
         "<title>&b;</title><enclosure url=\"https://p.example/x.jpg\"/></item></channel></rss>",
         Outcome::Done, "", Jpeg(1),
         "could not reach the feed: the feed declares entities, just now"},
        {"a picture that is an HTML page", Outcome::Done, "", Rss({picture}), Outcome::Done, "",
         "<html><body>Sorry</body></html>",
         "could not reach the feed: not a JPEG or PNG picture, just now"},
        {"an oversized picture", Outcome::Done, "", Rss({picture}), Outcome::TooLarge, "too large",
         "", "could not reach the feed: too large, just now"},
        {"a slow trickle", Outcome::Done, "", Rss({picture}), Outcome::Unreachable, "too slow", "",
         "could not reach the feed: too slow, just now"},
        {"a picture cut short", Outcome::Done, "", Rss({picture}), Outcome::Done, "",
         Jpeg(1).substr(0, 200), "could not reach the feed: the picture is damaged, just now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        World world;
        if (c.feedOutcome == Outcome::Done)
            world.fetcher.Serve(kRss, c.feedBody);
        else
            world.fetcher.Fail(kRss, c.feedOutcome, 0, c.feedReason);
        // The picture's answer is set up also for rows whose feed fails. The entity row even has a
        // good picture waiting, so the empty folder shows that the refused feed led to no
        // download.
        if (c.pictureOutcome == Outcome::Done)
            world.fetcher.Serve(picture, c.pictureBody);
        else
            world.fetcher.Fail(picture, c.pictureOutcome, 0, c.pictureReason);
        world.sources.feeds = {kRss};
        world.service.Configure(world.sources);
        world.clock.now += 30;
        world.PollAndWait();
        // Empty means no picture, no side record and no half-written file, whichever step failed.
        EXPECT_TRUE(world.Folder().empty());
        EXPECT_EQ(world.files.OpenFiles(), 0);
        EXPECT_EQ(world.service.Result(kRss), c.result);
        EXPECT_TRUE(world.service.TakeFinished().empty());
        // Retried five minutes later.
        EXPECT_EQ(world.service.MillisecondsToDue(), 300000);
    }
}

// The feed is not served at first, so each fetch fails. The wait doubles from 300 to 2400 seconds,
// and one success brings back the usual three hours.
TEST(OnlinePictures, RetriesLaterAndLaterAfterFailures) {
    World world;
    world.sources.feeds = {kRss};
    world.service.Configure(world.sources);
    world.clock.now += 30;
    const int64_t delays[] = {300, 600, 1200, 2400};
    for (int64_t delay : delays) {
        world.PollAndWait();
        EXPECT_EQ(world.service.MillisecondsToDue(), delay * 1000);
        // Moves exactly to the next due time, so each poll makes one request, four in all, and the
        // poll after the loop is due as well.
        world.clock.now += delay;
    }
    EXPECT_EQ(world.fetcher.Requests().size(), 4u);
    world.fetcher.Serve(kRss, Rss({}));
    world.PollAndWait();
    EXPECT_EQ(world.service.Result(kRss), "no new pictures, just now");
    EXPECT_EQ(world.service.MillisecondsToDue(), 3 * 3600 * 1000);
}

TEST(OnlinePictures, WaitsOnAMeteredConnectionAndWhileTheGuardsSayNo) {
    World world;
    world.fetcher.Serve(kRss, Rss({}));
    world.sources.feeds = {kRss};
    world.service.Configure(world.sources);
    world.clock.now += 30;
    world.PollAndWait(false);
    // The guards are heeded first: when they say no, the connection is not even asked about, and
    // the service only puts the fetch off.
    EXPECT_EQ(world.fetcher.MeteredQuestions(), 0);
    EXPECT_EQ(world.service.MillisecondsToDue(), kGuardWaitSeconds * 1000);

    world.clock.now += kGuardWaitSeconds;
    world.fetcher.SetMetered(true);
    world.PollAndWait();
    EXPECT_EQ(world.fetcher.MeteredQuestions(), 1);
    EXPECT_TRUE(world.fetcher.Requests().empty());
    // Waiting for a better connection is no failure: no result is recorded, and the wait is the
    // metered one, not the 300 seconds of a first retry.
    EXPECT_EQ(world.service.Result(kRss), "not fetched yet");
    EXPECT_EQ(world.service.MillisecondsToDue(), kMeteredWaitSeconds * 1000);

    world.clock.now += kMeteredWaitSeconds;
    world.fetcher.SetMetered(false);
    world.PollAndWait();
    EXPECT_EQ(world.fetcher.Requests(), std::vector<std::string>{kRss});
}

TEST(OnlinePictures, TheQuotaRemovesTheOldestThatIsNotShowing) {
    World world;
    std::vector<std::string> addresses;
    for (int i = 0; i < 4; ++i) {
        addresses.push_back("https://p.example/" + std::to_string(i) + ".jpg");
        world.fetcher.Serve(addresses.back(), Jpeg(static_cast<uint32_t>(i + 1)));
    }
    const uint64_t size = Jpeg(1).size();
    world.sources.feeds = {kRss};
    // Two and a half pictures: room for two with their side records, but not for a third.
    world.sources.quotaBytes = 2 * size + size / 2;
    world.service.Configure(world.sources);
    world.clock.now += 30;
    // The name follows from the address and the format alone, so the test can work out a file's
    // path before it has been fetched.
    auto path = [](const std::string& address) {
        return std::string(kFolder) + "\\" + FetchedName(address, PictureFormatId::Jpeg);
    };
    // One new picture per fetch, three hours apart; the oldest is showing.
    for (int i = 0; i < 4; ++i) {
        // Round i lists the first i + 1 addresses, newest first, so just one of them is new each
        // time.
        std::vector<std::string> listed(addresses.begin(), addresses.begin() + i + 1);
        std::reverse(listed.begin(), listed.end());
        world.fetcher.Serve(kRss, Rss(listed));
        // Picture 0 is named as showing in each round and so is passed over, though it is the
        // oldest.
        world.PollAndWait(true, {path(addresses[0])});
        world.clock.now += 3 * 3600;
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Traced: 0 and 1 fit; 2 pushes out 1, as 0 is showing; 3 pushes out 2. Pictures 0 and 3
        // are left, and a side record goes with its picture.
        const bool kept = i != 1 && i != 2;
        EXPECT_EQ(world.files.Content(path(addresses[i])).has_value(), kept);
        EXPECT_EQ(world.files.Content(SideRecordPath(path(addresses[i]))).has_value(), kept);
    }
    // What the quota removed is not fetched again.
    const size_t asked = world.fetcher.Requests().size();
    world.PollAndWait();
    // The feed still lists all four addresses, two of them without a file, yet only the feed
    // itself is requested: what was fetched is remembered apart from what is in the folder.
    EXPECT_EQ(world.fetcher.Requests().size(), asked + 1);
}

} // namespace
} // namespace wv
