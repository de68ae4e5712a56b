#pragma once
// The settings of each display, kept under the program's key in a subkey per display identity,
// so that a display gets its own back however it comes back: unplugged and plugged in again, or
// docked with the displays in another order.
#include "platform.h"
#include "settings.h"

#include <span>
#include <string>
#include <variant>
#include <vector>

namespace wv {

// The folder of a display that has none of its own: it takes every folder's pictures.
constexpr const char* kAllFolders = "All folders";

// A display's picture size that is the options' one "Picture size".
constexpr int32_t kDialogPictureSize = -1;

struct DisplaySettings {
    // The picture folder (one of PictureFolders) the display takes its pictures from; "" for
    // every folder.
    std::string Folder;
    // Centre, Fill or Fit as PictureSizing numbers; any other number (kDialogPictureSize by
    // default) is the options' one picture size.
    int32_t PictureSize = kDialogPictureSize;
};

// One stored setting of a display, in its subkey: a string as REG_SZ, a number as REG_DWORD.
struct DisplaySettingRow {
    const char* valueName;
    std::variant<std::string DisplaySettings::*, int32_t DisplaySettings::*> member;
};
std::span<const DisplaySettingRow> DisplaySettingRows();

// Whether a display device has an area of its own in a composition: every device but one
// without flags or one that mirrors another, attached to the desktop or not.
bool TakesPart(const DisplayDevice& device);

// A display attached to the desktop now, as the options dialog lists it.
struct AttachedDisplay {
    std::string identity; // DisplayIdentity
    uint32_t width = 0, height = 0;
    bool primary = false;
};
// The displays that take part and are attached to the desktop, in the order of their devices,
// each with its current mode's size (else its registry mode's).
std::vector<AttachedDisplay> AttachedDisplays(Displays& displays);

// A display as the system knows it again: the monitor's device interface name, or where there
// is none the adapter's device name.
std::string DisplayIdentity(const DisplayDevice& device);

// The subkey of a display's settings below HKCU: kSettingsKey\Displays\<identity>, with "%" and
// the "\" a key name cannot hold written as %25 and %5C.
std::string DisplaySettingsKey(const std::string& identity);

// What the display's subkey holds; a display seen for the first time (no subkey) has every
// default: every folder. Never creates the subkey; failures read as the defaults.
DisplaySettings LoadDisplaySettings(Registry& registry, const std::string& identity);
// Writes every value, creating the subkey. Failures are silent.
void SaveDisplaySettings(Registry& registry, const std::string& identity,
                         const DisplaySettings& display);

// The folder of the list a display's pictures come from: the one of folders that its setting
// names (case ignored, as Windows compares paths), else "" for every folder, also when the
// folder it names is no longer in the list.
std::string AssignedFolder(const DisplaySettings& display, const std::vector<std::string>& folders,
                           TextRules& text);

// How a display's picture is sized: its own Centre, Fill or Fit, else the options' sizing;
// with the options' Span there is one picture over every display, and Span it is.
PictureSizing DisplaySizing(const DisplaySettings& display, PictureSizing dialogSizing);

// How the options dialog names a display: its number (counting from 1 in the order of the
// devices) and size, "1: 2560 x 1440", and " (primary)" after the primary one.
std::string DisplayCaption(size_t index, uint32_t width, uint32_t height, bool primary);

} // namespace wv
