#include "wallpaper_engine.h"

#include "alloc_size.h"
#include "bmp_file.h"
#include "catalogue.h"
#include "desktop_registry.h"
#include "error.h"
#include "file_name.h"
#include "picture_format.h"
#include "picture_shape.h"
#include "registry.h"
#include "threaded_sink.h"

#include <algorithm>
#include <memory>
#include <set>

namespace wv {
namespace {

// The attribute sets of the searches: sub-folders (hidden, system and volume
// entries skipped) and pictures (nothing skipped).
constexpr uint32_t kSubFolderSearch = kAttrDirectory;
constexpr uint32_t kPictureSearch = 0x3F;

// Writes the decoded picture to a new file beside the temporary bitmap. The
// file is started only when the decoder has read the picture's header and
// knows its size, so a file that is no JPEG fails as such without touching
// the disk; it replaces the temporary bitmap only when the caller commits it
// after a complete decoding. Until then the previous bitmap stays as it was,
// and a failure anywhere discards the new file.
class PendingBitmapSink : public ImageSink {
public:
    PendingBitmapSink(FileSystem& files, std::string target)
        : files_(files), target_(std::move(target)) {}

    void Begin(const ImageFormat& format) override {
        file_ = files_.CreateReplacing(target_);
        bmp_ = std::make_unique<BmpFileSink>(*file_);
        bmp_->Begin(format);
    }
    RowPieces* Pieces() override { return bmp_->Pieces(); }
    void Row(uint32_t y, const uint8_t* pixels) override { bmp_->Row(y, pixels); }
    void End() override { bmp_->End(); }

