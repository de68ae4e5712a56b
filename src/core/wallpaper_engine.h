#pragma once
// One wallpaper change: scan, pick, decode, write the temporary bitmap, set
// the wallpaper; with several displays, the composition of one picture each.
#include "catalogue.h"
#include "crandom.h"
#include "display_settings.h"
#include "history.h"
#include "image.h"
#include "path_set.h"
#include "picture_codecs.h"
#include "picture_format.h"
#include "picture_picker.h"
#include "platform.h"
#include "settings.h"
#include "threads.h"
#include "tray_platform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wv {

class Composite;

struct EnginePlatform {
    Registry& registry;
    FileSearch& search;
    TextRules& text;
    FileSystem& files;
    Desktop& desktop;
    Displays& displays;
    // The system's decoders of the other formats; their extensions are asked for once, at the
    // engine's first use of its format table.
    PictureCodecs& codecs;
};

// The changer the tray controller drives, over the real platform or a test's.
class WallpaperEngine : public BackgroundChanger {
public:
    // settings is read at each use (it is the live copy the dialog edits);
    // screenBitsAtStart is the screen depth read once at start-up.
    WallpaperEngine(EnginePlatform platform, const Settings& settings, CRandom& random,
                    int screenBitsAtStart);
    // The picker asks the engine of each picture's shape, so the engine stays where it is.
    WallpaperEngine(const WallpaperEngine&) = delete;
    WallpaperEngine& operator=(const WallpaperEngine&) = delete;

    // Scans, picks and shows new pictures; Shown tells what it showed.
    void ChangeBackground() override;
    // Shows what entry holds again, decoded afresh from its files: its picture, or the
    // composition of its pictures over the displays as they are now (each display the
    // picture of the entry's display in its place, else of the entry's display in its order).
    // LastIndex and CurrentImage follow its last picture (of the last display that has one);
    // the round of no repeats is untouched.
    // May throw Error as ChangeBackground.
    void ShowAgain(const HistoryEntry& entry) override;
    // The displays have changed: composes again, for the displays as they are now, with the
    // pictures of entry (a composition), no new pick but for a display that is new (the display
    // at each ordinal keeps the picture of that ordinal; one past entry's displays, or one that
    // had no picture, gets a new pick, as a change would give it, or none while the folder
    // shows none); Shown tells what it showed. False, and nothing done,
    // with no display or when the layout is the one entry was composed for; one display is
    // composed again too, since the desktop tiles the composite and would not fit it to a new
    // size. May throw Error as a change does.
    bool Recompose(const HistoryEntry& entry) override;
    // BackgroundChanger::ChangeDisplayUnderPointer: the other displays keep entry's pictures
    // (by place, else by order, as ShowAgain), the one under the pointer gets the pick a change
    // would give it. The round of no repeats counts entry's pictures as shown.
    bool ChangeDisplayUnderPointer(const HistoryEntry& entry) override;
    // True when a file or folder is at path.
    bool PictureExists(const std::string& path) override;
    // True when path's own extension is one of the picture formats' (FormatNamedBy).
    bool NamesPicture(const std::string& path) override { return FormatOfName(path) != nullptr; }
    // Removes the leftovers of cut-off changes beside the temporary bitmap
    // (FileSystem::RemoveLeftovers). Never throws.
    void RemoveLeftovers() override;
    // Adds the pictures of the folder tree at root to the catalogue as one folder of it
    // (Catalogue::BeginFolder): names relative to root, root's sub-folders with RecurseDirs.
    void ScanDirectory(std::string root, Catalogue& catalogue);
    // Scans the picture folders of the part of the day (FoldersOfDayPart with Part) in the
    // list's order into the catalogue. A picture reached through two folders of the list is
    // taken once, with the first: a folder (also one below another's tree) is left out when an
    // earlier folder's scan went through it, known by its identity or, where the file system
    // has none, by its path. Returns the folders scanned that are there now; one that is away
    // simply adds nothing, and one of the other part is kept as one away is (what is
    // remembered of it stays).
    std::vector<std::string> ScanFolders(Catalogue& catalogue);
    void SetWallpaper(const std::string& path);
    void RestoreTileSetting();
    void BuildMultiMonitorWallpaper(const Catalogue& catalogue);
    // 0x00BBGGRR from HKCU\Control Panel\Colors\Background.
    uint32_t GetDesktopColor();

    // How many displays' pictures a composition draws at once, each on a thread of its own
    // (1: one after the other, in the caller's thread). Displays whose areas overlap, and two
    // displays of one picture file, are still drawn one after the other.
    // PicturesAtOnce's default on a machine whose process may run on processors processors:
    // 1 on one processor, else 4.
    static size_t DefaultPicturesAtOnce(unsigned processors);
    size_t PicturesAtOnce = DefaultPicturesAtOnce(ProcessorCount());

