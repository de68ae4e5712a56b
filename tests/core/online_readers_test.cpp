// The readers of what the online sources send and of what the program keeps of them: picture
// feeds, the picture of the day's document, side records and the remembered state.
#include "online_state.h"
#include "picture_feed.h"
#include "picture_of_the_day.h"
#include "side_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wv {
namespace {

// Feeds sample documents to the readers of picture feeds, the day's picture, side records and the
// online state, and compares the results with values written out by hand. Tables of labelled cases
// let one loop cover good and broken input alike. Several loops fill the output object with
// leftovers before the call, so a reader that fails to clear it is noticed. Feed items are
// flattened into plain records so that a whole result can be compared and printed at once. Side
// records and state are also written and read back, which ties each writer to its reader.
struct Picture {
    // The tables below fill these by position, so reordering them would silently move expected
    // texts into the wrong member.
    std::string address, title, author, licence, page;
};

// Keeps the order of the feed, so comparing the result with a table also checks that pictures come
// out in document order.
std::vector<Picture> Pictures(const PictureFeed& feed) {
    std::vector<Picture> pictures;
    for (const OnlineItem& item : feed.pictures)
        pictures.push_back({item.address, item.credit.title, item.credit.author,
                            item.credit.licence, item.credit.page});
    return pictures;
}

// Comparing two vectors of pictures needs this operator, and it is found because it stands in the
// same namespace as Picture.
bool operator==(const Picture& a, const Picture& b) {
    return a.address == b.address && a.title == b.title && a.author == b.author &&
           a.licence == b.licence && a.page == b.page;
}

// GoogleTest finds this function by its name and by the namespace of Picture. Without it a failed
// comparison would print the raw bytes of the record instead of its texts.
void PrintTo(const Picture& p, std::ostream* out) {
    *out << "{" << p.address << " | " << p.title << " | " << p.author << " | " << p.licence << " | "
         << p.page << "}";
}

// Of the four RSS items two survive: the audio enclosure and the plain http picture are dropped.
// For Dusk the GIF is passed over and the untyped enclosure is taken by its extension, in capitals
// and before a query. In the media group the 4000 x 2000 image beats the 100 x 50 one, while the
// larger video does not count. The item's media title and credit win over its plain title and
// dc:creator. In Atom a link without a rel serves as the page, just like an alternate one.
TEST(PictureFeed, TakesOneJpegOrPngPicturePerItemOfEachKind) {
    const struct {
        const char* label;
        std::string document;
        // Expected in feed order. An empty text means that the feed gave no such credit, as with
        // the author and page of Dusk.
        std::vector<Picture> pictures;
        // In minutes, as the feed states it; 0 stands for a feed that names none.
        int32_t ttl;
    } cases[] = {
        {"RSS 2.0 enclosures",
         R"(<?xml version="1.0"?><rss version="2.0"><channel><title>Shots</title><ttl>720</ttl>
            <item><title>Dawn</title><link>https://shots.example/dawn</link>
              <author>ann@example.com (Ann)</author>
              <enclosure url="https://shots.example/dawn.jpg" length="10" type="image/jpeg"/></item>
            <item><title>Sound</title>
              <enclosure url="https://shots.example/a.mp3" type="audio/mpeg"/></item>
            <item><title>Plain</title><link>http://shots.example/plain</link>
              <enclosure url="http://shots.example/plain.jpg" type="image/jpeg"/></item>
            <item><title>  Dusk
              over   the bay </title>
              <enclosure url="https://shots.example/x" type="image/gif"/>
              <enclosure url="https://shots.example/dusk.PNG?s=1"/></item>
          </channel></rss>)",
         {{"https://shots.example/dawn.jpg", "Dawn", "ann@example.com (Ann)", "",
           "https://shots.example/dawn"},
          {"https://shots.example/dusk.PNG?s=1", "Dusk over the bay", "", "", ""}},
         720},
        {"Media RSS, the largest content of a group, credits of its own",
         R"(<rss version="2.0" xmlns:media="http://search.yahoo.com/mrss/"
                xmlns:dc="http://purl.org/dc/elements/1.1/"><channel>
            <item><title>Item title</title><dc:creator>Bob</dc:creator>
              <media:group>
                <media:content url="https://m.example/s.jpg" medium="image" width="100" height="50"/>
                <media:content url="https://m.example/l" medium="image" width="4000" height="2000"/>
                <media:content url="https://m.example/v.mp4" medium="video" width="9000" height="9000"/>
              </media:group>
              <media:title>Harbour</media:title><media:credit role="photographer">Cy</media:credit>
              <media:license>CC BY 4.0</media:license></item>
            <item><media:content url="https://m.example/t.webp" type="image/webp"/></item>
          </channel></rss>)",
         {{"https://m.example/l", "Harbour", "Cy", "CC BY 4.0", ""}},
         0},
        {"Atom picture links",
         R"(<feed xmlns="http://www.w3.org/2005/Atom"><title>Atom</title>
            <entry><title>Hills</title><author><name>Dee</name></author><rights>CC0</rights>
              <link href="https://a.example/hills"/>
              <link rel="enclosure" type="image/png" href="https://a.example/hills.png"/></entry>
            <entry><title>Text only</title><link rel="alternate" href="https://a.example/t"/></entry>
            <entry><title>Pic</title><link rel="alternate" href="https://a.example/p"/>
              <link rel="enclosure" type="image/jpeg" href="https://a.example/p.jpg"/></entry>
          </feed>)",
         {{"https://a.example/hills.png", "Hills", "Dee", "CC0", "https://a.example/hills"},
          {"https://a.example/p.jpg", "Pic", "", "", "https://a.example/p"}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PictureFeed feed;
        std::string reason;
        // The assertion ends the whole test, so after a refused document neither the checks below
        // nor the later cases run. The streamed reason tells why it was refused.
        ASSERT_TRUE(ParsePictureFeed(c.document, feed, reason)) << reason;
        EXPECT_EQ(Pictures(feed), c.pictures);
        EXPECT_EQ(feed.ttlMinutes, c.ttl);
    }
}

