#pragma once
// One wallpaper change: scan, pick, decode, write the temporary bitmap, set
// the wallpaper; with several displays, the composition of one picture each.
#include "crandom.h"
#include "image.h"
#include "platform.h"
#include "settings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wv {

class Catalogue;
struct DecodeOptions;
struct PictureFormat;

struct EnginePlatform {
    Registry& registry;
    FileSearch& search;
    TextRules& text;
    FileSystem& files;
    Desktop& desktop;
    Displays& displays;
};

class WallpaperEngine {
public:
    // settings is read at each use (it is the live copy the dialog edits);
    // screenBitsAtStart is the screen depth read once at start-up.
    WallpaperEngine(EnginePlatform platform, const Settings& settings, CRandom& random,
                    int screenBitsAtStart);

    void ChangeBackground();
    // Removes the leftovers of cut-off changes beside the temporary bitmap
    // (FileSystem::RemoveLeftovers). Never throws.
    void RemoveLeftovers();
    void ScanDirectory(std::string path, Catalogue& catalogue);
    // Needs a catalogue with at least one entry. Returns BackgroundPath\entry.
    std::string PickImage(const Catalogue& catalogue);
    void SetWallpaper(const std::string& path);
    void RestoreTileSetting();
    void BuildMultiMonitorWallpaper(const Catalogue& catalogue);
    // 0x00BBGGRR from HKCU\Control Panel\Colors\Background.
    uint32_t GetDesktopColor();

    int32_t LastIndex = -1;
    std::string CurrentImage;

private:
    // ChangeBackground, with failures to allocate as they come.
    void Change();
    // What a decoder of format needs for this change; fullColour asks for
    // 24-bit colour whatever the screen's depth at start-up.
    DecodeOptions DecodeOptionsFor(const PictureFormat& format, bool fullColour);
    // Draws the picture at path into one display's area of the composite
    // (fullColour as for DecodeOptionsFor).
    bool DrawPicture(const std::string& path, bool fullColour, ImageSink& display);

    EnginePlatform platform_;
    const Settings& settings_;
    CRandom& random_;
    int screenBitsAtStart_;
    // Identities of the folders the running scan is inside, outermost first.
    std::vector<FolderId> scanFolders_;
};

} // namespace wv
