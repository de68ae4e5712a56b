// The engine's wallpaper for several displays: one picture per display, each drawn into its
// display's place in a bitmap of the whole virtual screen, which the desktop shows tiled.
#include "wallpaper_engine.h"

#include "alloc_size.h"
#include "blurred_bars.h"
#include "catalogue.h"
#include "centred_picture.h"
#include "composite.h"
#include "desktop_color.h"
#include "desktop_registry.h"
#include "display_settings.h"
#include "error.h"
#include "file_name.h"
#include "file_util.h"
#include "picture_format.h"
#include "registry.h"
#include "resampler.h"
#include "threaded_sink.h"
#include "threads.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wv {
namespace {

// Whether two of places, in composite pixels clipped to the virtual screen,
// share a pixel: drawn at once, which one shows there would be left to chance.
bool AnyOverlap(const std::vector<DisplayPlace>& places, const VirtualScreen& screen) {
    struct Box {
        int64_t left, top, right, bottom;
    };
    std::vector<Box> boxes;
    for (const DisplayPlace& place : places) {
        const Box box = {std::max<int64_t>(place.x, screen.x), std::max<int64_t>(place.y, screen.y),
                         std::min<int64_t>(int64_t{place.x} + place.width,
                                           int64_t{screen.x} + std::max(screen.width, 0)),
                         std::min<int64_t>(int64_t{place.y} + place.height,
                                           int64_t{screen.y} + std::max(screen.height, 0))};
        if (box.left >= box.right || box.top >= box.bottom) {
            continue; // nothing of it shows
        }
        for (const Box& other : boxes) {
            if (box.left < other.right && other.left < box.right && box.top < other.bottom &&
                other.top < box.bottom) {
                return true;
            }
        }
        boxes.push_back(box);
    }
    return false;
}

} // namespace

size_t WallpaperEngine::DefaultPicturesAtOnce(unsigned processors) {
    // Every picture has a second thread that scales and writes, which waits
    // for its decoder much of the time, and pictures drawn in turns leave a
    // processor idle while the last one is decoded: so with two processors
    // or more, up to four at once however many there are, which on two
    // processors takes less time than two at once for the same processor
    // time. Each holds what one alone holds, some 8 MB at most.
    return processors < 2 ? 1 : 4;
}

std::vector<DisplayPlace> WallpaperEngine::DisplayPlaces() {
    Displays& displays = platform_.displays;
    std::vector<DisplayPlace> places;
    DisplayDevice device;
    for (uint32_t index = 0; displays.EnumDevice(index, device); ++index) {
        if (!TakesPart(device)) {
            continue;
        }
        // The registry settings get whatever the failed read of the
        // current ones left in the record; when both fail, the display
        // counts as 0 × 0 at (0, 0), or wherever the calls left it.
        DisplayMode mode;
        if (!displays.EnumSettings(device.name, kEnumCurrentSettings, mode)) {
            displays.EnumSettings(device.name, kEnumRegistrySettings, mode);
        }
        places.push_back({mode.x, mode.y, mode.width, mode.height});
    }
    return places;
}

std::vector<DisplaySettings> WallpaperEngine::ComposedDisplaySettings() {
    if (settings_.PictureSize == PictureSizing::Span)
        return {};
    std::vector<DisplaySettings> own;
    DisplayDevice device;
    for (uint32_t index = 0; platform_.displays.EnumDevice(index, device); ++index) {
        if (TakesPart(device))
            own.push_back(LoadDisplaySettings(platform_.registry, DisplayIdentity(device)));
    }
    return own;
}

std::vector<std::string> WallpaperEngine::ComposedFolders() {
    const std::vector<std::string> folders = PictureFolders(settings_);
    if (folders.size() < 2)
        return {};
    std::vector<std::string> assigned;
    for (const DisplaySettings& display : ComposedDisplaySettings())
        assigned.push_back(AssignedFolder(display, folders, platform_.text));
    return assigned;
}