    // What the latest change, picture shown again or composition showed; empty when it showed
    // nothing. Its lastIndex is the catalogue index of its last pick, as far as it had one.
    const HistoryEntry& Shown() const override { return shown_; }
    // The part of the day whose folders make the catalogue; only marked folders tell.
    DayPart Part = DayPart::Day;
    void UseDayPart(DayPart part) override { Part = part; }
    // Pictures no scan takes in; a path where nothing is any more while its folder is there
    // leaves at the next change (a folder away, as a USB disk or a share can be, keeps them).
    PathSet& Excluded() override { return excluded_; }
    PathSet& ShownInRound() override { return picker_.ShownInRound; }
    // Favourites proven gone leave at the next change, as the excluded pictures do.
    PathSet& Favourites() override { return picker_.Favourites; }
    std::string CurrentImage() const override { return picker_.CurrentImage; }
    // Which picture each change shows, and where cycled order stands.
    PicturePicker& Picker() { return picker_; }

private:
    // ChangeBackground, with failures to allocate as they come.
    void Change();
    // The composition of every display's picture: pathFor names the picture of the display at
    // an ordinal (counting the displays that take part) and place. Records it in Shown.
    void Compose(const std::function<std::string(size_t, const DisplayPlace&)>& pathFor);
    // The places of the displays that take part, in the order of their devices.
    std::vector<DisplayPlace> DisplayPlaces();
    // The own settings of each place of ComposedPlaces, in their order; none with Span.
    std::vector<DisplaySettings> ComposedDisplaySettings();
    // The folder each place of ComposedPlaces takes its pictures from (AssignedFolder), in
    // their order, "" for every folder; none at all (every place every folder) with Span or
    // with one folder in the list.
    std::vector<std::string> ComposedFolders();
    // The places a composition draws a picture into: each display's, or with Span the one
    // rectangle that holds them all (screen).
    std::vector<DisplayPlace> ComposedPlaces(const VirtualScreen& screen);
    // The picture the display at ordinal and place shows as far as onDesktop_ tells (the one
    // of its place in a composition, else of its ordinal; one picture for ordinal 0); "" when
    // none.
    std::string ShowingOn(size_t ordinal, const DisplayPlace* place) const;
    // The primary display's size (the display at the desktop's origin), else the virtual
    // screen's: what one picture on the desktop is shaped for.
    PictureExtent PrimaryDisplaySize();
    // The table of formats, made at its first use.
    const PictureFormatTable& Formats();
    // The format that the name of path names; nullptr when none.
    const PictureFormat* FormatOfName(const std::string& path);
    // Whether the picture at path has display's shape.
    bool Suits(const std::string& path, PictureExtent display);
    // Nothing is at path while its folder is there and can be listed.
    bool ProvenGone(const std::string& path);
    // LastIndex and CurrentImage as after the pick of path, whose index in the catalogue of
    // its pick was index (-1: not known): taken without a scan while latest_ still holds path
    // there, else searched for in a new scan, which latest_ then holds.
    void Follow(const std::string& path, int32_t index);
    // What a decoder of format needs for this change; fullColour asks for
    // 24-bit colour whatever the screen's depth at start-up.
    DecodeOptions DecodeOptionsFor(const PictureFormat& format, bool fullColour);
    // The same with background, when given, as the colour a format that blends over the
    // background takes, instead of reading the desktop colour.
    DecodeOptions DecodeOptionsFor(const PictureFormat& format, bool fullColour,
                                   std::optional<uint32_t> background);
    // Draws the picture at path into one display's area of the composite
    // (fullColour and background as for DecodeOptionsFor).
    bool DrawPicture(const std::string& path, bool fullColour, std::optional<uint32_t> background,
                     ImageSink& display);
    // Draws the picture at path into place's area of composite (virtual screen screen), sized
    // as sizing says, in the desktop colour where it cannot be drawn (DrawPicture). Touches nothing
    // of the engine's but what it only reads, so that several displays can be drawn at once.
    void DrawDisplay(Composite& composite, const VirtualScreen& screen, const DisplayPlace& place,
                     const std::string& path, PictureSizing sizing, uint32_t desktopColor);
    // Draws each of places, in its order and sized as sizes says for it (the composition's
    // picture size where sizes has no entry), with the picture pathFor names (asked in this
    // thread, in order, as Compose says), up to PicturesAtOnce at once; adds each place and
    // its path to composed as it is picked. Throws the failure of the first display in
    // order that failed, once every drawing has ended; after a failure no more is picked.
    void DrawDisplays(Composite& composite, const VirtualScreen& screen,
                      const std::vector<DisplayPlace>& places,
                      const std::function<std::string(size_t, const DisplayPlace&)>& pathFor,
                      const std::vector<PictureSizing>& sizes, HistoryEntry& composed,
                      uint32_t desktopColor);

    EnginePlatform platform_;
    const Settings& settings_;
    CRandom& random_;
    int screenBitsAtStart_;
    // The scan of the folder tree at path, below root.
    void ScanTree(const std::string& root, const std::string& path, Catalogue& catalogue);
    // Whether an earlier folder of ScanFolders' list went through the folder at path; notes
    // that this one does.
    bool ScannedBefore(const std::string& path, FolderId identity);

    // Identities of the folders the running scan is inside, outermost first.
    std::vector<FolderId> scanFolders_;
    // While ScanFolders runs: the folders that the earlier folders of the list went through,
    // and those the folder being scanned goes through, by identity and by path.
    struct ScannedFolders {
        std::set<FolderId> identities;
        std::set<std::string> paths;
    };
    std::optional<ScannedFolders> scannedBefore_;
    ScannedFolders scannedNow_;
    // What the desktop shows as far as this engine knows: what its latest change, picture
    // shown again or composition that succeeded showed; empty before the first.
    HistoryEntry onDesktop_;
    HistoryEntry shown_;
    PathSet excluded_;
    PicturePicker picker_;
    // The catalogue of the latest scan (null before the first, and while a new one is made),
    // against which an entry shown again has its index checked.
    std::unique_ptr<Catalogue> latest_;
    std::optional<PictureFormatTable> formats_;
};

} // namespace wv
