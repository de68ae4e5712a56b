#pragma once
// One wallpaper change: scan, pick, decode, write the temporary bitmap, set
// the wallpaper; with several displays, the composition of one picture each.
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

// The C runtime's rand/srand, reproduced exactly.
class CRandom {
public:
    // Sets the state to seed, then draws once.
    void Seed(uint32_t seed);
    // s = s × 22695477 + 1; returns (s >> 16) & 0x7FFF.
    int Next();
    uint32_t state = 1;
};

// How many numbers one draw of CRandom gives: 0 to 32767.
constexpr size_t kRandomRange = 32768;

// The draw a random pick starts from, before the remainder by the catalogue's
// size: one draw for a catalogue of up to kRandomRange entries (so a given
// seed picks the same pictures as ever), two combined for a larger one, so
// that every entry can be picked.
int32_t RandomIndex(CRandom& random, size_t entries);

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
    // What a decoder of format needs for this change; fullColour asks for
    // 24-bit colour whatever the screen's depth at start-up.
    DecodeOptions DecodeOptionsFor(const PictureFormat& format, bool fullColour);
    // Draws the picture at path into one display's area of the composite
    // (fullColour as for DecodeOptionsFor).
    bool DrawPicture(const std::string& path, bool fullColour, ImageSink& area);

    EnginePlatform platform_;
    const Settings& settings_;
    CRandom& random_;
    int screenBitsAtStart_;
    // Identities of the folders the running scan is inside, outermost first.
    std::vector<FolderId> scanFolders_;
};

} // namespace wv
