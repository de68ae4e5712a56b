/*
 * Chooses a catalogue index and returns the path of its picture. A pick gathers its candidates,
 * then draws at random, draws among the unshown or steps on from LastIndex, and ends in Picked,
 * which counts the turn and sets CurrentImage. PickForDisplay sits on top and sends a display with
 * a folder of its own through PickInFolder, which runs the same pick over a smaller catalogue.
 * These paths share LastIndex, turns_ and ShownInRound, so the folder code swaps its own state in
 * before the pick and restores the outer state after it.
 */
#include "picture_picker.h"

#include "file_name.h"

#include <algorithm>
#include <optional>

namespace wv {

// Settings, random and text are kept as references and must outlive the picker. With
// MatchOrientation on, suits gets called, so it must not be empty then.
PicturePicker::PicturePicker(const Settings& settings, CRandom& random, TextRules& text,
                             ShapeTest suits)
    : settings_(settings), random_(random), text_(text), suits_(std::move(suits)) {}

std::string PicturePicker::PathAt(const Catalogue& catalogue, size_t index) const {
    return PathOf(catalogue, index, settings_.BackgroundPath);
}

PicturePicker::Candidates PicturePicker::CandidatesOf(const Catalogue& catalogue) const {
    Candidates candidates;
    candidates.count = catalogue.Count();
    if (settings_.FavouritesPick == FavouritesPreference::AsAnyOther || Favourites.Count() == 0)
        return candidates;
    // Going up through the indices leaves favourites sorted, which the binary search in
    // IsFavourite depends on.
    for (size_t i = 0; i < catalogue.Count(); ++i) {
        if (Favourites.Contains(PathAt(catalogue, i)))
            candidates.favourites.push_back(i);
    }
    if (!candidates.favourites.empty())
        candidates.preference = settings_.FavouritesPick;
    return candidates;
}

bool PicturePicker::Candidates::IsFavourite(size_t index) const {
    return std::binary_search(favourites.begin(), favourites.end(), index);
}

bool PicturePicker::Candidates::Eligible(size_t index) const {
    return preference != FavouritesPreference::Only || IsFavourite(index);
}

size_t PicturePicker::Candidates::Count() const {
    return preference == FavouritesPreference::Only ? favourites.size() : count;
}

// The favourites hold catalogue indices already, whereas a plain draw is a position that all, when
// given, translates into one. The count must not be 0, as it becomes a divisor.
size_t PicturePicker::Draw(size_t count, const std::vector<size_t>* all,
                           const std::vector<size_t>& favourites, FavouritesPreference preference) {
    const auto below = [this](size_t bound) {
        // The remainder turns a result equal to bound into 0, so that it cannot index past the
        // end.
        return static_cast<size_t>(RandomIndex(random_, bound) % static_cast<int64_t>(bound));
    };
    const auto at = [all](size_t i) { return all ? (*all)[i] : i; };
    if (favourites.empty() || preference == FavouritesPreference::AsAnyOther)
        return at(below(count));
    if (preference == FavouritesPreference::Only)
        return favourites[below(favourites.size())];
    // Each picture once, each favourite twice more: three times as likely.
    const size_t draw = below(count + 2 * favourites.size());
    // With 10 entries and 2 favourites the draw is below 14: 0 to 9 are the entries themselves, 10
    // and 11 give the first favourite, 12 and 13 the second.
    return draw < count ? at(draw) : favourites[(draw - count) / 2];
}

size_t PicturePicker::DrawIndex(const Candidates& candidates) {
    return Draw(candidates.count, nullptr, candidates.favourites, candidates.preference);
}

// Needs LastIndex to be set: both callers make a random draw instead while it is -1. With
// favourites 1 and 4 among pictures 0 to 5, starting at 0, the order shown more often is 0, 2, 4,
// 3, 5, 1, and then 0 again.
size_t PicturePicker::NextInCycle(const Candidates& candidates,
                                  const std::function<bool(size_t)>& suits) {
    const size_t count = candidates.count;
    // Which picture the next one follows: the latest pick, but with favourites shown more
    // often the favourites and the others go on each in a cycle of their own.
    std::function<bool(size_t)> eligible = [&](size_t index) { return candidates.Eligible(index); };
    // The catalogue may have shrunk since the latest pick: index 12 among 10 entries becomes 2.
    size_t last = static_cast<size_t>(LastIndex) % count;
    // When every picture is a favourite there are no others to take turns with, so plain cycling
    // applies.
    const bool allFavourites = candidates.favourites.size() == count;
    if (candidates.preference == FavouritesPreference::MoreOften && !allFavourites) {
        const bool favouriteTurn = turns_.othersSinceFavourite >= kOthersPerFavourite;
        eligible = [&candidates, favouriteTurn](size_t index) {
            return candidates.IsFavourite(index) == favouriteTurn;
        };
        const int32_t ownLast = favouriteTurn ? turns_.lastFavourite : turns_.lastOther;
        // If the latest pick is of the other kind, the search goes on from this kind's own latest
        // pick, so that a favourite in between does not make the others jump. A saved index that
        // is out of range or has changed kind is ignored.
        if (!eligible(last) && ownLast >= 0 && static_cast<size_t>(ownLast) < count &&
            eligible(static_cast<size_t>(ownLast)))
            last = static_cast<size_t>(ownLast);
    }
    std::optional<size_t> next;
    // As far as random order draws: every header of a large folder at every change would hold
    // the program for minutes on a share.
    int looked = 0;
    // The steps run up to count itself, so the search comes back to last at the end and a sole
    // candidate can follow itself. Ineligible entries do not use up the kShapeDraws limit.
    for (size_t step = 1; step <= count && looked < kShapeDraws; ++step) {
        const size_t index = (last + step) % count;
        if (!eligible(index))
            continue;
        // The first eligible entry is kept for the case that no entry looked at suits.
        if (!next)
            next = index;
        if (!suits)
            break;
        ++looked;
        if (suits(index))
            return index;
    }
    return next.value_or((last + 1) % count);
}

// Random picks come through here as well, so a later switch to cycled order finds the turns
// already counted.
void PicturePicker::Note(const Candidates& candidates, size_t index) {
    if (candidates.preference != FavouritesPreference::MoreOften)
        return;
    if (candidates.IsFavourite(index)) {
        turns_.othersSinceFavourite = 0;
        turns_.lastFavourite = static_cast<int32_t>(index);
    } else {
        ++turns_.othersSinceFavourite;
        turns_.lastOther = static_cast<int32_t>(index);
    }
}

// NoRepeats has an effect in random order alone. The first cycled pick is a random draw, so that
// cycling does not have to begin at the first entry.
std::string PicturePicker::PickImage(const Catalogue& catalogue, const std::string& showing) {
    const Candidates candidates = CandidatesOf(catalogue);
    if (settings_.NoRepeats && settings_.OrderRandom) {
        LastIndex = PickUnshown(catalogue, candidates);
    } else if (settings_.OrderRandom) {
        size_t index = DrawIndex(candidates);
        // Counting starts at 1 because one draw is already made. When the limit is reached, the
        // last draw stands even if it repeats.
        for (int draw = 1; draw < kRepeatDraws && Repeats(catalogue, candidates, index, showing);
             ++draw)
            index = DrawIndex(candidates);
        LastIndex = static_cast<int32_t>(index);
    } else if (LastIndex == -1) {
        LastIndex = static_cast<int32_t>(DrawIndex(candidates));
    } else {
        LastIndex = static_cast<int32_t>(NextInCycle(candidates, nullptr));
    }
    return Picked(catalogue, candidates);
}

std::string PicturePicker::Picked(const Catalogue& catalogue, const Candidates& candidates) {
    const size_t index = static_cast<size_t>(LastIndex);
    Note(candidates, index);
    CurrentImage = catalogue[index];
    return PathAt(catalogue, index);
}

bool PicturePicker::Repeats(const Catalogue& catalogue, const Candidates& candidates, size_t index,
                            const std::string& showing) const {
    // With a single candidate a repeat cannot be avoided, so it does not count as one.
    return !showing.empty() && candidates.Count() > 1 && PathAt(catalogue, index) == showing;
}

std::string PicturePicker::PickImageFor(const Catalogue& catalogue, PictureExtent display,
                                        const std::string& showing) {
    if (!settings_.MatchOrientation)
        return PickImage(catalogue, showing);
    const Candidates candidates = CandidatesOf(catalogue);
    const auto suits = [&](size_t index) { return suits_(PathAt(catalogue, index), display); };
    if (settings_.OrderRandom && settings_.NoRepeats) {
        LastIndex = PickUnshown(catalogue, candidates, suits);
    } else if (settings_.OrderRandom || LastIndex == -1) {
        // The first draw that suits but is the picture showing, taken when no other suits.
        std::optional<size_t> repeat;
        bool found = false;
        for (int draw = 0; draw < kShapeDraws && !found; ++draw) {
            const size_t index = DrawIndex(candidates);
            // Set at each draw, so that the last one stands when none suits.
            LastIndex = static_cast<int32_t>(index);
            if (!suits(index))
                continue;
            // The first pick in cycled order also comes through this loop, and there a repeat is
            // accepted.
            if (settings_.OrderRandom && Repeats(catalogue, candidates, index, showing)) {
                repeat = repeat.value_or(index);
                continue;
            }
            found = true;
        }
        if (!found && repeat)
            LastIndex = static_cast<int32_t>(*repeat);
    } else {
        LastIndex = static_cast<int32_t>(NextInCycle(candidates, suits));
    }
    return Picked(catalogue, candidates);
}

int32_t PicturePicker::PickUnshown(const Catalogue& catalogue, const Candidates& candidates,
                                   const std::function<bool(size_t)>& suits) {
    // Both lists hold catalogue indices, and the favourites among the unshown are in both, as Draw
    // expects.
    std::vector<size_t> unshown, unshownFavourites;
    const auto gather = [&] {
        unshown.clear();
        unshownFavourites.clear();
        for (size_t i = 0; i < catalogue.Count(); ++i) {
            if (!candidates.Eligible(i) || ShownInRound.Contains(PathAt(catalogue, i)))
                continue;
            unshown.push_back(i);
            if (candidates.IsFavourite(i))
                unshownFavourites.push_back(i);
        }
    };
    gather();
    if (unshown.empty()) {
        ShownInRound.Clear();
        // Seeding the new round with this composition keeps its displays apart: with A, B and C
        // all shown and C already placed, the next display gets A or B.
        for (const std::string& path : composing_)
            ShownInRound.Add(path);
        gather();
    }
    // More displays than pictures: a picture appears twice in this composition.
    if (unshown.empty()) {
        ShownInRound.Clear();
        gather();
    }
    const auto draw = [&] {
        return Draw(unshown.size(), &unshown, unshownFavourites, candidates.preference);
    };
    size_t index = draw();
    // Draws may give the same index again, so a suiting picture can be missed; the last draw is
    // then taken as it is.
    for (int drawn = 1; suits && drawn < kShapeDraws && !suits(index); ++drawn)
        index = draw();
    // The pick enters the round here, so the next display of the composition already leaves it
    // out.
    ShownInRound.Add(PathAt(catalogue, index));
    return static_cast<int32_t>(index);
}

std::string PicturePicker::PickForDisplay(const Catalogue& catalogue, const DisplayPlace& place,
                                          const std::vector<std::string>& folders, size_t ordinal,
                                          const std::string& showing) {
    const PictureExtent extent = {place.width, place.height};
    const std::string folder = ordinal < folders.size() ? folders[ordinal] : std::string();
    // This also holds for an empty list. The pick then goes on from LastIndex directly, without a
    // saved place.
    if (std::all_of(folders.begin(), folders.end(), [](const std::string& f) { return f.empty(); }))
        return PickImageFor(catalogue, extent, showing);
    if (!folder.empty()) {
        std::string path = PickInFolder(catalogue, folder, extent, showing);
        if (!path.empty())
            return path;
    }
    // Every folder's pictures, cycled through beside the folders of the other displays.
    const auto last = folderPlaces_.find(std::string());
    // A display with its own folder leaves LastIndex at that folder's pick. The place saved under
    // the empty name brings this cycle back to where it was; the first time there is none, and it
    // goes on from the latest pick.
    if (last != folderPlaces_.end()) {
        LastIndex = last->second.lastIndex;
        turns_ = last->second.turns;
    }
    std::string path = PickImageFor(catalogue, extent, showing);
    folderPlaces_[std::string()] = {LastIndex, turns_};
    return path;
}

// Builds a catalogue of the folder's pictures alone, picks from it with the folder's own place and
// round, and translates the result back into an index of the full catalogue.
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
        // A name equal to the whole path means that the picture lies outside folder.
        if (name != path) {
            own.Add(name);
            // A path listed twice keeps its first index.
            indices.emplace(std::move(path), i);
            if (LastIndex >= 0 && i <= static_cast<size_t>(LastIndex))
                ++upToLast;
        }
    }
    if (own.Count() == 0)
        return {};
    // The pick sees only this folder's part of the round; the rest waits meanwhile.
    std::vector<std::string> waiting;
    // PickUnshown clears the whole of ShownInRound when a round starts over. Taking out the paths
    // of other folders first keeps that restart from forgetting them.
    if (settings_.NoRepeats) {
        for (const std::string& path : ShownInRound.Lines()) {
            if (NameInFolder(path, folder) == path)
                waiting.push_back(path);
        }
        ShownInRound.RemoveIf(
            [&](const std::string& path) { return NameInFolder(path, folder) == path; });
    }
    // The turns of favourites and others count in the folder's own indices.
    const FavouriteTurns outer = turns_;
    turns_ = {};
    const auto last = folderPlaces_.find(folder);
    if (last != folderPlaces_.end()) {
        LastIndex = last->second.lastIndex;
        turns_ = last->second.turns;
    } else if (LastIndex != -1) {
        // If the folder holds catalogue indices 2, 5 and 7 and the latest pick was 5, two lie up
        // to it, so LastIndex becomes 1 and the next is 7. If the latest pick was 1, none does, so
        // it becomes 2, the folder's last, and cycling wraps to the first.
        LastIndex = (upToLast > 0 ? upToLast : static_cast<int32_t>(own.Count())) - 1;
    }
    std::string path = PickImageFor(own, display, showing);
    // Must be saved before the next two lines, which put values for the full catalogue back into
    // both members.
    folderPlaces_[folder] = {LastIndex, turns_};
    turns_ = outer;
    // The lookup throws for an unknown path, so the folder's catalogue has to give back exactly
    // the paths used as keys above.
    LastIndex = static_cast<int32_t>(indices.at(path));
    for (const std::string& other : waiting)
        ShownInRound.Add(other);
    return path;
}

} // namespace wv