std::vector<DisplayPlace> WallpaperEngine::ComposedPlaces(const VirtualScreen& screen) {
    if (settings_.PictureSize != PictureSizing::Span)
        return DisplayPlaces();
    // One picture over the smallest rectangle that holds every display, which is the
    // composite itself: each display shows the part under it, and the part that falls
    // between displays of different sizes is written but never shown.
    return {{screen.x, screen.y, static_cast<uint32_t>(std::max(screen.width, 0)),
             static_cast<uint32_t>(std::max(screen.height, 0))}};
}

bool WallpaperEngine::Recompose(const HistoryEntry& entry) {
    return ResourceFailuresAsError([&] {
        // Also for one display: the desktop tiles a composite, it does not scale it.
        const std::vector<DisplayPlace> places =
            ComposedPlaces(platform_.displays.GetVirtualScreen());
        if (places.empty() || places == entry.layout)
            return false;
        shown_ = HistoryEntry();
        // Scanned only when a display that is new, or had no picture, needs one.
        std::unique_ptr<Catalogue> catalogue;
        std::vector<std::string> folders;
        Compose([&](size_t ordinal, const DisplayPlace& place) {
            if (ordinal < entry.paths.size() && !entry.paths[ordinal].empty())
                return entry.paths[ordinal];
            if (!catalogue) {
                latest_.reset();
                catalogue = std::make_unique<Catalogue>(platform_.text);
                ScanFolders(*catalogue);
                folders = ComposedFolders();
            }
            return catalogue->Count() == 0
                       ? std::string()
                       : picker_.PickForDisplay(*catalogue, place, folders, ordinal);
        });
        if (catalogue) {
            shown_.lastIndex = picker_.LastIndex;
            latest_ = std::move(catalogue);
        } else {
            shown_.lastIndex = entry.lastIndex;
        }
        return true;
    });
}

bool WallpaperEngine::ChangeDisplayUnderPointer(const HistoryEntry& entry) {
    return ResourceFailuresAsError([&] {
        int32_t x = 0, y = 0;
        if (!entry.Composed() || !platform_.displays.PointerPosition(x, y))
            return false;
        const std::vector<DisplayPlace> places =
            ComposedPlaces(platform_.displays.GetVirtualScreen());
        const auto under = std::find_if(places.begin(), places.end(), [&](const DisplayPlace& p) {
            return x >= p.x && int64_t{x} < int64_t{p.x} + p.width && y >= p.y &&
                   int64_t{y} < int64_t{p.y} + p.height;
        });
        if (under == places.end())
            return false;
        const size_t chosen = static_cast<size_t>(under - places.begin());
        latest_.reset();
        auto scanned = std::make_unique<Catalogue>(platform_.text);
        const Catalogue& catalogue = *scanned;
        ScanFolders(*scanned);
        if (catalogue.Count() == 0)
            return false;
        const std::vector<std::string> folders = ComposedFolders();
        shown_ = HistoryEntry();
        picker_.BeginComposition(entry.paths);
        Compose([&](size_t ordinal, const DisplayPlace& place) {
            if (ordinal == chosen)
                return picker_.PickForDisplay(catalogue, place, folders, ordinal,
                                              ordinal < entry.paths.size() ? entry.paths[ordinal]
                                                                           : "");
            const auto same = std::find(entry.layout.begin(), entry.layout.end(), place);
            return same != entry.layout.end() ? entry.paths[same - entry.layout.begin()]
                                              : entry.paths[ordinal % entry.paths.size()];
        });
        shown_.lastIndex = picker_.LastIndex;
        latest_ = std::move(scanned);
        return true;
    });
}

void WallpaperEngine::BuildMultiMonitorWallpaper(const Catalogue& catalogue) {
    picker_.BeginComposition({});
    const std::vector<std::string> folders = ComposedFolders();
    Compose([&](size_t ordinal, const DisplayPlace& place) {
        std::string path =
            picker_.PickForDisplay(catalogue, place, folders, ordinal, ShowingOn(ordinal, &place));
        picker_.AddToComposition(path);
        return path;
    });
    shown_.lastIndex = picker_.LastIndex;
}