// A refusal must give its reason and leave the feed empty. Entities are refused for being declared
// at all, whether they expand inside the document or point to a file, so nothing has to be
// expanded to find out.
TEST(PictureFeed, RefusesWhatIsNoFeedAndEveryEntity) {
    // Each entity from b to g repeats the one before it some twenty times, so the single reference
    // in the title would grow to tens of millions of copies of a. The enclosure is a good one, so
    // only the declarations can cause the refusal.
    const std::string bomb = R"(<?xml version="1.0"?><!DOCTYPE rss [
        <!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
        <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
        <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
        <!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
        <!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">
        <!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">
        <!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">
        ]><rss version="2.0"><channel><item><title>&g;</title>
        <enclosure url="https://x.example/a.jpg" type="image/jpeg"/></item></channel></rss>)";
    const struct {
        const char* label;
        std::string document;
        // Compared word for word. Well-formed XML of another kind gives the bare "not a feed",
        // while a syntax error adds the XML parser's own message after a colon, so changing the
        // parser can change these texts.
        std::string reason;
    } cases[] = {
        {"entity bomb", bomb, "the feed declares entities"},
        {"external entity",
         R"(<!DOCTYPE rss [<!ENTITY x SYSTEM "file:///etc/passwd">]><rss><channel><item>
            <title>&x;</title><enclosure url="https://x.example/a.jpg"/></item></channel></rss>)",
         "the feed declares entities"},
        {"an HTML page", "<html><body><p>Hello</p></body></html>", "not a feed"},
        {"not XML", "{\"items\": []}", "not a feed: not well-formed (invalid token)"},
        {"cut short", "<rss><channel><item><title>a</title>", "not a feed: no element found"},
        {"empty", "", "not a feed: no element found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PictureFeed feed;
        // A leftover value, so that the check for 0 below proves a reset. The picture list starts
        // out empty, so its check shows that nothing was added.
        feed.ttlMinutes = 5;
        std::string reason;
        EXPECT_FALSE(ParsePictureFeed(c.document, feed, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(feed.pictures.empty());
        EXPECT_EQ(feed.ttlMinutes, 0);
    }
}

// Too many items are no error: the call succeeds and the surplus is left out.
TEST(PictureFeed, KeepsAtMostItsShareOfPictures) {
    std::string document = "<rss><channel>";
    // Five items more than the limit, numbered from 0 so that an address tells its place in the
    // feed.
    for (size_t i = 0; i < kFeedPicturesMax + 5; ++i)
        document +=
            "<item><enclosure url=\"https://x.example/" + std::to_string(i) + ".jpg\"/></item>";
    document += "</channel></rss>";
    PictureFeed feed;
    std::string reason;
    ASSERT_TRUE(ParsePictureFeed(document, feed, reason));
    // Must hold before back() is used below, since back() on an empty vector is undefined.
    ASSERT_EQ(feed.pictures.size(), kFeedPicturesMax);
    // The last one kept has the number kFeedPicturesMax - 1, so the first items stay. Keeping the
    // last ones instead would end at kFeedPicturesMax + 4.
    EXPECT_EQ(feed.pictures.back().address,
              "https://x.example/" + std::to_string(kFeedPicturesMax - 1) + ".jpg");
}

// The shape of Wikimedia's featured-content feed, cut to what is read of it.
std::string DayDocument(const std::string& originalWidth, const std::string& page) {
    // The width goes in without quotes, as a JSON number, and the page inside quotes, so the page
    // must hold nothing that JSON would need escaped. The height is fixed at 4000, which leaves
    // the width to decide the pixel count: 6000 gives 24 million, 25001 gives 100,004,000.
    return R"({"tfa": {"title": "An article"},
      "image": {"title": "File:Lighthouse at dusk.jpg",
        "thumbnail": {"source": "https://upload.example/thumb/640px-L.jpg", "width": 640, "height": 427},
        "image": {"source": "https://upload.example/L.jpg", "width": )" +
           originalWidth + R"(, "height": 4000},
        "file_page": ")" +
           page + R"(",
        "artist": {"html": "<a href=\"x\">Eve</a>", "text": "Eve"},
        "license": {"type": "CC BY-SA 4.0", "code": "cc-by-sa-4.0"},
        "description": {"text": "A lighthouse"}}})";
}

