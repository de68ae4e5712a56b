#pragma once
// The pictures of one change, folder by folder in the list's order: within each
// folder, names relative to it, ascending by the user locale's collation with
// case ignored, without duplicates.
#include "platform.h"

#include <cstddef>
#include <string>
#include <vector>

namespace wv {

// Reads like a list that is sorted at every moment: an entry that compares
// equal (TextRules::Compare gives 0) to one already present adds nothing, and
// the entry present stays. That is what inserting each name at its place found
// by bisection gives.
//
// Bisection costs a move of half the list per insertion, quadratic for a large
// folder tree. Instead, Add only appends; the first read after some additions
// sorts the new names with a stable sort, merges them behind their equals
// already present and then keeps the first of every run of equal names, in
// O(n log n). For a collation that is a strict weak order (as the user
// locale's is) the result is exactly the bisection result. Only a collation
// whose equality is not transitive could make the two differ, in which one
// bisection would also depend on the order of additions in ways no user could
// predict; this class does not try to mimic that.
class Catalogue {
public:
    explicit Catalogue(TextRules& text) : text_(text) {}
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Starts the entries of folder: the names added from now on are relative to it, and come
    // after every entry of the folders begun before, sorted among themselves. Names added
    // before any folder is begun belong to the folder "".
    void BeginFolder(std::string folder);
    void Add(std::string name);
    // The number of distinct entries.
    size_t Count() const;
    // Entry index (0 is the first in order); index must be below Count().
    const std::string& At(size_t index) const;
    const std::string& operator[](size_t index) const { return At(index); }
    // The folder the entry at index came from.
    const std::string& FolderOf(size_t index) const;

private:
    void Settle() const;

    // Each folder keeps its names in a table of its own, so that a catalogue of several folders
    // grows as each folder's would alone: one table of every folder's names would be copied,
    // whole, each time it outgrew its room, and would hold the old and the new room at once.
    struct Folder {
        std::string path;
        size_t first; // the catalogue's index of its first entry
        // entries[0, sorted_) is sorted and free of duplicates; in the last folder the rest are
        // additions in the order they came.
        std::vector<std::string> entries;
    };

    // The folder that holds the catalogue's entry at index; index must be below Count().
    const Folder& FolderAt(size_t index) const;

    TextRules& text_;
    // In the order they were begun; never empty. Only the last one takes additions.
    mutable std::vector<Folder> folders_ = {{std::string(), 0, {}}};
    mutable size_t sorted_ = 0;
};

// The full path of the entry name of folder: folder\name.
std::string PathIn(const std::string& folder, const std::string& name);
// The full path of the catalogue's entry at index (below Count()): PathIn its folder, where
// the entries of no folder are imageFolder's.
std::string PathOf(const Catalogue& catalogue, size_t index, const std::string& imageFolder);

} // namespace wv
