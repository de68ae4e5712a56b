// The day and night rule: the folders of each part, the marks through the list's changes, the
// part of the day and its next switch for each rule, and the sun against published tables.
#include "day_night.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace wv {
namespace {

using Texts = std::vector<std::string>;

// Days since 1970-01-01 of a date of the Gregorian calendar.
int64_t DaysSinceEpoch(int year, int month, int day) {
    // The year is counted from March, so January and February belong to the year before and the
    // leap day falls at the very end. For 2027-01-03 the year becomes 2026.
    year -= month <= 2;
    // Integer division cuts toward zero, so a negative year is shifted by 399 first to round down.
    // Year -1 gives era -1, which keeps yearOfEra within 0 to 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // The month is turned into 0 for March up to 11 for February, and (153 * m + 2) / 5 gives the
    // days before it: 31 for April, 61 for May, 306 for January.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    // No term for the 400-year leap day is needed, because yearOfEra never reaches 400.
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01, so 1970-01-01
    // itself comes out as 0.
    return era * 146097 + dayOfEra - 719468;
}

// Milliseconds since 1970 of a UTC date and time.
int64_t UtcMs(int year, int month, int day, int hour, int minute) {
    // The day count is an int64_t, so the whole sum is worked out in 64 bits; milliseconds since
    // 1970 would not fit in 32.
    return (DaysSinceEpoch(year, month, day) * 1440 + hour * 60 + minute) * 60000;
}

// Folder A is the image folder, with a mark of its own; B and C are matched to the marks by
// position. Both lists are compared in order, so A must come before the others whenever it takes
// part.
TEST(DayNightFolders, EachPartTakesItsOwnFoldersAndTheAlwaysOnes) {
    struct Case {
        const char* name;
        FolderTime image;
        Texts marks; // of MoreFolders C:\B, C:\C
        Texts day, night;
        // True in just the rows where the day and night lists differ. A mark with no folder behind
        // it does not count, as in the row whose third mark is "Night".
        bool follows;
    };
    // In the shorter list A is Night, B is Day and C has no mark, so the day gets B and C, the
    // night A and C. Marks are matched by exact case, which makes "day" an unknown word. A part
    // left without folders gives an empty list, with no fallback to the other part's.
    const Case cases[] = {
        {"nothing marked",
         FolderTime::Always,
         {},
         {"C:\\A", "C:\\B", "C:\\C"},
         {"C:\\A", "C:\\B", "C:\\C"},
         false},
        {"the image folder for the day",
         FolderTime::Day,
         {},
         {"C:\\A", "C:\\B", "C:\\C"},
         {"C:\\B", "C:\\C"},
         true},
        {"a day and a night folder",
         FolderTime::Always,
         {"Day", "Night"},
         {"C:\\A", "C:\\B"},
         {"C:\\A", "C:\\C"},
         true},
        {"a shorter list: the rest is Always",
         FolderTime::Night,
         {"Day"},
         {"C:\\B", "C:\\C"},
         {"C:\\A", "C:\\C"},
         true},
        {"unknown words and marks are Always",
         static_cast<FolderTime>(7),
         {"day", "Dusk"},
         {"C:\\A", "C:\\B", "C:\\C"},
         {"C:\\A", "C:\\B", "C:\\C"},
         false},
        {"a list longer than the folders",
         FolderTime::Always,
         {"Always", "Always", "Night"},
         {"C:\\A", "C:\\B", "C:\\C"},
         {"C:\\A", "C:\\B", "C:\\C"},
         false},
        {"everything for the night",
         FolderTime::Night,
         {"Night", "Night"},
         {},
         {"C:\\A", "C:\\B", "C:\\C"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh settings for each row keep the marks of one case from reaching the next.
        Settings settings;
        settings.BackgroundPath = "C:\\A";
        settings.MoreFolders = {"C:\\B", "C:\\C"};
        settings.BackgroundPathTime = c.image;
        settings.MoreFoldersTimes = c.marks;
        EXPECT_EQ(FoldersOfDayPart(settings, DayPart::Day), c.day);
        EXPECT_EQ(FoldersOfDayPart(settings, DayPart::Night), c.night);
        EXPECT_EQ(FoldersFollowDayPart(settings), c.follows);
    }
}

// Folder index 0 stands for the image folder and index i from 1 on for MoreFolders[i - 1], whose
// mark is MoreFoldersTimes[i - 1].
TEST(DayNightFolders, SettingAMarkGrowsTheListWithAlways) {
    Settings settings;
    settings.MoreFolders = {"C:\\B", "C:\\C", "C:\\D"};
    // Index 3 is C:\D, the third mark. The two places before it must be filled with "Always", or
    // the mark would land on the wrong folder.
    SetFolderTimeAt(settings, 3, FolderTime::Night);
    EXPECT_EQ(settings.MoreFoldersTimes, (Texts{"Always", "Always", "Night"}));
    // The list is already long enough here, so the first mark is replaced in place and the length
    // stays at three.
    SetFolderTimeAt(settings, 1, FolderTime::Day);
    // Index 0 goes to BackgroundPathTime and must leave the list of marks alone.
    SetFolderTimeAt(settings, 0, FolderTime::Night);
    EXPECT_EQ(settings.MoreFoldersTimes, (Texts{"Day", "Always", "Night"}));
    EXPECT_EQ(settings.BackgroundPathTime, FolderTime::Night);
    // Five values for four folders: index 4 is past the end and must read as Always.
    const FolderTime expected[] = {FolderTime::Night, FolderTime::Day, FolderTime::Always,
                                   FolderTime::Night, FolderTime::Always};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(FolderTimeAt(settings, i), expected[i]) << i;
}

// Marks are carried over by folder path, not by position. Equal paths are paired in order: with
// both B entries kept they get Day and Night, and when one is left it takes the first one's Day.
// Trailing "Always" marks are dropped, so the unchanged list of four folders gives three marks.
TEST(DayNightFolders, MarksFollowTheirFoldersThroughTheListsChanges) {
    struct Case {
        const char* name;
        Texts entered;
        Texts marks;
    };
    // Shown: B Day, C Night, B again Night, D Always.
    const Case cases[] = {
        {"unchanged", {"C:\\B", "C:\\C", "C:\\B", "C:\\D"}, {"Day", "Night", "Night"}},
        {"the first removed", {"C:\\C", "C:\\B", "C:\\D"}, {"Night", "Day"}},
        {"moved", {"C:\\D", "C:\\C"}, {"Always", "Night"}},
        {"a new folder is Always", {"C:\\E", "C:\\C"}, {"Always", "Night"}},
        {"all gone", {}, {}},
    };
    // Three marks for four folders: D has none stored and so counts as Always.
    Settings shown;
    shown.MoreFolders = {"C:\\B", "C:\\C", "C:\\B", "C:\\D"};
    shown.MoreFoldersTimes = {"Day", "Night", "Night"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarksFollowingFolders(shown, c.entered), c.marks);
    }
}

// Fixed times include their first minute: 07:00 is already day and 19:00 already night. The time
// to the switch is compared exactly, to the millisecond.
TEST(DayNightRule, FixedTimesAndTheAppMode) {
    constexpr int64_t kMinute = 60000;
    struct Case {
        const char* name;
        DayRule rule;
        // Minutes after local midnight: 420 is 07:00 and 1140 is 19:00. A day start later than the
        // night start, such as 1320 and 360, means a day from 22:00 to 06:00.
        int32_t dayStarts, nightStarts;
        int localMinutes; // of 2027-01-03
        // Minutes the local clock is ahead of UTC; negative to the west.
        int32_t offset;
        // Whether the app mode is light, with empty for not known, which the app mode rule takes
        // as day.
        std::optional<bool> light;
        DayPart part;
        // Milliseconds from now to the switch. Empty when no switch can be foreseen: under the app
        // mode rule, or when both times are equal.
        std::optional<int64_t> until;
    };
    // Stored times are wrapped into one day: 420 + 1440 becomes 420 and -300 becomes 1140, so
    // 20:00 is night with 11 hours left until 07:00. For the day across midnight, 23:00 has 7
    // hours left until 06:00.
    const Case cases[] = {
        {"the default, morning",
         DayRule::FixedTimes,
         420,
         1140,
         6 * 60 + 59,
         0,
         {},
         DayPart::Night,
         kMinute},
        {"the default, at the start of day",
         DayRule::FixedTimes,
         420,
         1140,
         7 * 60,
         0,
         {},
         DayPart::Day,
         12 * 60 * kMinute},
        {"the default, a minute before night",
         DayRule::FixedTimes,
         420,
         1140,
         18 * 60 + 59,
         0,
         {},
         DayPart::Day,
         kMinute},
        {"the default, at night's start",
         DayRule::FixedTimes,
         420,
         1140,
         19 * 60,
         0,
         {},
         DayPart::Night,
         12 * 60 * kMinute},
        {"the default, at midnight",
         DayRule::FixedTimes,
         420,
         1140,
         0,
         0,
         {},
         DayPart::Night,
         7 * 60 * kMinute},
        {"local time east of UTC",
         DayRule::FixedTimes,
         420,
         1140,
         8 * 60,
         120,
         {},
         DayPart::Day,
         11 * 60 * kMinute},
        {"local time west of UTC",
         DayRule::FixedTimes,
         420,
         1140,
         20 * 60,
         -300,
         {},
         DayPart::Night,
         11 * 60 * kMinute},
        {"a day across midnight, late",
         DayRule::FixedTimes,
         1320,
         360,
         23 * 60,
         0,
         {},
         DayPart::Day,
         7 * 60 * kMinute},
        {"a day across midnight, early",
         DayRule::FixedTimes,
         1320,
         360,
         5 * 60,
         0,
         {},
         DayPart::Day,
         60 * kMinute},
        {"a day across midnight, noon",
         DayRule::FixedTimes,
         1320,
         360,
         12 * 60,
         0,
         {},
         DayPart::Night,
         10 * 60 * kMinute},
        {"equal times: always day", DayRule::FixedTimes, 600, 600, 3 * 60, 0, {}, DayPart::Day, {}},
        {"stored times beyond the day wrap",
         DayRule::FixedTimes,
         420 + 1440,
         -300,
         20 * 60,
         0,
         {},
         DayPart::Night,
         11 * 60 * kMinute},
        {"app mode light", DayRule::AppMode, 420, 1140, 3 * 60, 0, true, DayPart::Day, {}},
        {"app mode dark", DayRule::AppMode, 420, 1140, 12 * 60, 0, false, DayPart::Night, {}},
        {"no app mode: day", DayRule::AppMode, 420, 1140, 3 * 60, 0, {}, DayPart::Day, {}},
        {"an unknown rule is fixed times", static_cast<DayRule>(9), 420, 1140, 3 * 60, 0, false,
         DayPart::Night, 4 * 60 * kMinute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.DayNightRule = c.rule;
        settings.DayStarts = c.dayStarts;
        settings.NightStarts = c.nightStarts;
        // Local time minus the offset is UTC: 08:00 at +120 is 06:00 UTC, and 20:00 at -300 is
        // 01:00 UTC on the next date. The offset is passed along so that the local time can be
        // found again.
        const CalendarTime now = {UtcMs(2027, 1, 3, 0, 0) + (c.localMinutes - c.offset) * kMinute,
                                  c.offset};
        const DayPartNow got = DayPartAt(settings, now, c.light);
        EXPECT_EQ(got.part, c.part);
        EXPECT_EQ(got.untilSwitch, c.until);
    }
}

TEST(DayNightTexts, TimesAndPlacesAsTypedAndShown) {
    // Spaces around the text and a one-digit hour are accepted, but the minutes need exactly two
    // digits. 24:00 is refused, so 23:59 is the last time of the day.
    const struct {
        const char* typed;
        std::optional<int32_t> minutes;
    } times[] = {
        {"07:00", 420}, {"7:00", 420}, {" 19:30 ", 1170}, {"00:00", 0},   {"23:59", 1439},
        {"24:00", {}},  {"12:60", {}}, {"12", {}},        {"1:5", {}},    {"123:00", {}},
        {"ab:cd", {}},  {"", {}},      {"-1:00", {}},     {"12:005", {}},
    };
    for (const auto& t : times) {
        SCOPED_TRACE(t.typed);
        EXPECT_EQ(MinutesOfText(t.typed), t.minutes);
        // The value must survive the round trip, not the text: "7:00" is written back as "07:00".
        if (t.minutes)
            EXPECT_EQ(MinutesOfText(TextOfMinutes(*t.minutes)), t.minutes);
    }
    EXPECT_EQ(TextOfMinutes(420), "07:00");
    EXPECT_EQ(TextOfMinutes(1439), "23:59");
    // Minutes past the end of the day wrap: 1501 leaves 61, which is 01:01.
    EXPECT_EQ(TextOfMinutes(1440 + 61), "01:01");

    // The limit itself is allowed, and one microdegree beyond it is refused. Digits after the
    // sixth decimal are cut, not rounded: 69.6492047 gives 69649204. The sign must hold even when
    // the whole part is zero, as in -0.000001.
    const struct {
        const char* typed;
        int32_t limit;
        std::optional<int32_t> microdegrees;
        // The text written back, without a plus sign or trailing zeros. It is null for refused
        // input, where it is never read.
        const char* shown;
    } places[] = {
        {"59.9139", 90, 59913900, "59.9139"},
        {"-74.006", 180, -74006000, "-74.006"},
        {"+10", 180, 10000000, "10"},
        {" 0.5 ", 90, 500000, "0.5"},
        {"-0.000001", 90, -1, "-0.000001"},
        {"69.6492047", 90, 69649204, "69.649204"},
        {"90", 90, 90000000, "90"},
        {"-180", 180, -180000000, "-180"},
        {"90.000001", 90, {}, nullptr},
        {"181", 180, {}, nullptr},
        {"59,9", 90, {}, nullptr},
        {"N59", 90, {}, nullptr},
        {"", 90, {}, nullptr},
        {"-", 90, {}, nullptr},
        {"99999", 180, {}, nullptr},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.typed);
        EXPECT_EQ(MicrodegreesOfText(p.typed, p.limit), p.microdegrees);
        if (p.microdegrees)
            EXPECT_EQ(TextOfMicrodegrees(*p.microdegrees), p.shown);
    }
}

// Sunrise and sunset in Universal Time as the U.S. Naval Observatory publishes them: its tables
// "Rise and Set for the Sun for 2019" (Astronomical Applications Department,
// aa.usno.navy.mil/data/RS_OneYear) for the places given as whole degrees, and its "Sun and
// Moon Data for One Day" for Washington, D.C. (20 March 2002, Eastern Standard Time: 6:12 a.m.,
// 6:21 p.m.) and for Tromso (1 April 2014, UT + 1 h: 04:50, 18:49), converted to UT here.
// "****": the sun is up all day; "----": it stays below the horizon.
struct Published {
    const char* place;
    // Degrees, positive to the north and east, so W081 is -81.
    double latitude, longitude;
    int year, month, day;
    const char* rise; // hhmm UT on that UTC date, or "****" / "----"
    const char* set;
};
// The set time can be earlier than the rise time, because a UTC date far from Greenwich holds
// parts of two solar days: at W150 on 1 January the sun sets at 07:24 and rises again at 12:43.
const Published kPublished[] = {
    {"N60 E000", 60, 0, 2019, 1, 1, "0902", "1505"},
    {"N60 E000", 60, 0, 2019, 3, 21, "0600", "1816"},
    {"N60 E000", 60, 0, 2019, 6, 21, "0236", "2128"},
    {"N60 E000", 60, 0, 2019, 9, 21, "0541", "1804"},
    {"N60 E000", 60, 0, 2019, 12, 21, "0902", "1454"},
    {"N29 W081", 29, -81, 2019, 1, 1, "1218", "2238"},
    {"N29 W081", 29, -81, 2019, 4, 15, "1058", "2350"},
    {"N29 W081", 29, -81, 2019, 7, 1, "1029", "0027"},
    {"N29 W081", 29, -81, 2019, 10, 15, "1125", "2254"},
    {"S60 W150", -60, -150, 2019, 1, 1, "1243", "0724"},
    {"S60 W150", -60, -150, 2019, 6, 21, "1906", "0058"},
    {"S60 W150", -60, -150, 2019, 9, 15, "1609", "0340"},
    {"N80 E000", 80, 0, 2019, 3, 1, "0902", "1525"},
    {"N80 E000", 80, 0, 2019, 4, 5, "0314", "2101"},
    {"N80 E000", 80, 0, 2019, 9, 1, "0129", "2213"},
    {"N80 E000", 80, 0, 2019, 10, 10, "0806", "1525"},
    {"N80 E000", 80, 0, 2019, 1, 15, "----", "----"},
    {"N80 E000", 80, 0, 2019, 5, 1, "****", "****"},
    {"N80 E000", 80, 0, 2019, 6, 15, "****", "****"},
    {"N80 E000", 80, 0, 2019, 12, 15, "----", "----"},
    {"Washington", 38.9, -77.0, 2002, 3, 20, "1112", "2321"},
    {"Tromso", 69.5, 19.0, 2014, 4, 1, "0350", "1749"},
};

TEST(Sun, RiseAndSetWithinTwoMinutesOfThePublishedTimes) {
    for (const Published& p : kPublished) {
        SCOPED_TRACE(std::string(p.place) + " " + std::to_string(p.year) + "-" +
                     std::to_string(p.month) + "-" + std::to_string(p.day));
        const int64_t date = DaysSinceEpoch(p.year, p.month, p.day);
        const std::string rise = p.rise;
        if (rise == "****" || rise == "----") {
            // Every solar day that touches the UTC date.
            for (int64_t day = date - 1; day <= date + 1; ++day) {
                EXPECT_EQ(SunOnDay(day, p.latitude, p.longitude).kind,
                          rise == "****" ? SunDay::AlwaysUp : SunDay::AlwaysDown);
            }
            // The markers hold no digits, so they must not reach the std::stoi calls below, which
            // would throw.
            continue;
        }
        // The published event is the one of a solar day near the date that falls nearest to it.
        const auto check = [&](const std::string& hhmm, bool isRise) {
            // Seconds since 1970 in UTC, the same scale as the rise and set of SunDay.
            const double expected = static_cast<double>(date) * 86400 +
                                    std::stoi(hhmm.substr(0, 2)) * 3600 +
                                    std::stoi(hhmm.substr(2, 2)) * 60;
            // Far larger than any real time, so the first event looked at always replaces it.
            double nearest = 1e18;
            // The neighbouring days are needed too: the sunset at 00:27 UTC on 1 July at W081
            // belongs to the solar day that began before that date.
            for (int64_t day = date - 1; day <= date + 1; ++day) {
                const SunDay sun = SunOnDay(day, p.latitude, p.longitude);
                // A failed ASSERT returns only from the lambda, which must therefore return
                // nothing; the other event of the row is still checked.
                ASSERT_EQ(sun.kind, SunDay::RisesAndSets);
                const double event = isRise ? sun.rise : sun.set;
                if (std::abs(event - expected) < std::abs(nearest - expected))
                    nearest = event;
            }
            // The tables round to the minute: two minutes of error, and the rounding's half.
            EXPECT_LE(std::abs(nearest - expected), 150.0)
                << (isRise ? "rise " : "set ") << hhmm << " off by " << nearest - expected << " s";
        };
        check(rise, true);
        check(p.set, false);
    }
}

// Each row is one moment in UTC. The test checks the part of the day, the time to the next sunrise
// or sunset, and that the part really changes at that moment.
TEST(DayNightRule, TheSunDecidesAndForetellsTheSwitch) {
    constexpr int64_t kMinute = 60000;
    struct Case {
        const char* name;
        double latitude, longitude;
        int64_t now; // UTC
        DayPart part;
        std::optional<int64_t> switchAt; // UTC, within two minutes; none when none is foreseen
    };
    // Several switch times are those of the published table, such as 18:16 for N60 on 21 March.
    // From 20:00 that evening the search must go on into the next day, to 05:57. In the middle of
    // the midnight sun or polar night no switch is foreseen, while on 20 February the sunrise of
    // the next day must be found.
    const Case cases[] = {
        {"N60 noon at the equinox", 60, 0, UtcMs(2019, 3, 21, 12, 0), DayPart::Day,
         UtcMs(2019, 3, 21, 18, 16)},
        {"N60 evening: until the next sunrise", 60, 0, UtcMs(2019, 3, 21, 20, 0), DayPart::Night,
         UtcMs(2019, 3, 22, 5, 57)},
        {"N60 before sunrise", 60, 0, UtcMs(2019, 12, 21, 8, 0), DayPart::Night,
         UtcMs(2019, 12, 21, 9, 2)},
        {"S60 W150 at UTC midnight: the local afternoon", -60, -150, UtcMs(2019, 1, 1, 0, 0),
         DayPart::Day, UtcMs(2019, 1, 1, 7, 24)},
        {"S60 W150 after sunset", -60, -150, UtcMs(2019, 1, 1, 8, 0), DayPart::Night,
         UtcMs(2019, 1, 1, 12, 43)},
        {"N80 midnight sun, at midnight", 80, 0, UtcMs(2019, 6, 15, 0, 0), DayPart::Day, {}},
        {"N80 midnight sun, at noon", 80, 0, UtcMs(2019, 6, 15, 12, 0), DayPart::Day, {}},
        {"N80 polar night, at noon", 80, 0, UtcMs(2019, 12, 15, 12, 0), DayPart::Night, {}},
        {"N80 the last days of polar night: the first sunrise", 80, 0, UtcMs(2019, 2, 20, 12, 0),
         DayPart::Night, UtcMs(2019, 2, 21, 11, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.DayNightRule = DayRule::Sun;
        // The settings hold whole microdegrees in 32 bits, so the degrees are scaled before the
        // cast; casting first would lose any fraction of a degree.
        settings.Latitude = static_cast<int32_t>(c.latitude * kMicrodegrees);
        settings.Longitude = static_cast<int32_t>(c.longitude * kMicrodegrees);
        // The local offset plays no part in the sun's times.
        for (const int32_t offset : {0, 60, -600}) {
            // The instant stays the same for all three offsets, unlike in the fixed times test,
            // where the offset moves it. The app mode is left empty, as the sun rule must do
            // without it.
            const DayPartNow got = DayPartAt(settings, {c.now, offset}, {});
            EXPECT_EQ(got.part, c.part);
            // Fatal, because the value is read just below and an empty optional must not be. It
            // ends the whole test, so later rows do not run.
            ASSERT_EQ(got.untilSwitch.has_value(), c.switchAt.has_value());
            if (c.switchAt) {
                // The switch is given relative to now, so now is added to get a UTC time. The 2.5
                // minutes match the 150 seconds allowed against the published tables.
                EXPECT_NEAR(static_cast<double>(c.now + *got.untilSwitch),
                            static_cast<double>(*c.switchAt), 2.5 * kMinute);
                // Just after the switch the other part holds.
                const DayPartNow after =
                    DayPartAt(settings, {c.now + *got.untilSwitch, offset}, {});
                // The moment asked for is the foretold switch itself, with no margin. A time
                // rounded down to just before the event would still find the old part and fail
                // here.
                EXPECT_NE(after.part, c.part);
            }
        }
    }
}

} // namespace
} // namespace wv
