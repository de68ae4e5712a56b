#include "picture_picker.h"

#include "file_name.h"

#include <algorithm>
#include <optional>

namespace wv {

PicturePicker::PicturePicker(const Settings& settings, CRandom& random, TextRules& text,
                             ShapeTest suits)
    : settings_(settings), random_(random), text_(text), suits_(std::move(suits)) {}

std::string PicturePicker::PathAt(const Catalogue& catalogue, size_t index) const {
    return PathOf(catalogue, index, settings_.BackgroundPath);
}

std::string PicturePicker::PickImage(const Catalogue& catalogue, const std::string& showing) {
    if (settings_.NoRepeats && settings_.OrderRandom) {
        LastIndex = PickUnshown(catalogue);
    } else if (settings_.OrderRandom) {
        size_t index = DrawIndex(catalogue);
        for (int draw = 1; draw < kRepeatDraws && Repeats(catalogue, index, showing); ++draw)
            index = DrawIndex(catalogue);
        LastIndex = static_cast<int32_t>(index);
    } else if (LastIndex == -1) {
        LastIndex = RandomIndex(random_, catalogue.Count());
    } else {
        LastIndex = LastIndex + 1;
    }
    LastIndex = static_cast<int32_t>(LastIndex % static_cast<int64_t>(catalogue.Count()));
    CurrentImage = catalogue[static_cast<size_t>(LastIndex)];
    return PathAt(catalogue, static_cast<size_t>(LastIndex));
}

size_t PicturePicker::DrawIndex(const Catalogue& catalogue) {
    return static_cast<size_t>(RandomIndex(random_, catalogue.Count()) %
                               static_cast<int64_t>(catalogue.Count()));
}

bool PicturePicker::Repeats(const Catalogue& catalogue, size_t index,
                            const std::string& showing) const {
    return !showing.empty() && catalogue.Count() > 1 && PathAt(catalogue, index) == showing;
}

std::string PicturePicker::PickImageFor(const Catalogue& catalogue, PictureExtent display,
                                        const std::string& showing) {
    if (!settings_.MatchOrientation)
        return PickImage(catalogue, showing);
    const auto suits = [&](size_t index) { return suits_(PathAt(catalogue, index), display); };
    if (settings_.OrderRandom && settings_.NoRepeats) {
        LastIndex = PickUnshown(catalogue, suits);
    } else if (settings_.OrderRandom || LastIndex == -1) {
        // The first draw that suits but is the picture showing, taken when no other suits.
        std::optional<size_t> repeat;
        bool found = false;
        for (int draw = 0; draw < kShapeDraws && !found; ++draw) {
            const size_t index = DrawIndex(catalogue);
            LastIndex = static_cast<int32_t>(index);
            if (!suits(index))
                continue;
            if (settings_.OrderRandom && Repeats(catalogue, index, showing)) {
                repeat = repeat.value_or(index);
                continue;
            }
            found = true;
        }
        if (!found && repeat)
            LastIndex = static_cast<int32_t>(*repeat);
    } else {
        const size_t count = catalogue.Count();
        const size_t last = static_cast<size_t>(LastIndex) % count;
        size_t pick = (last + 1) % count;
        // As far as random order draws: every header of a large folder at every change would
        // hold the program for minutes on a share.
        const size_t reach = std::min(count, static_cast<size_t>(kShapeDraws));
        for (size_t step = 1; step <= reach; ++step) {
            if (suits((last + step) % count)) {
                pick = (last + step) % count;
                break;
            }
        }
        LastIndex = static_cast<int32_t>(pick);
    }
    CurrentImage = catalogue[static_cast<size_t>(LastIndex)];
    return PathAt(catalogue, static_cast<size_t>(LastIndex));
}

int32_t PicturePicker::PickUnshown(const Catalogue& catalogue,
                                   const std::function<bool(size_t)>& suits) {
    const auto unshown = [&] {
        std::vector<size_t> indices;
        for (size_t i = 0; i < catalogue.Count(); ++i) {
            if (!ShownInRound.Contains(PathAt(catalogue, i)))
                indices.push_back(i);
        }
        return indices;
    };
    std::vector<size_t> candidates = unshown();
    if (candidates.empty()) {
        ShownInRound.Clear();
        for (const std::string& path : composing_)
            ShownInRound.Add(path);
        candidates = unshown();
    }
    // More displays than pictures: a picture appears twice in this composition.
    if (candidates.empty()) {
        ShownInRound.Clear();
        candidates = unshown();
    }
    const auto draw = [&] {
        return candidates[static_cast<size_t>(RandomIndex(random_, candidates.size()) %
                                              static_cast<int64_t>(candidates.size()))];
    };
    size_t index = draw();
    for (int drawn = 1; suits && drawn < kShapeDraws && !suits(index); ++drawn)
        index = draw();
    ShownInRound.Add(PathAt(catalogue, index));
    return static_cast<int32_t>(index);
}

std::string PicturePicker::PickForDisplay(const Catalogue& catalogue, const DisplayPlace& place,
                                          const std::vector<std::string>& folders, size_t ordinal,
                                          const std::string& showing) {
    const PictureExtent extent = {place.width, place.height};
    const std::string folder = ordinal < folders.size() ? folders[ordinal] : std::string();
    if (std::all_of(folders.begin(), folders.end(), [](const std::string& f) { return f.empty(); }))
        return PickImageFor(catalogue, extent, showing);
    if (!folder.empty()) {
        std::string path = PickInFolder(catalogue, folder, extent, showing);
        if (!path.empty())
            return path;
    }
    // Every folder's pictures, cycled through beside the folders of the other displays.
    const auto last = folderLastIndex_.find(std::string());
    if (last != folderLastIndex_.end())
        LastIndex = last->second;
    std::string path = PickImageFor(catalogue, extent, showing);
    folderLastIndex_[std::string()] = LastIndex;
    return path;
}

std::string PicturePicker::PickInFolder(const Catalogue& catalogue, const std::string& folder,
                                        PictureExtent display, const std::string& showing) {
    Catalogue own(text_);
    own.BeginFolder(folder);
    std::map<std::string, size_t> indices;
    // The folder's pictures up to the latest pick: where a folder without a place of its own
    // yet starts, so that it goes on after that pick.
    int32_t upToLast = 0;
    for (size_t i = 0; i < catalogue.Count(); ++i) {
        std::string path = PathAt(catalogue, i);
        const std::string name = NameInFolder(path, folder);
        if (name != path) {
            own.Add(name);
            indices.emplace(std::move(path), i);
            if (LastIndex >= 0 && i <= static_cast<size_t>(LastIndex))
                ++upToLast;
        }
    }
    if (own.Count() == 0)
        return {};
    // The pick sees only this folder's part of the round; the rest waits meanwhile.
    std::vector<std::string> waiting;
    if (settings_.NoRepeats) {
        for (const std::string& path : ShownInRound.Lines()) {
            if (NameInFolder(path, folder) == path)
                waiting.push_back(path);
        }
        ShownInRound.RemoveIf(
            [&](const std::string& path) { return NameInFolder(path, folder) == path; });
    }
    const auto last = folderLastIndex_.find(folder);
    if (last != folderLastIndex_.end())
        LastIndex = last->second;
    else if (LastIndex != -1)
        LastIndex = (upToLast > 0 ? upToLast : static_cast<int32_t>(own.Count())) - 1;
    std::string path = PickImageFor(own, display, showing);
    folderLastIndex_[folder] = LastIndex;
    LastIndex = static_cast<int32_t>(indices.at(path));
    for (const std::string& other : waiting)
        ShownInRound.Add(other);
    return path;
}

} // namespace wv
