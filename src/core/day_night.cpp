/*
 * Decides whether it is day or night and how long that lasts, by one of three rules: the sun at a
 * place, two fixed clock times, or the light or dark app mode. The sun rule goes from a moment to
 * the sun's declination, then to sunrise and sunset of single solar days, and tests the moment
 * against those spans. The answer then selects folders, each of which may be marked for day, night
 * or both. The remaining code converts times of day and coordinates to and from text. Nothing is
 * kept between calls; results depend only on the arguments.
 */
#include "day_night.h"

#include "settings.h"

#include <algorithm>
#include <cmath>

namespace wv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSecondsPerDay = 86400.0;
constexpr int64_t kMillisecondsPerDay = 86400000;

double Radians(double degrees) { return degrees * kPi / 180.0; }
double Degrees(double radians) { return radians * 180.0 / kPi; }

// The sun's declination (degrees) and the equation of time (minutes) at a moment in seconds
// since 1970: the low-precision formulas of the astronomical almanacs (Meeus, Astronomical
// Algorithms, chapters 25 and 28), good to about a hundredth of a degree.
struct SunPlace {
    // The declination is positive to the north. The equation of time is positive when the sun runs
    // ahead of the clock, which makes solar noon earlier.
    double declination, equationOfTime;
};

SunPlace SunAt(double unixSeconds) {
    const double julianDay = unixSeconds / kSecondsPerDay + 2440587.5;
    const double t = (julianDay - 2451545.0) / 36525.0; // Julian centuries since J2000
    const double meanLongitude = std::fmod(280.46646 + t * (36000.76983 + t * 0.0003032), 360.0);
    const double meanAnomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double eccentricity = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double m = Radians(meanAnomaly);
    const double centre = std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                          std::sin(2 * m) * (0.019993 - 0.000101 * t) + std::sin(3 * m) * 0.000289;
    const double omega = Radians(125.04 - 1934.136 * t);
    const double apparentLongitude = meanLongitude + centre - 0.00569 - 0.00478 * std::sin(omega);
    const double meanObliquity =
        23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    const double obliquity = Radians(meanObliquity + 0.00256 * std::cos(omega));
    const double declination =
        Degrees(std::asin(std::sin(obliquity) * std::sin(Radians(apparentLongitude))));
    const double y = std::pow(std::tan(obliquity / 2), 2);
    const double l0 = Radians(meanLongitude);
    const double equation = y * std::sin(2 * l0) - 2 * eccentricity * std::sin(m) +
                            4 * eccentricity * y * std::sin(m) * std::cos(2 * l0) -
                            0.5 * y * y * std::sin(4 * l0) -
                            1.25 * eccentricity * eccentricity * std::sin(2 * m);
    // The equation comes out in radians; the earth turns one degree in 4 minutes, hence the
    // factor.
    return {declination, 4.0 * Degrees(equation)};
}

// The cosine of the sun's hour angle at sunrise or sunset for the declination.
double CosHourAngle(double latitude, double declination) {
    // A result above 1 means the sun stays below the horizon all day, below -1 that it never sets;
    // callers must handle both before or while taking the arc cosine. The zenith angle lies 0.833
    // degrees past the horizon, because refraction and the sun's half-width make its upper edge
    // visible early.
    const double lat = Radians(latitude), dec = Radians(declination);
    return (std::cos(Radians(90.833)) - std::sin(lat) * std::sin(dec)) /
           (std::cos(lat) * std::cos(dec));
}

// The moment of day's true solar noon shifted by sign times the hour angle, in seconds since
// 1970, with the sun's place taken at moment.
double EventAt(int64_t day, double latitude, double longitude, double moment, int sign) {
    const SunPlace sun = SunAt(moment);
    // The clamp is needed although SunOnDay has ruled out polar days: it tested the declination at
    // noon, and the one at the event can push the cosine just past 1, where acos gives NaN.
    const double hourAngle =
        Degrees(std::acos(std::clamp(CosHourAngle(latitude, sun.declination), -1.0, 1.0)));
    // Minutes after 00:00 UTC of the day, negative or above 1440 where the longitude demands it.
    // At longitude 0 with no equation of time and an hour angle of 90, sunrise is 720 - 360 = 360
    // (06:00) and sunset 1080 (18:00).
    const double minutes = 720.0 - 4.0 * longitude - sun.equationOfTime + sign * 4.0 * hourAngle;
    return static_cast<double>(day) * kSecondsPerDay + minutes * 60.0;
}

