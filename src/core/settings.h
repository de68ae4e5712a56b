#pragma once
// The settings and their store under HKCU\Software\Kestrow\Wallvane.
#include "day_night.h"
#include "picture_format.h"
#include "picture_placement.h"
#include "platform.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace wv {

constexpr const char* kSettingsKey = "Software\\Kestrow\\Wallvane";
constexpr const char* kResetTileValue = "ResetTile";
// For tests only, outside the settings and unset for users: an https address from which the
// picture of the day is fetched instead of Wikimedia's feed (the day's date is added to it).
constexpr const char* kPictureOfTheDayFeedValue = "PictureOfTheDayFeed";
// For tests only, likewise: the seconds a fetch may take from its start to its last byte, when
// shorter than the program's own deadline (15 minutes), so that a test sees a trickle cut off.
constexpr const char* kFetchDeadlineValue = "FetchDeadline";
// Used as the temporary bitmap when no per-user application data folder exists.
constexpr const char* kFallbackTempBitmap = "C:\\wallpaper.bmp";

// Where the defaults that depend on the machine come from.
class SettingsEnvironment {
public:
    virtual ~SettingsEnvironment() = default;
    virtual std::string CurrentDirectory() = 0;
    // The user's local application data folder; empty when there is none.
    virtual std::string LocalAppDataFolder() = 0;
    // Creates the folder when missing; true when it exists afterwards.
    virtual bool EnsureFolder(const std::string& path) = 0;
};

constexpr int32_t kDefaultIntervalMinutes = 10;

// How the pick treats the favourites (the stored numbers of FavouritesPick).
enum class FavouritesPreference : int32_t {
    AsAnyOther = 0,
    // Three times as likely as another picture in random order; one after every two others in
    // cycled order.
    MoreOften = 1,
    // Only the favourites, while the folders hold one.
    Only = 2,
};

// The preference a stored number names; AsAnyOther for any number that names none.
FavouritesPreference FavouritesPreferenceFromNumber(int32_t number);

// The defaults live in the settings table (SettingRows) alone: a Settings starts with every
// number, flag and choice at its row's default and the strings empty (their defaults come from
// the machine); LoadSettings sets every field from the table. Every member has its row.
struct Settings {
    Settings();

    std::string BackgroundPath;
    // The picture folders after BackgroundPath, in the list's order; none by default.
    std::vector<std::string> MoreFolders;
    std::string TempBitmapPath;
    int32_t IntervalMinutes;
    bool RecurseDirs;
    bool ImageTypeBMP;
    bool ImageTypeJPEG;
    bool OrderRandom;
    bool MultiMon;
    bool ImageTypePNG;
    // How each display's own picture is sized when MultiMon is on.
    PictureSizing PictureSize;
    // No timed change while the computer runs on its battery or saves it.
    bool PauseOnBattery;
    // In random order, every picture is shown once before any is shown again.
    bool NoRepeats;
    // The hot keys of Next picture and Previous picture as the hot-key control reports them:
    // the virtual key in the low byte, its HOTKEYF_ modifiers in the next; 0 for none.
    int32_t HotKeyNext;
    int32_t HotKeyPrevious;
    // The hot key of the next picture on the display under the pointer, as the two above.
    int32_t HotKeyNextDisplay;
    // A display taller than wide gets a picture taller than wide, and one wider than tall a
    // wider one, where the folder has one.
    bool MatchOrientation;
    // The formats the system's decoders read that have no decoder of their own here (TIFF, GIF,
    // ICO, ...).
    bool ImageTypeOther;
    // A change shortly after the user comes back: a session unlock, a resume from sleep.
    bool ChangeOnReturn;
    // With Centre or Fit, what a display's picture leaves free shows the same picture, scaled to
    // Fill, blurred and darkened, instead of the desktop colour.
    bool BlurredBars;
    // After each change the pictures shown are copied, as they are, into LockScreenFolder, for
    // the lock screen's slideshow to show.
    bool LockScreenCopies;
    std::string LockScreenFolder;
    // Pictures fetched from the network into OnlineFolder; while off nothing is fetched and no
    // connection is made.
    bool OnlinePictures;
    // With OnlinePictures, Wikimedia Commons' picture of the day is one source.
    bool PictureOfTheDay;
    // The addresses of the picture feeds (RSS 2.0, Media RSS, Atom) the user added.
    std::vector<std::string> Feeds;
    // The most the fetched pictures in OnlineFolder may take, in MB.
    int32_t OnlineQuota;
    // Where the fetched pictures and their side records are kept.
    std::string OnlineFolder;
    // How the pick treats the pictures marked as favourites.
    FavouritesPreference FavouritesPick;
    // The mark of BackgroundPath, and those of MoreFolders in its order as the words of
    // FolderTimeWord ("Day", "Night", "Always"); a folder past the end is Always.
    FolderTime BackgroundPathTime;
    std::vector<std::string> MoreFoldersTimes;
    // What day is for the marks, and the rules' times and place: minutes after local midnight,
    // millionths of a degree (north and east positive).
    DayRule DayNightRule;
    int32_t DayStarts;
    int32_t NightStarts;
    int32_t Latitude;
    int32_t Longitude;
};