void WallpaperEngine::Compose(
    const std::function<std::string(size_t, const DisplayPlace&)>& pathFor) {
    HistoryEntry composed;
    Displays& displays = platform_.displays;
    const VirtualScreen screen = displays.GetVirtualScreen();
    {
        const int bits = displays.BitsPerPixel();
        const uint32_t desktopColor = GetDesktopColor();
        // The desktop tiles its wallpaper from the primary display's top-left
        // corner, desktop point (0, 0), which is composite pixel (-VX, -VY).
        // The file therefore starts there and wraps around, so that every
        // display shows its own picture once the desktop has tiled it. With
        // no display left of or above the primary one the file is the
        // composite as it stands. The composite is drawn straight into the
        // new file; until Commit the previous file stays. A file that cannot
        // be made or written is reported once every display has been picked
        // and drawn: the picks stay made, and a picture that cannot be read
        // is reported before it.
        std::unique_ptr<OutputFile> file;
        std::string createFailure;
        try {
            file = platform_.files.CreateReplacing(settings_.TempBitmapPath);
        } catch (const Error& error) {
            createFailure = error.what();
        }
        auto composite = std::make_unique<Composite>(
            file.get(), screen.width, screen.height, bits,
            CompositeBits(bits) <= 8 ? displays.Palette() : std::vector<uint32_t>{}, desktopColor,
            -int64_t{screen.x}, -int64_t{screen.y});

        const std::vector<DisplaySettings> own = ComposedDisplaySettings();
        std::vector<PictureSizing> sizes;
        for (const DisplaySettings& display : own)
            sizes.push_back(DisplaySizing(display, settings_.PictureSize));
        DrawDisplays(*composite, screen, ComposedPlaces(screen), pathFor, sizes, composed,
                     desktopColor);

        if (file == nullptr) {
            throw Error(createFailure);
        }
        composite->Finish();
        composite.reset();
        file->Commit();
    }

    std::string oldTile;
    {
        TSafeRegistry desktop(platform_.registry, kDesktopKey, false);
        oldTile = desktop.SafeReadString(kTileWallpaperValue, "");
        desktop.SafeWriteString(kTileWallpaperValue, "1");
    }
    // Only a composition that switched tiling on records it, so that the
    // next single-display change switches it off again.
    if (oldTile == "0")
        TSafeRegistry(platform_.registry, kSettingsKey, true).SafeWriteBool(kResetTileValue, true);

    platform_.desktop.SetWallpaper(settings_.TempBitmapPath);
    shown_ = std::move(composed);
    onDesktop_ = shown_;
}