// Whether moment is day at the place: inside the daylight of the solar day it belongs to or of
// one of its neighbours (a day's light may reach past its solar midnight near the poles).
bool SunUpAt(double moment, double latitude, double longitude) {
    // Solar time runs 240 seconds ahead per degree east, so at longitude 15 the solar day begins
    // at 23:00 UTC. floor, unlike a plain cast, also gives the right day for moments before 1970.
    const int64_t solarDay =
        static_cast<int64_t>(std::floor((moment + longitude * 240.0) / kSecondsPerDay));
    for (int64_t day = solarDay - 1; day <= solarDay + 1; ++day) {
        const SunDay sun = SunOnDay(day, latitude, longitude);
        // The span includes sunrise and excludes sunset, so the part at a boundary is already the
        // new one; SunPart relies on this. AlwaysDown must be tested by kind, since such a day
        // still carries a span of 24 hours.
        if (sun.kind != SunDay::AlwaysDown && moment >= sun.rise && moment < sun.set)
            return true;
    }
    return false;
}

DayPartNow SunPart(const Settings& settings, CalendarTime now) {
    const double latitude =
        std::clamp(static_cast<double>(settings.Latitude) / kMicrodegrees, -90.0, 90.0);
    // Brings the longitude into -180 to 180, so 190 east is treated as 170 west.
    const double longitude =
        std::remainder(static_cast<double>(settings.Longitude) / kMicrodegrees, 360.0);
    const double moment = static_cast<double>(now.utcMilliseconds) / 1000.0;
    const bool up = SunUpAt(moment, latitude, longitude);
    const DayPart part = up ? DayPart::Day : DayPart::Night;
    // The next boundary of some day's daylight where the part changes, over the next days.
    const int64_t solarDay =
        static_cast<int64_t>(std::floor((moment + longitude * 240.0) / kSecondsPerDay));
    std::vector<double> boundaries;
    for (int64_t day = solarDay - 1; day <= solarDay + 3; ++day) {
        const SunDay sun = SunOnDay(day, latitude, longitude);
        if (sun.kind != SunDay::AlwaysDown) {
            boundaries.push_back(sun.rise);
            boundaries.push_back(sun.set);
        }
    }
    std::sort(boundaries.begin(), boundaries.end());
    for (const double boundary : boundaries) {
        // A boundary counts only if the part differs there. On days when the sun never sets, the
        // boundaries are solar midnights with light on both sides, and these are passed over.
        if (boundary > moment && SunUpAt(boundary, latitude, longitude) != up) {
            // Rounded up so that a wait of this length does not end before the boundary, when the
            // old part would still hold.
            const int64_t until = static_cast<int64_t>(std::ceil((boundary - moment) * 1000.0));
            return {part, std::max<int64_t>(until, 1)};
        }
    }
    // No change within the days looked at, as in a polar summer or winter: the part is given
    // without an end.
    return {part, std::nullopt};
}

DayPartNow FixedPart(const Settings& settings, CalendarTime now) {
    const auto msOfDay = [](int64_t ms) {
        // The second remainder brings negative values into the day: -1 hour becomes 23:00.
        return ((ms % kMillisecondsPerDay) + kMillisecondsPerDay) % kMillisecondsPerDay;
    };
    const int64_t dayStarts = msOfDay(static_cast<int64_t>(settings.DayStarts) * 60000);
    const int64_t nightStarts = msOfDay(static_cast<int64_t>(settings.NightStarts) * 60000);
    // Equal times leave no night at all, so it is day with no change to wait for.
    if (dayStarts == nightStarts)
        return {DayPart::Day, std::nullopt};
    const int64_t local =
        msOfDay(now.utcMilliseconds + static_cast<int64_t>(now.utcOffsetMinutes) * 60000);
    // When day starts later than night, daytime spans midnight: with 20:00 and 06:00 it is day
    // from 20:00 on or before 06:00.
    const bool day = dayStarts < nightStarts ? local >= dayStarts && local < nightStarts
                                             : local >= dayStarts || local < nightStarts;
    const int64_t next = day ? nightStarts : dayStarts;
    // Wraps past midnight: with day from 07:00 and night from 19:00, at 20:00 the next change is 7
    // - 20 = -13, that is 11 hours away. It is never 0, because at the exact start of a part that
    // part already holds.
    const int64_t until = msOfDay(next - local);
    return {day ? DayPart::Day : DayPart::Night, until};
}

} // namespace

