#include "advanced_options_layout.h"

namespace wv {

namespace {

constexpr int kClientWidth = 601;
constexpr int kClientHeight = 456;

// Each feature's group box has a band of its own, from the top: the lock screen (8, 60 high),
// the favourites (76, 44 high), day and night (128, 130 high), online pictures (266, 150 high).
constexpr int kLockScreenX = 8, kLockScreenY = 8;
constexpr int kFavouritesX = 8, kFavouritesY = 76;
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
     kLockScreenY, 16, 14, 400, 15},
    // The folder is chosen with the browser, as the image path is; enabled while the box above
    // is ticked.
    {IDC_LOCKSCREENFOLDER, "LockScreenFolder", "EDIT", "", kEdit | ES_READONLY, WS_EX_CLIENTEDGE,
     kLockScreenX, kLockScreenY, 32, 32, 464, 21},
    {IDC_LOCKSCREENBROWSE, "LockScreenBrowse", "BUTTON", "Browse...", kButton, 0, kLockScreenX,
     kLockScreenY, 502, 30, 75, 25},

    {IDC_FAVOURITES, "Favourites", "BUTTON", "Favourites", kGroupBox, 0, 0, 0, 8, 76, 585, 44},
    {IDC_LFAVOURITESPICK, "LFavouritesPick", "STATIC", "Favourites:", kLabel | WS_GROUP, 0,
     kFavouritesX, kFavouritesY, 16, 21, 66, 13},
    // The height is that of the open list.
    {IDC_OFAVOURITESPICK, "OFavouritesPick", "COMBOBOX", "",
     kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, kFavouritesX, kFavouritesY,
     96, 17, 160, 80},

    {IDC_ONLINE, "Online", "BUTTON", "Online pictures", kGroupBox, 0, 0, 0, 8, 266, 585, 150},
    {IDC_OONLINEPICTURES, "OOnlinePictures", "BUTTON",
     "&Fetch pictures from the internet into a folder of their own", kCheckBox, 0, kOnlineX,
     kOnlineY, 16, 16, 400, 15},
    // The sources below are enabled while the box above is ticked; each shows its last result.
    {IDC_OPICTUREOFTHEDAY, "OPictureOfTheDay", "BUTTON", "Wikimedia Commons' &picture of the day",
     kCheckBox, 0, kOnlineX, kOnlineY, 32, 36, 260, 15},
    {IDC_PICTUREOFTHEDAYRESULT, "PictureOfTheDayResult", "EDIT", "", kResult, 0, kOnlineX, kOnlineY,
     300, 37, 277, 13},
    {IDC_LFEEDADDRESS, "LFeedAddress", "STATIC", "Feed &address:", kLabel | WS_GROUP, 0, kOnlineX,
     kOnlineY, 32, 60, 100, 13},
    {IDC_FEEDADDRESS, "FeedAddress", "EDIT", "", kEdit, WS_EX_CLIENTEDGE, kOnlineX, kOnlineY, 136,
     56, 278, 21},
    {IDC_FEEDADD, "FeedAdd", "BUTTON", "A&dd", kButton, 0, kOnlineX, kOnlineY, 420, 54, 75, 25},
    {IDC_FEEDREMOVE, "FeedRemove", "BUTTON", "&Remove", kButton, 0, kOnlineX, kOnlineY, 502, 54, 75,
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