void WallpaperEngine::DrawDisplays(
    Composite& composite, const VirtualScreen& screen, const std::vector<DisplayPlace>& places,
    const std::function<std::string(size_t, const DisplayPlace&)>& pathFor,
    const std::vector<PictureSizing>& sizes, HistoryEntry& composed, uint32_t desktopColor) {
    const auto sizingOf = [&](size_t ordinal) {
        return ordinal < sizes.size() ? sizes[ordinal] : settings_.PictureSize;
    };
    const size_t atOnce =
        places.size() > 1 && !AnyOverlap(places, screen) ? std::max<size_t>(PicturesAtOnce, 1) : 1;
    if (atOnce == 1) {
        for (const DisplayPlace& place : places) {
            const size_t ordinal = composed.paths.size();
            const std::string path = pathFor(ordinal, place);
            composed.paths.push_back(path);
            composed.layout.push_back(place);
            DrawDisplay(composite, screen, place, path, sizingOf(ordinal), desktopColor);
        }
        return;
    }

    // Made here, so that the drawing threads only read it.
    Formats();
    struct Drawing {
        std::string path;
        PictureSizing sizing;
        bool running = false;
        std::exception_ptr failure;
        Thread thread;
    };
    Lock lock;
    Condition ended;
    const auto draw = [&](const DisplayPlace& place, Drawing& drawing) {
        std::exception_ptr failure;
        try {
            DrawDisplay(composite, screen, place, drawing.path, drawing.sizing, desktopColor);
        } catch (...) {
            failure = std::current_exception();
        }
        LockHold hold(lock);
        drawing.failure = failure;
        drawing.running = false;
        ended.WakeAll();
    };
    // Declared after what their threads use, so that on the way out they are
    // joined first.
    std::vector<std::unique_ptr<Drawing>> drawings;
    const auto waitFor = [&](const auto& ready) {
        LockHold hold(lock);
        while (!ready()) {
            ended.Wait(lock);
        }
    };
    for (size_t i = 0; i < places.size(); ++i) {
        // Display i is picked once display i - atOnce is done, and not after
        // a failure up to that one, where the composition ends: so the picks
        // made do not depend on how fast each drawing went.
        if (i >= atOnce) {
            bool failed = false;
            waitFor([&] {
                if (drawings[i - atOnce]->running) {
                    return false;
                }
                failed = std::any_of(drawings.begin(), drawings.begin() + (i - atOnce + 1),
                                     [](const auto& done) { return done->failure != nullptr; });
                return true;
            });
            if (failed) {
                break;
            }
        }
        const DisplayPlace& place = places[i];
        drawings.push_back(std::make_unique<Drawing>());
        Drawing& drawing = *drawings.back();
        drawing.sizing = sizingOf(composed.paths.size());
        drawing.path = pathFor(composed.paths.size(), place);
        composed.paths.push_back(drawing.path);
        composed.layout.push_back(place);
        // A file is opened for reading by one at a time: a picture shown on
        // two displays is drawn on the second once the first is done.
        waitFor([&] {
            const bool otherPicture =
                std::none_of(drawings.begin(), drawings.end() - 1, [&](const auto& other) {
                    return other->running && platform_.text.Compare(other->path, drawing.path) == 0;
                });
            drawing.running = otherPicture;
            return otherPicture;
        });
        if (!drawing.thread.Start([&draw, &place, &drawing] { draw(place, drawing); })) {
            // No thread to be had: drawn in this one.
            draw(place, drawing);
        }
    }
    waitFor([&] {
        return std::none_of(drawings.begin(), drawings.end(),
                            [](const auto& drawing) { return drawing->running; });
    });
    for (const std::unique_ptr<Drawing>& drawing : drawings) {
        drawing->thread.Join();
        if (drawing->failure != nullptr) {
            std::rethrow_exception(drawing->failure);
        }
    }
}

