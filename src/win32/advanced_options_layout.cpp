#include "advanced_options_layout.h"

namespace wv {

namespace {

constexpr int kClientWidth = 601;
constexpr int kClientHeight = 456;

// Each feature's group box has a band of its own, from the top: the lock screen (8, 60 high),
// the favourites (76, 44 high), day and night (128, 130 high), online pictures (266, 150 high).
constexpr int kLockScreenX = 8, kLockScreenY = 8;
constexpr int kFavouritesX = 8, kFavouritesY = 76;
constexpr int kDayNightX = 8, kDayNightY = 128;
constexpr int kOnlineX = 8, kOnlineY = 266;
// A source's last result: read-only text of a fixed width, unlike a label, since a reason can be
// longer than the room (it scrolls), and out of the tab order.
constexpr DWORD kResult = kChild | ES_LEFT | ES_AUTOHSCROLL | ES_READONLY;

// Creation order is z-order is tab order: each group box's contents in their tab order, then OK
// and Cancel.
const ControlSpec kControls[] = {
    {IDC_LOCKSCREEN, "LockScreen", "BUTTON", "Lock screen", kGroupBox, 0, 0, 0, 8, 8, 585, 60},
    {IDC_OLOCKSCREENCOPIES, "OLockScreenCopies", "BUTTON",
     "Copy each picture shown to a folder for the lock screen", kCheckBox, 0, kLockScreenX,
     kLockScreenY, 16, 14, 400, 15, &Settings::LockScreenCopies},
    // The folder is chosen with the browser, as the image path is; enabled while the box above
    // is ticked.
    {IDC_LOCKSCREENFOLDER, "LockScreenFolder", "EDIT", "", kEdit | ES_READONLY, WS_EX_CLIENTEDGE,
     kLockScreenX, kLockScreenY, 32, 32, 464, 21, &Settings::LockScreenFolder},
    {IDC_LOCKSCREENBROWSE, "LockScreenBrowse", "BUTTON", "Browse...", kButton, 0, kLockScreenX,
     kLockScreenY, 502, 30, 75, 25},

    {IDC_FAVOURITES, "Favourites", "BUTTON", "Favourites", kGroupBox, 0, 0, 0, 8, 76, 585, 44},
    {IDC_LFAVOURITESPICK, "LFavouritesPick", "STATIC", "Favourites:", kLabel | WS_GROUP, 0,
     kFavouritesX, kFavouritesY, 16, 21, 66, 13},
    // The height is that of the open list.
    {IDC_OFAVOURITESPICK, "OFavouritesPick", "COMBOBOX", "",
     kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, kFavouritesX, kFavouritesY,
     96, 17, 160, 80},
    {IDC_DAYNIGHT, "DayNight", "BUTTON", "Day and night", kGroupBox, 0, 0, 0, 8, 128, 585, 130},
    // The folders of the options dialog's list with their marks; the drop-down below marks the
    // one selected.
    {IDC_LDAYNIGHTFOLDERS, "LDayNightFolders", "STATIC", "&Folders:", kLabel | WS_GROUP, 0,
     kDayNightX, kDayNightY, 8, 16, 60, 13},
    {IDC_DAYNIGHTFOLDERS, "DayNightFolders", "LISTBOX", "",
     kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
     WS_EX_CLIENTEDGE, kDayNightX, kDayNightY, 8, 31, 292, 66},
    {IDC_LFOLDERTIME, "LFolderTime", "STATIC", "Selected folder sho&ws:", kLabel | WS_GROUP, 0,
     kDayNightX, kDayNightY, 8, 106, 130, 13},
    {IDC_FOLDERTIME, "FolderTime", "COMBOBOX", "",
     kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, kDayNightX, kDayNightY, 160,
     102, 140, 80},
    // What day is: one of three (one group of radio buttons, so made one after the other), each
    // with its times or place beside it.
    {IDC_DAYFIXED, "DayFixed", "BUTTON", "Day f&rom",
     kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, kDayNightX, kDayNightY, 308, 19, 140,
     17},
    {IDC_DAYSUN, "DaySun", "BUTTON", "&Sunrise to sunset at", kChild | BS_AUTORADIOBUTTON, 0,
     kDayNightX, kDayNightY, 308, 47, 140, 17},
    // Greyed where Windows has no app mode.
    {IDC_DAYAPPMODE, "DayAppMode", "BUTTON", "While Windows' apps are in light &mode",
     kChild | BS_AUTORADIOBUTTON, 0, kDayNightX, kDayNightY, 308, 90, 269, 17},
    {IDC_DAYSTARTS, "DayStarts", "EDIT", "", kEdit, WS_EX_CLIENTEDGE, kDayNightX, kDayNightY, 453,
     17, 50, 21},
    {IDC_LDAYTO, "LDayTo", "STATIC", "to", kLabel | SS_NOPREFIX, 0, kDayNightX, kDayNightY, 509, 21,
     12, 13},
    {IDC_NIGHTSTARTS, "NightStarts", "EDIT", "", kEdit, WS_EX_CLIENTEDGE, kDayNightX, kDayNightY,
     527, 17, 50, 21},
    {IDC_LATITUDE, "Latitude", "EDIT", "", kEdit, WS_EX_CLIENTEDGE, kDayNightX, kDayNightY, 453, 45,
     60, 21},
    {IDC_LONGITUDE, "Longitude", "EDIT", "", kEdit, WS_EX_CLIENTEDGE, kDayNightX, kDayNightY, 517,
     45, 60, 21},
    {IDC_LLATITUDE, "LLatitude", "STATIC", "latitude", kLabel | SS_NOPREFIX, 0, kDayNightX,
     kDayNightY, 453, 68, 60, 13},
    {IDC_LLONGITUDE, "LLongitude", "STATIC", "longitude", kLabel | SS_NOPREFIX, 0, kDayNightX,
     kDayNightY, 517, 68, 60, 13},

    {IDC_ONLINE, "Online", "BUTTON", "Online pictures", kGroupBox, 0, 0, 0, 8, 266, 585, 150},
    {IDC_OONLINEPICTURES, "OOnlinePictures", "BUTTON",
     "F&etch pictures from the internet into a folder of their own", kCheckBox, 0, kOnlineX,
     kOnlineY, 16, 16, 400, 15, &Settings::OnlinePictures},
    // The sources below are enabled while the box above is ticked; each shows its last result.
    {IDC_OPICTUREOFTHEDAY, "OPictureOfTheDay", "BUTTON", "Wikimedia Commons' &picture of the day",
     kCheckBox, 0, kOnlineX, kOnlineY, 32, 36, 260, 15, &Settings::PictureOfTheDay},
    {IDC_PICTUREOFTHEDAYRESULT, "PictureOfTheDayResult", "EDIT", "", kResult, 0, kOnlineX, kOnlineY,
     300, 37, 277, 13},
    {IDC_LFEEDADDRESS, "LFeedAddress", "STATIC", "Feed &address:", kLabel | WS_GROUP, 0, kOnlineX,
     kOnlineY, 32, 60, 100, 13},
    {IDC_FEEDADDRESS, "FeedAddress", "EDIT", "", kEdit, WS_EX_CLIENTEDGE, kOnlineX, kOnlineY, 136,
     56, 278, 21},
    {IDC_FEEDADD, "FeedAdd", "BUTTON", "A&dd", kButton, 0, kOnlineX, kOnlineY, 420, 54, 75, 25},
    {IDC_FEEDREMOVE, "FeedRemove", "BUTTON", "Rem&ove", kButton, 0, kOnlineX, kOnlineY, 502, 54, 75,
     25},
    {IDC_FEEDS, "Feeds", "LISTBOX", "",
     kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
     WS_EX_CLIENTEDGE, kOnlineX, kOnlineY, 32, 84, 545, 44},
    // The last result of the feed chosen in the list.
    {IDC_FEEDRESULT, "FeedResult", "EDIT", "", kResult, 0, kOnlineX, kOnlineY, 32, 131, 545, 13},

    {IDOK, "ButtonOK", "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 0, 0, 438, 424, 75, 25},
    {IDCANCEL, "ButtonCancel", "BUTTON", "Cancel", kButton, 0, 0, 0, 518, 424, 75, 25},
};

const DialogLayout kAdvancedOptionsDialog = {"Advanced options", kClientWidth, kClientHeight,
                                             kControls};

} // namespace

const DialogLayout& AdvancedOptionsDialogLayout() { return kAdvancedOptionsDialog; }

const std::vector<OptionsControlLayout>& AdvancedOptionsLayout() {
    static const std::vector<OptionsControlLayout> layout = ControlsOf(kAdvancedOptionsDialog);
    return layout;
}

} // namespace wv
