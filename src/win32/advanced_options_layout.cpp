#include "advanced_options_layout.h"

namespace wv {

namespace {

constexpr int kClientWidth = 601;
constexpr int kClientHeight = 456;

// Each feature's group box has a band of its own, from the top: the lock screen (8, 60 high),
// the favourites (76, 44 high), day and night (128, 130 high), online pictures (266, 150 high).
constexpr int kLockScreenX = 8, kLockScreenY = 8;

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
