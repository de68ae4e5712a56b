#include "settings.h"

#include "interval_text.h"
#include "picture_format.h"
#include "registry.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <type_traits>

namespace wv {

std::string WallvaneDataFolder(SettingsEnvironment& environment) {
    std::string folder = environment.LocalAppDataFolder();
    if (folder.empty())
        return {};
    if (folder.back() != '\\')
        folder += '\\';
    folder += "Wallvane";
    if (!environment.EnsureFolder(folder))
        return {};
    return folder;
}

std::string DefaultTempBitmapPath(SettingsEnvironment& environment) {
    const std::string folder = WallvaneDataFolder(environment);
    return folder.empty() ? kFallbackTempBitmap : folder + "\\wallpaper.bmp";
}

std::string DefaultLockScreenFolder(SettingsEnvironment& environment) {
    const std::string folder = WallvaneDataFolder(environment);
    return folder.empty() ? std::string() : folder + "\\Lock screen";
}

std::string DefaultOnlineFolder(SettingsEnvironment& environment) {
    const std::string folder = WallvaneDataFolder(environment);
    return folder.empty() ? std::string() : folder + "\\Online pictures";
}

namespace {

std::string CurrentDirectory(SettingsEnvironment& environment) {
    return environment.CurrentDirectory();
}

constexpr SettingRange kBool = {0, 1};
constexpr SettingRange kAnyNumber = {INT32_MIN, INT32_MAX};

// The order is the store's: a first start writes the values in this order.
const SettingRow kSettingRows[] = {
    {"Interval", &Settings::IntervalMinutes, kDefaultIntervalMinutes, nullptr, kIntervalRange},
    {"TempBitmap", &Settings::TempBitmapPath, 0, DefaultTempBitmapPath, kAnyNumber},
    {"BackgroundPath", &Settings::BackgroundPath, 0, CurrentDirectory, kAnyNumber},
    {"MoreFolders", &Settings::MoreFolders, 0, nullptr, kAnyNumber},
    {"MoreFoldersTimes", &Settings::MoreFoldersTimes, 0, nullptr, kAnyNumber},
    {"RecurseDirs", &Settings::RecurseDirs, true, nullptr, kBool},
    {"ImageTypeBMP", &Settings::ImageTypeBMP, true, nullptr, kBool},
    {"ImageTypeJPEG", &Settings::ImageTypeJPEG, true, nullptr, kBool},
    {"OrderRandom", &Settings::OrderRandom, true, nullptr, kBool},
    {"MultiMon", &Settings::MultiMon, false, nullptr, kBool},
    {"ImageTypePNG", &Settings::ImageTypePNG, true, nullptr, kBool},
    {"PictureSize",
     &Settings::PictureSize,
     static_cast<int32_t>(PictureSizing::Centre),
     nullptr,
     {static_cast<int32_t>(PictureSizing::Centre), static_cast<int32_t>(PictureSizing::Span)}},
    {"PauseOnBattery", &Settings::PauseOnBattery, false, nullptr, kBool},
    {"NoRepeats", &Settings::NoRepeats, false, nullptr, kBool},
    {"HotKeyNext", &Settings::HotKeyNext, 0, nullptr, kAnyNumber},
    {"HotKeyPrevious", &Settings::HotKeyPrevious, 0, nullptr, kAnyNumber},
    {"MatchOrientation", &Settings::MatchOrientation, false, nullptr, kBool},
    {"ImageTypeOther", &Settings::ImageTypeOther, true, nullptr, kBool},
    {"HotKeyNextDisplay", &Settings::HotKeyNextDisplay, 0, nullptr, kAnyNumber},
    {"ChangeOnReturn", &Settings::ChangeOnReturn, false, nullptr, kBool},
    {"BlurredBars", &Settings::BlurredBars, false, nullptr, kBool},
    {"LockScreenCopies", &Settings::LockScreenCopies, false, nullptr, kBool},
    {"LockScreenFolder", &Settings::LockScreenFolder, 0, DefaultLockScreenFolder, kAnyNumber},
    {"OnlinePictures", &Settings::OnlinePictures, false, nullptr, kBool},
    {"PictureOfTheDay", &Settings::PictureOfTheDay, true, nullptr, kBool},
    {"Feeds", &Settings::Feeds, 0, nullptr, kAnyNumber},
    {"OnlineQuota", &Settings::OnlineQuota, kDefaultOnlineQuota, nullptr, kOnlineQuotaRange},
    {"OnlineFolder", &Settings::OnlineFolder, 0, DefaultOnlineFolder, kAnyNumber},
    {"FavouritesPick",
     &Settings::FavouritesPick,
     static_cast<int32_t>(FavouritesPreference::AsAnyOther),
     nullptr,
     {static_cast<int32_t>(FavouritesPreference::AsAnyOther),
      static_cast<int32_t>(FavouritesPreference::Only)}},
    {"BackgroundPathTime",
     &Settings::BackgroundPathTime,
     static_cast<int32_t>(FolderTime::Always),
     nullptr,
     {static_cast<int32_t>(FolderTime::Always), static_cast<int32_t>(FolderTime::Night)}},
    {"DayNightRule",
     &Settings::DayNightRule,
     static_cast<int32_t>(DayRule::FixedTimes),
     nullptr,
     {static_cast<int32_t>(DayRule::FixedTimes), static_cast<int32_t>(DayRule::AppMode)}},
    {"DayStarts", &Settings::DayStarts, 7 * 60, nullptr, {0, kMinutesPerDay - 1}},
    {"NightStarts", &Settings::NightStarts, 19 * 60, nullptr, {0, kMinutesPerDay - 1}},
    {"Latitude", &Settings::Latitude, 0, nullptr, {-90 * kMicrodegrees, 90 * kMicrodegrees}},
    {"Longitude", &Settings::Longitude, 0, nullptr, {-180 * kMicrodegrees, 180 * kMicrodegrees}},
};

// Calls visit(field, row) with the row's field of settings, typed.
template <typename SettingsT, typename Visit>
void VisitField(SettingsT& settings, const SettingRow& row, Visit&& visit) {
    std::visit([&](auto member) { visit(settings.*member, row); }, row.member);
}

} // namespace

namespace {

// Sets every field to its row's default; the strings only with an environment to ask.
void SetDefaults(Settings& settings, SettingsEnvironment* environment) {
    for (const SettingRow& row : kSettingRows) {
        VisitField(settings, row, [&](auto& field, const SettingRow& r) {
            using Field = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<Field, std::string>) {
                if (environment)
                    field = r.defaultText(*environment);
            } else if constexpr (std::is_same_v<Field, std::vector<std::string>>) {
                field.clear();
            } else {
                field = static_cast<Field>(r.defaultNumber);
            }
        });
    }
}

} // namespace

