#pragma once
// Day and night: which picture folders make the catalogue at a moment, and when that changes
// next. A folder of the list is marked for the day, for the night or for always; what "day" is
// comes from one rule of the user's choice (fixed times, the sun at a place, the app mode).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wv {

struct Settings;

// The mark of a picture folder, as stored (REG_DWORD for the image folder).
enum class FolderTime : int32_t { Always = 0, Day = 1, Night = 2 };

// What day is. Stored as REG_DWORD.
enum class DayRule : int32_t {
    // From DayStarts to NightStarts, the computer's local time.
    FixedTimes = 0,
    // From sunrise to sunset at Latitude, Longitude.
    Sun = 1,
    // While Windows' app mode is light (AppsUseLightTheme not 0).
    AppMode = 2,
};

enum class DayPart { Day, Night };

// The words of a mark in MoreFoldersTimes; any other text reads as Always.
std::string FolderTimeWord(FolderTime time);
FolderTime FolderTimeOfWord(const std::string& word);

// The mark of the folder at index of PictureFolders (0: BackgroundPath); a folder past the end
// of MoreFoldersTimes or of MoreFolders, or with a word that names no mark, is Always.
FolderTime FolderTimeAt(const Settings& settings, size_t index);
// Sets the mark of the folder at index, growing MoreFoldersTimes with "Always" as needed.
void SetFolderTimeAt(Settings& settings, size_t index, FolderTime time);
// Some folder is marked Day or Night: the part of the day decides the catalogue.
bool FoldersFollowDayPart(const Settings& settings);
// The folders of PictureFolders, in order, that make the catalogue during part: those marked
// Always and those marked for part.
std::vector<std::string> FoldersOfDayPart(const Settings& settings, DayPart part);
// The marks of entered's MoreFolders taken over from shown by folder: a folder the list had
// keeps its mark (the first unclaimed one of an equal path), a new one is Always. So that
// adding, removing or moving folders in the list keeps each folder's mark.
std::vector<std::string> MarksFollowingFolders(const Settings& shown,
                                               const std::vector<std::string>& folders);

// A calendar moment: milliseconds since 1970-01-01 00:00 UTC, and the local time's offset from
// UTC at that moment (local = UTC + offset).
struct CalendarTime {
    int64_t utcMilliseconds = 0;
    int32_t utcOffsetMinutes = 0;
};

// The sun on one local solar day (the day of the mean solar time at the longitude).
struct SunDay {
    enum Kind { RisesAndSets, AlwaysUp, AlwaysDown } kind;
    // Sunrise and sunset in seconds since 1970-01-01 00:00 UTC, for RisesAndSets; otherwise the
    // solar day's start and end.
    double rise, set;
};

// The sun at latitude (north positive) and longitude (east positive), in degrees, on solar day
// day (days since 1970-01-01; the day whose local mean solar noon is at day's 12:00 UTC minus
// longitude / 15 hours). Rise and set are when the sun's upper limb touches the horizon
// (90.833 degrees from the zenith, the refraction and the sun's radius as almanacs take
// them), by the low-precision solar coordinates of the astronomical almanacs, refined at each
// event; within a minute or two of the almanacs' times. A day on which the sun never reaches
// that height is AlwaysDown, one on which it never sinks to it AlwaysUp.
SunDay SunOnDay(int64_t day, double latitude, double longitude);

// The part of the day at now, and the milliseconds from now until it changes (none when no
// change is foreseen: the app mode, a polar day or night that lasts beyond the next days, equal
// fixed times). lightAppMode is AppsUseLightTheme (none where the value does not exist, which
// makes the app mode's part Day). A stored time or place out of range is taken modulo the day,
// clamped to the poles.
struct DayPartNow {
    DayPart part;
    std::optional<int64_t> untilSwitch;
};
DayPartNow DayPartAt(const Settings& settings, CalendarTime now, std::optional<bool> lightAppMode);

// The texts of the dialog's times and place. A time is "H:MM" or "HH:MM" (00:00 to 23:59); a
// place is degrees with an optional sign and decimals ("59.9139", "-74.006"), up to limit
// degrees either way. Nothing for any other text (spaces around are allowed).
std::string TextOfMinutes(int32_t minutes);
std::optional<int32_t> MinutesOfText(const std::string& text);
std::string TextOfMicrodegrees(int32_t microdegrees);
std::optional<int32_t> MicrodegreesOfText(const std::string& text, int32_t limit);

// Minutes after midnight accepted for DayStarts and NightStarts.
constexpr int32_t kMinutesPerDay = 1440;
// Latitude and Longitude are stored in millionths of a degree.
constexpr int32_t kMicrodegrees = 1000000;

} // namespace wv