    // Replaces the temporary bitmap with the complete new file. A decoder
    // that finished without delivering a picture leaves nothing to commit,
    // and the temporary bitmap is not replaced.
    void Commit() {
        if (!file_)
            throw Error(Format("Cannot create file %s", target_.c_str()));
        file_->Commit();
    }

private:
    FileSystem& files_;
    std::string target_;
    std::unique_ptr<OutputFile> file_;
    std::unique_ptr<BmpFileSink> bmp_;
};

// Undoes push_back on the folders the scan is inside, also when a search
// throws.
class ScanLevel {
public:
    ScanLevel(std::vector<FolderId>& stack, FolderId identity) : stack_(stack) {
        stack_.push_back(identity);
    }
    ~ScanLevel() { stack_.pop_back(); }
    ScanLevel(const ScanLevel&) = delete;
    ScanLevel& operator=(const ScanLevel&) = delete;

private:
    std::vector<FolderId>& stack_;
};

} // namespace

WallpaperEngine::WallpaperEngine(EnginePlatform platform, const Settings& settings, CRandom& random,
                                 int screenBitsAtStart)
    : platform_(platform), settings_(settings), random_(random),
      screenBitsAtStart_(screenBitsAtStart),
      picker_(settings, random, platform.text,
              [this](const std::string& path, PictureExtent display) {
                  return Suits(path, display);
              }) {}

void WallpaperEngine::ChangeBackground() {
    // Memory that cannot be had anywhere on the way (the catalogue, a decoder, the scaling, the
    // composite) reaches the user as "Out of system resources", never as a library's text.
    ResourceFailuresAsError([this] { Change(); });
}

void WallpaperEngine::Change() {
    shown_ = HistoryEntry();
    // Never two catalogues at once: a large library's would double the change's memory.
    latest_.reset();
    auto scanned = std::make_unique<Catalogue>(platform_.text);
    const Catalogue& catalogue = *scanned;
    const std::vector<std::string> present = ScanFolders(*scanned);
    // What is remembered of a folder that is away (a drive, a share not there now) stays until
    // it is back; a path of a folder that is there, or of a folder no longer in the list, goes
    // once its own folder is there without it (ProvenGone).
    const std::vector<std::string> listed = PictureFolders(settings_);
    const auto ofFolderAway = [&](const std::string& path) {
        const auto holds = [&](const std::string& folder) {
            return NameInFolder(path, folder) != path;
        };
        return std::any_of(listed.begin(), listed.end(), holds) &&
               std::none_of(present.begin(), present.end(), holds);
    };
    excluded_.RemoveIf(
        [&](const std::string& path) { return !ofFolderAway(path) && ProvenGone(path); });
    PathSet& round = picker_.ShownInRound;
    PathSet& favourites = picker_.Favourites;
    std::set<std::string> catalogued;
    if ((settings_.NoRepeats && round.Count() != 0) || favourites.Count() != 0) {
        for (size_t i = 0; i < catalogue.Count(); ++i)
            catalogued.insert(PathOf(catalogue, i, settings_.BackgroundPath));
    }
    // A favourite in the catalogue is there, which spares most of them a search.
    favourites.RemoveIf([&](const std::string& path) {
        return catalogued.count(path) == 0 && !ofFolderAway(path) && ProvenGone(path);
    });
    // Folders that show nothing leave the round as it stands.
    if (catalogue.Count() == 0)
        return;
    if (settings_.NoRepeats && round.Count() != 0) {
        round.RemoveIf([&](const std::string& path) {
            return catalogued.count(path) == 0 && !ofFolderAway(path);
        });
    }
    if (settings_.MultiMon) {
        BuildMultiMonitorWallpaper(catalogue);
        latest_ = std::move(scanned);
        return;
    }
    RestoreTileSetting();
    const std::string showing = ShowingOn(0, nullptr);
    const std::string path = settings_.MatchOrientation
                                 ? picker_.PickImageFor(catalogue, PrimaryDisplaySize(), showing)
                                 : picker_.PickImage(catalogue, showing);
    const int32_t index = picker_.LastIndex;
    latest_ = std::move(scanned);
    SetWallpaper(path);
    shown_.paths = {path};
    shown_.lastIndex = index;
    onDesktop_ = shown_;
}

void WallpaperEngine::ShowAgain(const HistoryEntry& entry) {
    ResourceFailuresAsError([&] {
        shown_ = HistoryEntry();
        if (entry.Composed()) {
            Compose([&](size_t ordinal, const DisplayPlace& place) {
                const auto same = std::find(entry.layout.begin(), entry.layout.end(), place);
                return same != entry.layout.end() ? entry.paths[same - entry.layout.begin()]
                                                  : entry.paths[ordinal % entry.paths.size()];
            });
        } else {
            RestoreTileSetting();
            SetWallpaper(entry.paths.front());
            shown_ = entry;
            onDesktop_ = shown_;
        }
        shown_.lastIndex = entry.lastIndex;
        // The names follow the last display that has a picture.
        const auto last = std::find_if(entry.paths.rbegin(), entry.paths.rend(),
                                       [](const std::string& path) { return !path.empty(); });
        if (last != entry.paths.rend())
            Follow(*last, entry.lastIndex);
    });
}

bool WallpaperEngine::PictureExists(const std::string& path) {
    bool found = false;
    platform_.search.Search(path, kPictureSearch, [&](const FoundFile&) { found = true; });
    return found;
}

bool WallpaperEngine::ProvenGone(const std::string& path) {
    if (PictureExists(path))
        return false;
    // Every folder but a drive root lists "." at least; an empty drive root proves nothing.
    const size_t separator = path.find_last_of('\\');
    if (separator == std::string::npos)
        return false;
    bool folderThere = false;
    platform_.search.Search(path.substr(0, separator) + "\\*", kPictureSearch,
                            [&](const FoundFile&) { folderThere = true; });
    return folderThere;
}

void WallpaperEngine::Follow(const std::string& path, int32_t index) {
    const std::vector<std::string> folders = PictureFolders(settings_);
    picker_.CurrentImage = NameInFolders(path, folders);
    if (picker_.CurrentImage == path)
        return;
    const auto holds = [&](const Catalogue& catalogue, size_t i) {
        return PathOf(catalogue, i, settings_.BackgroundPath) == path;
    };
    if (latest_ && index >= 0 && static_cast<size_t>(index) < latest_->Count() &&
        holds(*latest_, static_cast<size_t>(index))) {
        picker_.LastIndex = index;
        return;
    }
    latest_.reset();
    auto scanned = std::make_unique<Catalogue>(platform_.text);
    ScanFolders(*scanned);
    latest_ = std::move(scanned);
    for (size_t i = 0; i < latest_->Count(); ++i) {
        if (holds(*latest_, i)) {
            picker_.LastIndex = static_cast<int32_t>(i);
            return;
        }
    }
}

void WallpaperEngine::RemoveLeftovers() {
    try {
        platform_.files.RemoveLeftovers(settings_.TempBitmapPath);
    } catch (...) {
        // Nothing to report: a leftover that stays is removed at a later start.
    }
}

void WallpaperEngine::ScanDirectory(std::string root, Catalogue& catalogue) {
    catalogue.BeginFolder(root);
    ScanTree(root, root, catalogue);
}

std::vector<std::string> WallpaperEngine::ScanFolders(Catalogue& catalogue) {
    const std::vector<std::string> folders = FoldersOfDayPart(settings_, Part);
    std::vector<std::string> present;
    // One folder alone is scanned as it always was.
    if (folders.size() > 1)
        scannedBefore_.emplace();
    for (const std::string& folder : folders) {
        const size_t before = catalogue.Count();
        scannedNow_ = {};
        ScanDirectory(folder, catalogue);
        if (scannedBefore_) {
            scannedBefore_->identities.merge(scannedNow_.identities);
            scannedBefore_->paths.merge(scannedNow_.paths);
        }
        // There when it gave pictures, else when the file system knows it or it holds anything.
        if (catalogue.Count() > before || platform_.search.FolderIdentity(folder).Known() ||
            PictureExists(folder + (!folder.empty() && folder.back() == '\\' ? "*" : "\\*")))
            present.push_back(folder);
    }
    scannedBefore_.reset();
    return present;
}

bool WallpaperEngine::ScannedBefore(const std::string& path, FolderId identity) {
    if (!scannedBefore_)
        return false;
    // Compared as a path: case ignored, a final separator and doubled ones as one.
    std::string key;
    for (const char c : platform_.text.Lower(path)) {
        if (c != '\\' || key.empty() || key.back() != '\\')
            key += c;
    }
    if (!key.empty() && key.back() == '\\')
        key.pop_back();
    if ((identity.Known() && scannedBefore_->identities.count(identity) != 0) ||
        scannedBefore_->paths.count(key) != 0)
        return true;
    if (identity.Known())
        scannedNow_.identities.insert(identity);
    scannedNow_.paths.insert(std::move(key));
    return false;
}

void WallpaperEngine::ScanTree(const std::string& root, const std::string& path,
                               Catalogue& catalogue) {
    // The prefix is counted in bytes, exactly: for a root given with a final
    // separator ("D:\") the folders below carry it twice ("D:\\Sub"), and
    // this arithmetic still yields "Sub\".
    const size_t rootLength = root.size();
    std::string prefix;
    if (path.size() > rootLength)
        prefix = path.substr(rootLength + 1) + "\\";

    // With several folders, each folder is asked for its identity, to know it again.
    const FolderId identity = settings_.RecurseDirs || scannedBefore_
                                  ? platform_.search.FolderIdentity(path)
                                  : FolderId{};
    if (ScannedBefore(path, identity))
        return;
    if (settings_.RecurseDirs) {
        // Links and junctions are followed, but never into a folder the scan
        // is already inside: a link back to an ancestor would otherwise lead
        // to a search without end. Without a known identity (a share that
        // reports index 0 for every folder would otherwise make every folder
        // look like the root) there is no check, and the search's limit on
        // the length of a path ends a loop.
        if (identity.Known() &&
            std::find(scanFolders_.begin(), scanFolders_.end(), identity) != scanFolders_.end())
            return;
        ScanLevel level(scanFolders_, identity);
        platform_.search.Search(path + "\\*", kSubFolderSearch, [&](const FoundFile& entry) {
            if (entry.name != "." && entry.name != ".." && (entry.attributes & kAttrDirectory))
                ScanTree(root, path + "\\" + entry.name, catalogue);
        });
    }
    const auto add = [&](const FoundFile& entry) {
        std::string name = prefix + entry.name;
        if (excluded_.Count() == 0 || !excluded_.Contains(PathIn(root, name)))
            catalogue.Add(std::move(name));
    };
    for (const PictureFormat& format : Formats().Formats()) {
        if (!(settings_.*FormatSetting(format.id)) || format.extensions.empty())
            continue;
        if (format.searchPattern) {
            platform_.search.Search(path + "\\" + format.searchPattern, kPictureSearch, add);
            continue;
        }
        // One search of every name, not one per extension: each search reads the whole folder.
        platform_.search.Search(path + "\\*", kPictureSearch, [&](const FoundFile& entry) {
            if (FormatOfName(entry.name) == &format)
                add(entry);
        });
    }
}

const PictureFormatTable& WallpaperEngine::Formats() {
    if (!formats_)
        formats_.emplace(&platform_.codecs);
    return *formats_;
}

const PictureFormat* WallpaperEngine::FormatOfName(const std::string& path) {
    return FormatNamedBy(Formats(), path, platform_.text);
}

std::string WallpaperEngine::ShowingOn(size_t ordinal, const DisplayPlace* place) const {
    if (!onDesktop_.Composed())
        return ordinal == 0 && !onDesktop_.Empty() ? onDesktop_.paths.front() : std::string();
    if (place) {
        const auto same = std::find(onDesktop_.layout.begin(), onDesktop_.layout.end(), *place);
        if (same != onDesktop_.layout.end())
            return onDesktop_.paths[static_cast<size_t>(same - onDesktop_.layout.begin())];
    }
    return ordinal < onDesktop_.paths.size() ? onDesktop_.paths[ordinal] : std::string();
}

PictureExtent WallpaperEngine::PrimaryDisplaySize() {
    for (const DisplayPlace& place : DisplayPlaces()) {
        if (place.x == 0 && place.y == 0)
            return {place.width, place.height};
    }
    const VirtualScreen screen = platform_.displays.GetVirtualScreen();
    return {static_cast<uint32_t>(std::max(screen.width, 0)),
            static_cast<uint32_t>(std::max(screen.height, 0))};
}

bool WallpaperEngine::Suits(const std::string& path, PictureExtent display) {
    try {
        const std::unique_ptr<InputFile> file = platform_.files.OpenRead(path);
        if (!file)
            return false;
        std::optional<PictureExtent> size = UprightSizeOf(*file);
        // The other formats' headers are read by their decoders, which stop at the header.
        if (!size && FormatOfName(path) == &Formats().Other()) {
            file->Rewind();
            const std::unique_ptr<SystemPicture> picture = platform_.codecs.Open(*file);
            const PictureExtent stored = {picture->Width(), picture->Height()};
            size = SwapsAxes(OrientationOfTag(picture->OrientationTag()))
                       ? PictureExtent{stored.height, stored.width}
                       : stored;
        }
        return size && SuitsShape(*size, display);
    } catch (const Error&) {
        return false; // unreadable now: the change that shows it says why
    }
}

void WallpaperEngine::SetWallpaper(const std::string& path) {
    // The name alone decides: a file named as a decoded format goes to that
    // format's decoder whatever it holds, and fails as such when it is none.
    const PictureFormat* format = FormatOfName(path);
    if (!format || !format->decodedForDesktop) {
        platform_.desktop.SetWallpaper(path);
        return;
    }
    const std::string target = settings_.TempBitmapPath;
    {
        std::unique_ptr<InputFile> input = platform_.files.OpenRead(path);
        PendingBitmapSink sink(platform_.files, target);
        {
            // The bitmap is written in a second thread while the decoder
            // goes on; a failed write comes back at the decoder's next row.
            ThreadedSink threaded(sink);
            format->draw(*input, DecodeOptionsFor(*format, false), threaded);
        }
        sink.Commit();
    }
    platform_.desktop.SetWallpaper(target);
}

DecodeOptions WallpaperEngine::DecodeOptionsFor(const PictureFormat& format, bool fullColour) {
    return DecodeOptionsFor(format, fullColour, std::nullopt);
}

DecodeOptions WallpaperEngine::DecodeOptionsFor(const PictureFormat& format, bool fullColour,
                                                std::optional<uint32_t> background) {
    DecodeOptions options;
    options.screenAbove8Bits = fullColour || screenBitsAtStart_ > 8;
    if (format.blendsOverBackground)
        options.background = background ? *background : GetDesktopColor();
    options.codecs = &platform_.codecs;
    // Beside the temporary bitmap, of its own naming, so that a run cut off
    // leaves it where RemoveLeftovers looks.
    options.scratchFile = [this] {
        return platform_.files.CreateScratch(settings_.TempBitmapPath);
    };
    return options;
}

void WallpaperEngine::RestoreTileSetting() {
    bool marker = false;
    {
        TSafeRegistry settings(platform_.registry, kSettingsKey, true);
        marker = settings.SafeReadBool(kResetTileValue, false);
        settings.DeleteValue(kResetTileValue);
    }
    if (marker)
        TSafeRegistry(platform_.registry, kDesktopKey, false)
            .SafeWriteString(kTileWallpaperValue, "0");
}

} // namespace wv
