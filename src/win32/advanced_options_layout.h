#pragma once
// The advanced options dialog's layout: its controls as placed at 96 dpi (options_layout.h makes
// them). Its client area holds one group box per feature, each in a fixed band, and OK and
// Cancel at the bottom right.
#include "options_layout.h"

namespace wv {

// Control identifiers, apart from the options dialog's; OK and Cancel use IDOK and IDCANCEL so
// that Enter and Esc reach them.
enum AdvancedControlId : int {
    IDC_LOCKSCREEN = 300,
    IDC_OLOCKSCREENCOPIES,
    IDC_LOCKSCREENFOLDER,
    IDC_LOCKSCREENBROWSE,
    IDC_FAVOURITES,
    IDC_LFAVOURITESPICK,
    IDC_OFAVOURITESPICK,
    IDC_DAYNIGHT = 340,
    IDC_LDAYNIGHTFOLDERS,
    IDC_DAYNIGHTFOLDERS,
    IDC_LFOLDERTIME,
    IDC_FOLDERTIME,
    IDC_DAYFIXED,
    IDC_DAYSTARTS,
    IDC_LDAYTO,
    IDC_NIGHTSTARTS,
    IDC_DAYSUN,
    IDC_LATITUDE,
    IDC_LONGITUDE,
    IDC_LLATITUDE,
    IDC_LLONGITUDE,
    IDC_DAYAPPMODE,
    IDC_ONLINE,
    IDC_OONLINEPICTURES,
    IDC_OPICTUREOFTHEDAY,
    IDC_PICTUREOFTHEDAYRESULT,
    IDC_LFEEDADDRESS,
    IDC_FEEDADDRESS,
    IDC_FEEDADD,
    IDC_FEEDREMOVE,
    IDC_FEEDS,
    IDC_FEEDRESULT,
};

const DialogLayout& AdvancedOptionsDialogLayout();
// The placed controls of the dialog (ControlsOf).
const std::vector<OptionsControlLayout>& AdvancedOptionsLayout();

} // namespace wv