// Every picture folder in the list's order: BackgroundPath, then MoreFolders, and last, while
// OnlinePictures is on, OnlineFolder (unless the list names it already, in any case).
std::vector<std::string> PictureFolders(const Settings& settings);

// The setting that includes a picture format in the scan.
bool Settings::*FormatSetting(PictureFormatId format);

// The numbers a setting takes: what the options dialog accepts for a number
// the user types, and the values an enumeration names.
struct SettingRange {
    int32_t min, max;
};

// The interval in minutes that the options dialog accepts. A stored interval
// is read unchecked; the count-down counts one below the range as its minimum.
constexpr SettingRange kIntervalRange = {1, 1440};
// The quota of the fetched pictures in MB that the options accept.
constexpr SettingRange kOnlineQuotaRange = {10, 100000};
constexpr int32_t kDefaultOnlineQuota = 500;

// One stored setting. The member's type decides how it is stored: a string as
// REG_SZ, a list of strings as REG_MULTI_SZ, a bool (0 or 1), a number or an
// enumeration as REG_DWORD. A string's default comes from the machine; a list's
// is empty; every other default is defaultNumber. A stored enumeration outside its range reads
// as the default.
struct SettingRow {
    const char* valueName;
    std::variant<std::string Settings::*, int32_t Settings::*, bool Settings::*,
                 PictureSizing Settings::*, std::vector<std::string> Settings::*,
                 FavouritesPreference Settings::*, FolderTime Settings::*, DayRule Settings::*>
        member;
    int32_t defaultNumber;
    std::string (*defaultText)(SettingsEnvironment&);
    SettingRange range;
};

// Every stored setting, in the order in which they are loaded and saved.
std::span<const SettingRow> SettingRows();

// <local app data>\Wallvane, created when missing; "" when it cannot be had.
std::string WallvaneDataFolder(SettingsEnvironment& environment);

// The default folder of the lock screen's copies: <local app data>\Wallvane\Lock screen (only
// Wallvane's folder is created here); "" when Wallvane's folder cannot be had.
std::string DefaultLockScreenFolder(SettingsEnvironment& environment);

// The default temporary bitmap: <local app data>\Wallvane\wallpaper.bmp, the
// folder created when missing; kFallbackTempBitmap when that cannot be had.
std::string DefaultTempBitmapPath(SettingsEnvironment& environment);

// <local app data>\Wallvane\Online pictures (not created here); "" when the data folder
// cannot be had.
std::string DefaultOnlineFolder(SettingsEnvironment& environment);

// What OK in the options dialog keeps of what the user entered over the
// settings the dialog showed: a typed interval that is no number in its row's
// range gives back the one shown; with no picture type ticked, every type is
// ticked. Everything else is taken as entered.
Settings AcceptDialogEntries(const Settings& shown, Settings entered,
                             const std::string& typedInterval);

// Sets every field to its default, then to what the key holds, unchecked.
// Creates the key when missing. The default temporary bitmap (and its folder)
// is worked out on every load, also when the key holds a path. Registry
// failures are silent: what cannot be read keeps its default.
void LoadSettings(Settings& settings, Registry& registry, SettingsEnvironment& environment);
// Writes every value. Failures are silent.
void SaveSettings(const Settings& settings, Registry& registry);

} // namespace wv