Settings::Settings() { SetDefaults(*this, nullptr); }

FavouritesPreference FavouritesPreferenceFromNumber(int32_t number) {
    switch (number) {
    case static_cast<int32_t>(FavouritesPreference::MoreOften):
        return FavouritesPreference::MoreOften;
    case static_cast<int32_t>(FavouritesPreference::Only):
        return FavouritesPreference::Only;
    default:
        return FavouritesPreference::AsAnyOther;
    }
}

std::span<const SettingRow> SettingRows() { return kSettingRows; }

std::vector<std::string> PictureFolders(const Settings& settings) {
    std::vector<std::string> folders = {settings.BackgroundPath};
    folders.insert(folders.end(), settings.MoreFolders.begin(), settings.MoreFolders.end());
    if (settings.OnlinePictures && !settings.OnlineFolder.empty()) {
        const auto same = [&](const std::string& folder) {
            return std::equal(folder.begin(), folder.end(), settings.OnlineFolder.begin(),
                              settings.OnlineFolder.end(), [](char a, char b) {
                                  return std::tolower(static_cast<unsigned char>(a)) ==
                                         std::tolower(static_cast<unsigned char>(b));
                              });
        };
        if (std::none_of(folders.begin(), folders.end(), same))
            folders.push_back(settings.OnlineFolder);
    }
    return folders;
}

