/*
 * Keeps each display's folder and picture size in a registry subkey of its own, and turns stored
 * values into what is shown. Loading and saving walk one table of value names and member pointers,
 * so they agree on every name and type. The identity taken from an enumerated device picks the
 * subkey. Loading does not check the values: AssignedFolder and DisplaySizing interpret them later
 * and fall back when one no longer fits.
 */
#include "display_settings.h"

#include "registry.h"

#include <type_traits>

namespace wv {
namespace {

// A setting is loaded and saved only if it has a row here; the member's type selects the registry
// type.
const DisplaySettingRow kDisplaySettingRows[] = {
    {"Folder", &DisplaySettings::Folder},
    {"PictureSize", &DisplaySettings::PictureSize},
};

} // namespace

std::span<const DisplaySettingRow> DisplaySettingRows() { return kDisplaySettingRows; }

bool TakesPart(const DisplayDevice& device) {
    return device.stateFlags != 0 && (device.stateFlags & kDisplayMirroringDriver) == 0;
}

std::vector<AttachedDisplay> AttachedDisplays(Displays& displays) {
    std::vector<AttachedDisplay> attached;
    DisplayDevice device;
    // Skipped devices use up an index too, so a position in the result can differ from the
    // device's index.
    for (uint32_t index = 0; displays.EnumDevice(index, device); ++index) {
        if (!TakesPart(device) || (device.stateFlags & kDisplayAttachedToDesktop) == 0)
            continue;
        DisplayMode mode;
        // The registry mode is only the fallback; a display for which both calls fail is still
        // listed.
        if (!displays.EnumSettings(device.name, kEnumCurrentSettings, mode))
            displays.EnumSettings(device.name, kEnumRegistrySettings, mode);
        attached.push_back({DisplayIdentity(device), mode.width, mode.height,
                            (device.stateFlags & kDisplayPrimary) != 0});
    }
    return attached;
}

std::string DisplayIdentity(const DisplayDevice& device) {
    return device.monitorId.empty() ? device.name : device.monitorId;
}

std::string DisplaySettingsKey(const std::string& identity) {
    std::string key = std::string(kSettingsKey) + "\\Displays\\";
    for (const char c : identity) {
        // Escaping "%" as well keeps different identities in different keys: "a\b" becomes
        // "a%5Cb", while a literal "a%5Cb" becomes "a%255Cb".
        if (c == '%')
            key += "%25";
        else if (c == '\\')
            key += "%5C";
        else
            key += c;
    }
    return key;
}

DisplaySettings LoadDisplaySettings(Registry& registry, const std::string& identity) {
    DisplaySettings display;
    TSafeRegistry reg(registry, DisplaySettingsKey(identity), false);
    for (const DisplaySettingRow& row : kDisplaySettingRows) {
        std::visit(
            [&](auto member) {
                // The field still holds its default here and is passed as the fallback, so a value
                // that cannot be read leaves the default in place.
                auto& field = display.*member;
                // The lambda is compiled once for each member type, and if constexpr drops the
                // branch that would not compile for the other.
                if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>)
                    field = reg.SafeReadString(row.valueName, field);
                else
                    field = reg.SafeReadInteger(row.valueName, field);
            },
            row.member);
    }
    return display;
}

void SaveDisplaySettings(Registry& registry, const std::string& identity,
                         const DisplaySettings& display) {
    TSafeRegistry reg(registry, DisplaySettingsKey(identity), true);
    for (const DisplaySettingRow& row : kDisplaySettingRows) {
        std::visit(
            [&](auto member) {
                const auto& field = display.*member;
                if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>)
                    reg.SafeWriteString(row.valueName, field);
                else
                    reg.SafeWriteInteger(row.valueName, field);
            },
            row.member);
    }
}

std::string AssignedFolder(const DisplaySettings& display, const std::vector<std::string>& folders,
                           TextRules& text) {
    if (display.Folder.empty())
        return {};
    const std::string wanted = text.Lower(display.Folder);
    for (const std::string& folder : folders) {
        // The match returns the list's own spelling, not the stored one, so the result equals an
        // element of folders exactly.
        if (text.Lower(folder) == wanted)
            return folder;
    }
    return {};
}

PictureSizing DisplaySizing(const DisplaySettings& display, PictureSizing dialogSizing) {
    if (dialogSizing == PictureSizing::Span)
        return dialogSizing;
    // A stored Span is not accepted for a single display; like -1 or an unknown number it reaches
    // the default and gives the dialog's sizing.
    switch (display.PictureSize) {
    case static_cast<int32_t>(PictureSizing::Centre):
    case static_cast<int32_t>(PictureSizing::Fill):
    case static_cast<int32_t>(PictureSizing::Fit):
        return static_cast<PictureSizing>(display.PictureSize);
    default:
        return dialogSizing;
    }
}

std::string DisplayCaption(size_t index, uint32_t width, uint32_t height, bool primary) {
    return std::to_string(index + 1) + ": " + std::to_string(width) + " x " +
           std::to_string(height) + (primary ? " (primary)" : "");
}

} // namespace wv