// The title loses its "File:" prefix and its extension, the author comes from the text and not the
// HTML, and the licence from its type and not its code. At 25001 x 4000 the original is just over
// the limit and the thumbnail takes its place. A page that is not https only empties that credit,
// whereas a picture without an https source fails the whole reading.
TEST(PictureOfTheDay, ReadsThePictureAndItsCredit) {
    const struct {
        const char* label;
        std::string document;
        bool ok;
        std::string address, title, author, licence, page, reason;
    } cases[] = {
        {"original", DayDocument("6000", "https://commons.example/wiki/File:L.jpg"), true,
         "https://upload.example/L.jpg", "Lighthouse at dusk", "Eve", "CC BY-SA 4.0",
         "https://commons.example/wiki/File:L.jpg", ""},
        {"original over 100 megapixels: the thumbnail", DayDocument("25001", "http://x.example/p"),
         true, "https://upload.example/thumb/640px-L.jpg", "Lighthouse at dusk", "Eve",
         "CC BY-SA 4.0", "", ""},
        {"no image today", R"({"tfa": {}})", false, "", "", "", "", "", "no picture today"},
        {"http sources only",
         R"({"image": {"image": {"source": "http://u.example/a.jpg", "width": 1, "height": 1}}})",
         false, "", "", "", "", "", "no picture today"},
        {"members of the wrong type",
         R"({"image": {"image": {"source": 5, "width": "1", "height": 1}, "title": [1]}})", false,
         "", "", "", "", "", "no picture today"},
        {"not JSON", "<html></html>", false, "", "", "", "", "", "not a JSON document"},
        {"cut short", R"({"image": {"image": {"source": "https://u.example/a.jpg")", false, "", "",
         "", "", "", "not a JSON document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        OnlineItem item;
        // Failing cases expect an empty address, so this leftover shows whether the reader clears
        // the item before it gives up.
        item.address = "left over";
        std::string reason;
        EXPECT_EQ(ParsePictureOfTheDay(c.document, item, reason), c.ok);
        EXPECT_EQ(item.address, c.address);
        EXPECT_EQ(item.credit.title, c.title);
        EXPECT_EQ(item.credit.author, c.author);
        EXPECT_EQ(item.credit.licence, c.licence);
        EXPECT_EQ(item.credit.page, c.page);
        // The reason is compared only after a failure; the empty texts in the successful cases are
        // placeholders that nothing checks.
        if (!c.ok)
            EXPECT_EQ(reason, c.reason);
    }
}

// Two times one second apart, on either side of midnight UTC, must give different days. Reading
// them in a local time zone would move that border. Month and day are padded to two digits.
TEST(PictureOfTheDay, AsksForTheDayOfTheCalendarInUtc) {
    EXPECT_EQ(PictureOfTheDayAddress(1799020799), // 2027-01-03 23:59:59 UTC
              "https://api.wikimedia.org/feed/v1/wikipedia/en/featured/2027/01/03");
    // 1799020800 is 20822 x 86400, the very first second of a day, and already belongs to the new
    // date.
    EXPECT_EQ(PictureOfTheDayAddress(1799020800),
              "https://api.wikimedia.org/feed/v1/wikipedia/en/featured/2027/01/04");
}

TEST(SideRecord, KeepsTheCreditBesideThePicture) {
    // The extension is replaced, so picture and record share one name.
    EXPECT_EQ(SideRecordPath("C:\\Online\\0123456789abcdef.jpg"),
              "C:\\Online\\0123456789abcdef.txt");
    // The dot in the folder's name is not an extension; the ending is added to the file name
    // instead of cutting the path at "C:\On".
    EXPECT_EQ(SideRecordPath("C:\\On.line\\picture"), "C:\\On.line\\picture.txt");

    // The bytes C3 A9 are an e with an acute accent in UTF-8. A hex escape takes in every hex
    // digit that follows it, and the t ends it here; a letter from a to f in that place would be
    // swallowed. The tab in the author is there to be cleaned.
    const PictureCredit credit{"Dawn \xC3\xA9t\xC3\xA9", "Ann\tB.", "CC BY 4.0",
                               "https://shots.example/dawn"};
    const std::string text = WriteSideRecord(credit);
    // One line for each credit, ended by CR LF. The tab has become a space.
    EXPECT_EQ(text, "Title: Dawn \xC3\xA9t\xC3\xA9\r\nAuthor: Ann B.\r\nLicence: CC BY 4.0\r\n"
                    "Source: https://shots.example/dawn\r\n");
    PictureCredit read;
    ASSERT_TRUE(ReadSideRecord(text, read));
    // Compared with the cleaned author, not with the credit first written, because the tab is lost
    // for good. The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(read, (PictureCredit{"Dawn \xC3\xA9t\xC3\xA9", "Ann B.", "CC BY 4.0",
                                   "https://shots.example/dawn"}));
}