std::string FolderTimeWord(FolderTime time) {
    switch (time) {
    case FolderTime::Day:
        return "Day";
    case FolderTime::Night:
        return "Night";
    case FolderTime::Always:
        break;
    }
    return "Always";
}

FolderTime FolderTimeOfWord(const std::string& word) {
    if (word == "Day")
        return FolderTime::Day;
    if (word == "Night")
        return FolderTime::Night;
    // The match is exact, case included; unknown or empty words count as unmarked, so the folder
    // stays in use day and night.
    return FolderTime::Always;
}

FolderTime FolderTimeAt(const Settings& settings, size_t index) {
    // Index 0 is the main folder, whose mark has a field of its own; index i from 1 on belongs to
    // MoreFolders[i - 1]. The list of marks may be shorter than the list of folders.
    if (index == 0) {
        const FolderTime time = settings.BackgroundPathTime;
        return time == FolderTime::Day || time == FolderTime::Night ? time : FolderTime::Always;
    }
    // Past the list's folders (the fetched pictures' folder) nothing is marked.
    return index - 1 < settings.MoreFolders.size() && index - 1 < settings.MoreFoldersTimes.size()
               ? FolderTimeOfWord(settings.MoreFoldersTimes[index - 1])
               : FolderTime::Always;
}

void SetFolderTimeAt(Settings& settings, size_t index, FolderTime time) {
    if (index == 0) {
        settings.BackgroundPathTime = time;
        return;
    }
    // Fills the gap with "Always" so that the entry exists: setting index 3 when one mark is
    // stored grows the list to three, leaving the second unmarked.
    if (settings.MoreFoldersTimes.size() < index)
        settings.MoreFoldersTimes.resize(index, FolderTimeWord(FolderTime::Always));
    settings.MoreFoldersTimes[index - 1] = FolderTimeWord(time);
}

bool FoldersFollowDayPart(const Settings& settings) {
    const size_t count = 1 + settings.MoreFolders.size();
    for (size_t i = 0; i < count; ++i) {
        if (FolderTimeAt(settings, i) != FolderTime::Always)
            return true;
    }
    return false;
}

std::vector<std::string> FoldersOfDayPart(const Settings& settings, DayPart part) {
    // Only folders marked for the opposite part are dropped, so unmarked ones stay in both. The
    // result is empty when every folder carries the opposite mark.
    const FolderTime other = part == DayPart::Day ? FolderTime::Night : FolderTime::Day;
    const std::vector<std::string> folders = PictureFolders(settings);
    std::vector<std::string> chosen;
    for (size_t i = 0; i < folders.size(); ++i) {
        if (FolderTimeAt(settings, i) != other)
            chosen.push_back(folders[i]);
    }
    return chosen;
}

std::vector<std::string> MarksFollowingFolders(const Settings& shown,
                                               const std::vector<std::string>& folders) {
    // Each shown folder gives its mark away once, so a path listed twice with "Day" and "Night"
    // keeps both marks in order. If A is marked "Day" and B is unmarked, the new list B, A, C
    // yields "Always", "Day".
    std::vector<bool> claimed(shown.MoreFolders.size(), false);
    std::vector<std::string> marks;
    for (const std::string& folder : folders) {
        FolderTime time = FolderTime::Always;
        for (size_t i = 0; i < shown.MoreFolders.size(); ++i) {
            if (!claimed[i] && shown.MoreFolders[i] == folder) {
                claimed[i] = true;
                time = FolderTimeAt(shown, i + 1);
                break;
            }
        }
        marks.push_back(FolderTimeWord(time));
    }
    // Trailing "Always" marks say nothing: a shorter list means the same.
    while (!marks.empty() && FolderTimeOfWord(marks.back()) == FolderTime::Always)
        marks.pop_back();
    return marks;
}

namespace {

// text without the spaces around it.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string TextOfMinutes(int32_t minutes) {
    // Values outside one day wrap around, negative ones included. 425 becomes "07:05".
    const int32_t m = ((minutes % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    const char text[] = {
        static_cast<char>('0' + m / 600),     static_cast<char>('0' + m / 60 % 10), ':',
        static_cast<char>('0' + m % 60 / 10), static_cast<char>('0' + m % 10),      '\0'};
    return text;
}

std::optional<int32_t> MinutesOfText(const std::string& typed) {
    const std::string text = Trimmed(typed);
    // Takes one or two hour digits and exactly two minute digits, so "7:05" gives 425 while "7:5"
    // is refused. The length is tested before the characters after the colon are read, and the
    // digit test means std::stoi cannot throw.
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 1 || colon > 2 || text.size() != colon + 3 ||
        !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), IsDigit) ||
        !IsDigit(text[colon + 1]) || !IsDigit(text[colon + 2]))
        return std::nullopt;
    const int32_t hours = std::stoi(text.substr(0, colon));
    const int32_t minutes = (text[colon + 1] - '0') * 10 + (text[colon + 2] - '0');
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

