#pragma once
// Which picture of the catalogue a change shows: random or cycled order, the round of no
// repeats, the shape rule and a folder per display. It reads no file itself: whether a
// picture has a display's shape is the engine's to answer.
#include "catalogue.h"
#include "crandom.h"
#include "history.h"
#include "path_set.h"
#include "picture_placement.h"
#include "platform.h"
#include "settings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wv {

class PicturePicker {
public:
    // Whether the picture at path has the shape of a display of the given size.
    using ShapeTest = std::function<bool(const std::string& path, PictureExtent display)>;

    // settings is read at each pick (the live copy the dialog edits).
    PicturePicker(const Settings& settings, CRandom& random, TextRules& text, ShapeTest suits);

    // Needs a catalogue with at least one entry. Returns PathOf the pick. Every pick is
    // among the pictures FavouritesPick leaves (only the favourites with "only favourites"
    // while the catalogue holds one, else all), a favourite three times as likely as another
    // in random order with "shown more often" and, in cycled order, one after every
    // kOthersPerFavourite others. With NoRepeats in random order, only among those not in
    // ShownInRound (the round starts over when none is left), adding the one picked.
    // Otherwise, in random order, a draw that gives showing (the path of the picture the
    // display shows now, "" for none) is drawn again, up to kRepeatDraws draws, while there is
    // another to pick: a change changes.
    std::string PickImage(const Catalogue& catalogue, const std::string& showing = "");
    // PickImage for a display of the given size: with MatchOrientation, a picture of the
    // display's shape (SuitsShape) where the catalogue has one. In cycled order the next entry
    // of that shape among the kShapeDraws entries after LastIndex (wrapping, each once), or the
    // plain next when none of them has it; in
    // random order up to kShapeDraws draws until one has it and is not showing (as for
    // PickImage), else the first draw that has it, else the last draw. A picture whose header
    // cannot be read has no shape.
    std::string PickImageFor(const Catalogue& catalogue, PictureExtent display,
                             const std::string& showing = "");
    // The picture of the display at ordinal of a new composition, whose folders are the
    // display's own (AssignedFolder, in the displays' order, "" for every folder; none at all
    // when every display takes every folder): PickImageFor as ever while no display has a
    // folder of its own; else among the pictures of the display's folder (PickInFolder), or
    // where it has none (or its folder shows no picture now: away, or empty) among every
    // folder's, in a cycle of their own beside the folders'. showing is what the display shows
    // now, as for PickImage.
    std::string PickForDisplay(const Catalogue& catalogue, const DisplayPlace& place,
                               const std::vector<std::string>& folders, size_t ordinal,
                               const std::string& showing = "");
    // Starts the picks of a composition whose displays already show paths (none for a new
    // one): the round of no repeats, when it starts over during the composition, starts with
    // them and the pictures picked for it since.
    void BeginComposition(std::vector<std::string> paths) { composing_ = std::move(paths); }
    // Counts path, picked for a display, among the pictures of the composition begun.
    void AddToComposition(const std::string& path) { composing_.push_back(path); }

    static constexpr int kShapeDraws = 64;
    // With two entries, 64 draws all giving the picture showing happen once in 2^64 changes.
    static constexpr int kRepeatDraws = 64;

    // The catalogue index of the latest pick; -1 before the first.
    int32_t LastIndex = -1;
    // The catalogue name of the latest pick; empty before the first.
    std::string CurrentImage;
    // With NoRepeats: the pictures of the round shown so far; a change forgets those that are
    // no longer in its catalogue.
    PathSet ShownInRound;
    // The pictures marked as favourites, which FavouritesPick may prefer.
    PathSet Favourites;
    // In cycled order with favourites shown more often, the others shown before each favourite.
    static constexpr int kOthersPerFavourite = 2;

private:
    // The entries of the catalogue a pick chooses among, as FavouritesPick says.
    struct Candidates {
        size_t count = 0; // the catalogue's
        // The catalogue's indices of its favourites, ascending; none while the pick treats
        // them as any other picture.
        std::vector<size_t> favourites;
        // AsAnyOther also where the catalogue holds no favourite: "only favourites" shows
        // everything then.
        FavouritesPreference preference = FavouritesPreference::AsAnyOther;

        bool IsFavourite(size_t index) const;
        // Whether the entry at index may be picked at all.
        bool Eligible(size_t index) const;
        // How many entries may be picked.
        size_t Count() const;
    };
    // Where cycled order stands between favourites and the others with favourites shown more
    // often: the latest pick of each (catalogue indices, -1 none), and the others shown since
    // the latest favourite.
    struct FavouriteTurns {
        int32_t lastFavourite = -1;
        int32_t lastOther = -1;
        int othersSinceFavourite = 0;
    };
    // A display folder's place in cycled order, in its own indices.
    struct FolderPlace {
        int32_t lastIndex = -1;
        FavouriteTurns turns;
    };

    Candidates CandidatesOf(const Catalogue& catalogue) const;
    // One draw among count entries (not none), all's (0 to count - 1 when null), of which
    // favourites are the favourites: with "shown more often" a favourite three times as likely
    // as another, with "only favourites" only those (while there is one).
    size_t Draw(size_t count, const std::vector<size_t>* all, const std::vector<size_t>& favourites,
                FavouritesPreference preference);
    // One draw among the candidates as an index into their catalogue; one draw of the
    // generator as ever while the pick treats favourites as any other picture.
    size_t DrawIndex(const Candidates& candidates);
    // The next candidate in cycled order after LastIndex (wrapping): with suits, the first of
    // the next kShapeDraws candidates that suits, else the plain next. With favourites shown
    // more often, a favourite after every kOthersPerFavourite others, each kind going on from
    // its own latest pick.
    size_t NextInCycle(const Candidates& candidates, const std::function<bool(size_t)>& suits);
    // Counts the pick at index in the turns of favourites and others.
    void Note(const Candidates& candidates, size_t index);
    // CurrentImage and the path of the pick at LastIndex, noted.
    std::string Picked(const Catalogue& catalogue, const Candidates& candidates);
    // PickImageFor over the catalogue's pictures inside folder: they are cycled through in
    // their own order from where the folder's last pick left off (the first time, from the
    // latest pick on), and the round of no repeats starts over for them alone; LastIndex ends
    // at the pick's index in catalogue. Empty when no picture lies inside folder.
    std::string PickInFolder(const Catalogue& catalogue, const std::string& folder,
                             PictureExtent display, const std::string& showing);
    // The picture of one display of a new composition, among the candidates not shown in the
    // round; the round starts over with the pictures of the composition made so far.
    // suits, when given, is asked of each draw as PickImageFor says.
    int32_t PickUnshown(const Catalogue& catalogue, const Candidates& candidates,
                        const std::function<bool(size_t)>& suits = nullptr);
    // Whether the entry at index is the picture showing, while the candidates hold another one.
    bool Repeats(const Catalogue& catalogue, const Candidates& candidates, size_t index,
                 const std::string& showing) const;
    // PathOf with the image folder as the folder of entries of none.
    std::string PathAt(const Catalogue& catalogue, size_t index) const;

    const Settings& settings_;
    CRandom& random_;
    TextRules& text_;
    ShapeTest suits_;
    // The pictures of the composition being made.
    std::vector<std::string> composing_;
    FavouriteTurns turns_;
    // Where cycled order stands in each folder that a display takes its pictures from: the
    // index of its last pick among that folder's pictures.
    std::map<std::string, FolderPlace> folderPlaces_;
};

} // namespace wv