// One sound line is enough for success, and bad lines cost only themselves. Names of lines are
// matched with their case, LF and CR LF both end a line, and the first of two titles wins. A
// source with another scheme is left empty while the title beside it still counts. The long text
// exceeds kSideRecordMax by the 7 characters of "Title: " and is refused whole, not cut.
TEST(SideRecord, ReadsWhatIsSoundOfADamagedRecord) {
    const struct {
        const char* label;
        std::string text;
        bool ok;
        PictureCredit credit;
    } cases[] = {
        {"lines in any order, unknown ones skipped, the first of each",
         "Source: https://p.example/\nColour: red\nTitle: A\nTitle: B\n",
         true,
         {"A", "", "", "https://p.example/"}},
        {"a source that is not https",
         "Title: A\r\nSource: javascript:alert(1)\r\n",
         true,
         {"A", "", "", ""}},
        {"no line of ours", "title: lower case\nrandom\n", false, {}},
        {"empty", "", false, {}},
        {"too long", "Title: " + std::string(kSideRecordMax, 'x'), false, {}},
        {"no last line end", "Author: Cy", true, {"", "Cy", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every member starts as "x", so the empty ones in the table prove that old credit is
        // cleared, after success as well as after failure.
        PictureCredit credit{"x", "x", "x", "x"};
        EXPECT_EQ(ReadSideRecord(c.text, credit), c.ok);
        EXPECT_EQ(credit, c.credit);
    }
}

// Equality of the whole state is the measure here, so a member added to the state but not to its
// lines fails the round trip once it holds a value other than its default.
TEST(OnlineState, ComesBackAsItWasWrittenAndLosesOnlyDamagedLines) {
    OnlineState state;
    state.sources[kPictureOfTheDayKey] = {1798934399, 1798930000, 0, 0, 1, ""};
    // Three failures, a ttl of 720 minutes and a failure text, so that the members the entry above
    // leaves at 0 or empty also make the trip.
    state.sources["https://f.example/feed"] = {1798934000, 1798000000, 3, 720, 0, "HTTP 404"};
    // The flag is off in one entry and on in the other, so both values are written and read.
    state.ledger = {{"0123456789abcdef.jpg", 1000, 1798930000, false},
                    {"fedcba9876543210.png", 2000, 1798000000, true}};
    std::vector<std::string> lines = OnlineStateLines(state);
    EXPECT_EQ(ReadOnlineState(lines), state);

    // Put in front of the good lines, so a reader that stopped at the first bad one would lose
    // everything. They hold a time that is no number, a negative failure count, an empty key, a
    // name with a path, capitals in the hash, a foreign extension, a flag of 2 and a missing
    // field. The names must have the form that FetchedName gives.
    lines.insert(lines.begin(), {
                                    "source\thttps://g.example/\tx\t0\t0\t0\t0\t",
                                    "source\thttps://g.example/\t1\t0\t-1\t0\t0\t",
                                    "source\t\t1\t0\t0\t0\t0\t",
                                    "picture\t..\\..\\boot.ini\t1\t1\t0",
                                    "picture\t0123456789ABCDEF.jpg\t1\t1\t0",
                                    "picture\t0123456789abcdef.gif\t1\t1\t0",
                                    "picture\t0123456789abcdef.jpg\t1\t1\t2",
                                    "picture\t0123456789abcdef.jpg\t1\t1",
                                    "garbage",
                                    "",
                                });
    EXPECT_EQ(ReadOnlineState(lines), state);
    // A failure's text cannot break the line it is kept in.
    state.sources[kPictureOfTheDayKey].failure = "bad\tline\nend";
    // Not const, because operator[] adds a missing key. If the line had been lost, the lookup
    // would give an empty failure and the comparison would fail plainly.
    OnlineState read = ReadOnlineState(OnlineStateLines(state));
    EXPECT_EQ(read.sources[kPictureOfTheDayKey].failure, "bad line end");
}

} // namespace
} // namespace wv