std::string TextOfMicrodegrees(int32_t microdegrees) {
    // Widened first, since the lowest 32-bit value has no positive counterpart in 32 bits.
    const int64_t value = microdegrees;
    int64_t magnitude = value < 0 ? -value : value;
    // The digits from the last: six of the fraction, then the whole degrees.
    char digits[24];
    size_t count = 0;
    // Place 6 runs even when nothing is left, which puts the zero before the point: -500000 is
    // built as "-0.500000" and cut to "-0.5". The point also stops the removal of zeros, so
    // "10.000000" ends as "10".
    for (int place = 0; place < 6 || magnitude != 0 || place == 6; ++place) {
        if (place == 6)
            digits[count++] = '.';
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    std::string text;
    if (value < 0)
        text.push_back('-');
    while (count > 0)
        text.push_back(digits[--count]);
    // No zeros after the last digit of the fraction, and no point without one.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::optional<int32_t> MicrodegreesOfText(const std::string& typed, int32_t limit) {
    const std::string text = Trimmed(typed);
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    int64_t whole = 0;
    size_t digits = 0;
    // At most four whole digits are taken; a fifth is left over and fails the end-of-text test
    // below. At least one is required, so ".5" is refused, while "12." passes.
    for (; i < text.size() && IsDigit(text[i]) && digits < 4; ++i, ++digits)
        whole = whole * 10 + (text[i] - '0');
    if (digits == 0)
        return std::nullopt;
    int64_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        // Millionths kept, further digits dropped.
        int64_t scale = kMicrodegrees / 10;
        for (; i < text.size() && IsDigit(text[i]); ++i, scale /= 10)
            fraction += (text[i] - '0') * scale;
    }
    if (i != text.size())
        return std::nullopt;
    const int64_t value = whole * kMicrodegrees + fraction;
    // Compared in 64 bits and before the sign is applied, so the limit holds alike on both sides:
    // with 90, both "90" and "-90" pass and "90.000001" does not. "-12.3456789" gives -12345678.
    if (value > static_cast<int64_t>(limit) * kMicrodegrees)
        return std::nullopt;
    return static_cast<int32_t>(negative ? -value : value);
}

SunDay SunOnDay(int64_t day, double latitude, double longitude) {
    const double noonGuess =
        static_cast<double>(day) * kSecondsPerDay + (720.0 - 4.0 * longitude) * 60.0;
    const SunPlace atNoon = SunAt(noonGuess);
    const double cosine = CosHourAngle(latitude, atNoon.declination);
    // Solar midnight at the place. The spans of consecutive days without sunset meet exactly here,
    // leaving no false night between them.
    const double start = static_cast<double>(day) * kSecondsPerDay - longitude * 240.0;
    if (cosine > 1.0)
        return {SunDay::AlwaysDown, start, start + kSecondsPerDay};
    if (cosine < -1.0)
        return {SunDay::AlwaysUp, start, start + kSecondsPerDay};
    // Each event again with the sun's place at the event found before: the declination moves
    // by up to a quarter of a degree in the hours from noon to the horizon.
    double rise = noonGuess, set = noonGuess;
    for (int pass = 0; pass < 3; ++pass) {
        rise = EventAt(day, latitude, longitude, rise, -1);
        set = EventAt(day, latitude, longitude, set, +1);
    }
    return {SunDay::RisesAndSets, rise, set};
}

DayPartNow DayPartAt(const Settings& settings, CalendarTime now, std::optional<bool> lightAppMode) {
    switch (settings.DayNightRule) {
    case DayRule::Sun:
        return SunPart(settings, now);
    case DayRule::AppMode:
        // An unknown app mode counts as light. No end is given, since a change of mode cannot be
        // calculated ahead.
        return {lightAppMode.value_or(true) ? DayPart::Day : DayPart::Night, std::nullopt};
    case DayRule::FixedTimes:
        break;
    }
    return FixedPart(settings, now);
}

} // namespace wv