bool Settings::*FormatSetting(PictureFormatId format) {
    switch (format) {
    case PictureFormatId::Bmp:
        return &Settings::ImageTypeBMP;
    case PictureFormatId::Jpeg:
        return &Settings::ImageTypeJPEG;
    case PictureFormatId::Png:
        return &Settings::ImageTypePNG;
    case PictureFormatId::Other:
        break;
    }
    return &Settings::ImageTypeOther;
}

Settings AcceptDialogEntries(const Settings& shown, Settings entered,
                             const std::string& typedInterval) {
    const int32_t interval = ReadLeadingNumber(typedInterval);
    entered.IntervalMinutes = interval < kIntervalRange.min || interval > kIntervalRange.max
                                  ? shown.IntervalMinutes
                                  : interval;
    const PictureFormatTable table;
    const auto formats = table.Formats();
    if (std::none_of(formats.begin(), formats.end(), [&](const PictureFormat& format) {
            return entered.*FormatSetting(format.id);
        })) {
        for (const PictureFormat& format : formats)
            entered.*FormatSetting(format.id) = true;
    }
    return entered;
}

void LoadSettings(Settings& settings, Registry& registry, SettingsEnvironment& environment) {
    // The defaults first: each read below falls back to the field's value.
    SetDefaults(settings, &environment);

    // Creates the key on a first start; when it cannot be had every read
    // below keeps its default.
    TSafeRegistry reg(registry, kSettingsKey, true);
    for (const SettingRow& row : kSettingRows) {
        VisitField(settings, row, [&](auto& field, const SettingRow& r) {
            using Field = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<Field, std::string>)
                field = reg.SafeReadString(r.valueName, field);
            else if constexpr (std::is_same_v<Field, std::vector<std::string>>)
                field = reg.SafeReadStrings(r.valueName, field);
            else if constexpr (std::is_same_v<Field, bool>)
                field = reg.SafeReadBool(r.valueName, field);
            else if constexpr (std::is_same_v<Field, PictureSizing>)
                field = PictureSizingFromNumber(
                    reg.SafeReadInteger(r.valueName, static_cast<int32_t>(field)));
            else if constexpr (std::is_same_v<Field, FavouritesPreference>)
                field = FavouritesPreferenceFromNumber(
                    reg.SafeReadInteger(r.valueName, static_cast<int32_t>(field)));
            else if constexpr (std::is_enum_v<Field>) {
                const int32_t number = reg.SafeReadInteger(r.valueName, r.defaultNumber);
                if (number >= r.range.min && number <= r.range.max)
                    field = static_cast<Field>(number);
            } else
                field = reg.SafeReadInteger(r.valueName, field); // unchecked
        });
    }
}

void SaveSettings(const Settings& settings, Registry& registry) {
    TSafeRegistry reg(registry, kSettingsKey, true);
    // Every value is written, changed or not; a failed write does not stop the rest.
    for (const SettingRow& row : kSettingRows) {
        VisitField(settings, row, [&](const auto& field, const SettingRow& r) {
            using Field = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<Field, std::string>)
                reg.SafeWriteString(r.valueName, field);
            else if constexpr (std::is_same_v<Field, std::vector<std::string>>)
                reg.SafeWriteStrings(r.valueName, field);
            else if constexpr (std::is_same_v<Field, bool>)
                reg.SafeWriteBool(r.valueName, field);
            else
                reg.SafeWriteInteger(r.valueName, static_cast<int32_t>(field));
        });
    }
}

} // namespace wv