void WallpaperEngine::DrawDisplay(Composite& composite, const VirtualScreen& screen,
                                  const DisplayPlace& place, const std::string& path,
                                  PictureSizing sizing, uint32_t desktopColor) {
    const int64_t left = int64_t{place.x} - screen.x, top = int64_t{place.y} - screen.y;
    const std::unique_ptr<ImageSink> area =
        composite.DisplayArea(left, top, place.width, place.height);
    const PictureExtent display = {place.width, place.height};
    // Where the picture may leave part of its display free, that part shows the picture
    // itself, blurred, when the user chose so: a reduced copy is taken from the picture's rows on
    // their way to the area and blurred as they come, and each row of the display goes to the
    // area once, its bars beside the picture.
    const bool blurredBars = !path.empty() && settings_.BlurredBars &&
                             (sizing == PictureSizing::Centre || sizing == PictureSizing::Fit);
    const uint8_t fallback[3] = {static_cast<uint8_t>(desktopColor >> 16),
                                 static_cast<uint8_t>(desktopColor >> 8),
                                 static_cast<uint8_t>(desktopColor)};
    std::optional<BarredPicture> barred;
    std::optional<Resampler> reduced;
    std::optional<BackdropTap> tap;
    if (blurredBars) {
        barred.emplace(*area, display, fallback, [&](const PictureWindow& part) {
            return composite.DisplayArea(left + part.left, top + part.top, part.right - part.left,
                                         part.bottom - part.top);
        });
        reduced.emplace(barred->Copy(), PictureSizing::Fill, BackdropExtent(display));
    }
    ImageSink& placing = barred ? barred->Picture() : *area;
    // The decoder's rows reach the sink that scales or centres them through the tap.
    const auto placed = [&](ImageSink& picture) -> ImageSink& {
        if (!blurredBars) {
            return picture;
        }
        tap.emplace(picture, *reduced, BackdropExtent(display));
        return *tap;
    };
    bool drawn = false;
    if (path.empty()) {
        // No picture for this display: the folder had none.
    } else if (sizing == PictureSizing::Centre) {
        CentredPicture centred(placing, display);
        drawn = DrawPicture(path, false, desktopColor, placed(centred));
    } else {
        // Scaled in full colour whatever the screen: the composite
        // maps the result to its palette.
        Resampler scaled(placing, sizing, display);
        drawn = DrawPicture(path, true, desktopColor, placed(scaled));
    }
    if (drawn && barred) {
        barred->Finish();
    }
    if (!drawn) {
        // The composition goes on; the pick stays made.
        composite.FillArea(left, top, place.width, place.height, desktopColor);
    }
}

// A file named as a format whose row says nameDecides (".jpg", ".jpeg") goes
// to that format's reader whatever it holds, as on a single display, so that
// a bitmap or PNG so named fails with the JPEG error here too. For any other
// name, what the file holds decides how it is read: the first format that
// recognises the content and accepts it draws it. A file that no format
// accepts goes to the decoder of the format its name names, so that it fails
// with that format's error as it does on a single display; any other (a
// damaged ".bmp", say) is left out and its display keeps the desktop colour,
// as the desktop would simply not show it.
// A pick named as a format that is decoded for the desktop (JPEG, PNG) fails
// as on a single display, ending the composition, and so does any pick that
// needs more memory than the program can have (OutOfResources). Any other pick that cannot
// be opened, read or drawn (a folder named "x.bmp", a file deleted since the
// scan or held by another program, a damaged bitmap) returns false, perhaps
// after part of it was drawn, and the composition goes on; every other pick
// returns true. The decoder works in this thread, what display does with the
// rows (scaling, writing into the composite) in a second one; both are done
// on return, so that the composite can be filled or finished at once.
bool WallpaperEngine::DrawPicture(const std::string& path, bool fullColour,
                                  std::optional<uint32_t> background, ImageSink& display) {
    const PictureFormat* named = FormatOfName(path);
    const bool failsAsNamed = named && named->decodedForDesktop;
    try {
        const std::unique_ptr<InputFile> input = platform_.files.OpenRead(path);
        ThreadedSink area(display);
        if (!named || !named->nameDecides) {
            const std::vector<uint8_t> head = ReadFileStart(*input, kPictureHeadBytes);
            for (const PictureFormat& format : Formats().Formats()) {
                if (format.looksLike && format.looksLike(head.data(), head.size()) &&
                    format.draw(*input, DecodeOptionsFor(format, fullColour, background), area)) {
                    return true;
                }
            }
        }
        if (failsAsNamed) {
            named->draw(*input, DecodeOptionsFor(*named, fullColour, background), area);
        }
        return true;
    } catch (const OutOfResources&) {
        // Memory the picture would need is no fault of the file: the
        // composition ends, whatever the format, and the previous bitmap stays.
        throw;
    } catch (const Error&) {
        if (failsAsNamed) {
            throw;
        }
        return false;
    }
}

uint32_t WallpaperEngine::GetDesktopColor() {
    return ParseDesktopColor(TSafeRegistry(platform_.registry, kColorsKey, false)
                                 .SafeReadString(kBackgroundValue, "0 0 0"));
}

} // namespace wv
