#include "catalogue.h"

#include "alloc_size.h"

#include <algorithm>
#include <iterator>

namespace wv {

void Catalogue::BeginFolder(std::string folder) {
    Settle();
    if (folders_.back().first == entries_.size())
        folders_.pop_back(); // a folder without entries holds no index
    folders_.push_back({std::move(folder), entries_.size()});
}

const std::string& Catalogue::FolderOf(size_t index) const {
    Settle();
    if (index >= entries_.size())
        return entries_.at(index); // throws as At
    const auto after =
        std::upper_bound(folders_.begin(), folders_.end(), index,
                         [](size_t i, const Folder& folder) { return i < folder.first; });
    return std::prev(after)->path;
}

void Catalogue::Add(std::string name) {
    // The table of names, counted in 64 bits like every allocation of a change; the names'
    // own memory, and a table that cannot grow, fail as std::bad_alloc, which the engine turns
    // into the same error.
    CheckedCount(uint64_t{entries_.size()} + 1, sizeof(std::string));
    entries_.push_back(std::move(name));
}

size_t Catalogue::Count() const {
    Settle();
    return entries_.size();
}

const std::string& Catalogue::At(size_t index) const {
    Settle();
    return entries_.at(index);
}

void Catalogue::Settle() const {
    if (sorted_ == entries_.size())
        return;
    const auto less = [this](const std::string& a, const std::string& b) {
        return text_.Compare(a, b) < 0;
    };
    // Only the last folder takes additions; the folders before it are settled.
    const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(folders_.back().first);
    const auto middle = entries_.begin() + static_cast<std::ptrdiff_t>(sorted_);
    // Stable sort and stable merge keep equal names in the order they were
    // added, the ones already present first, so the first of each run of
    // equals is the one that bisection would have kept.
    std::stable_sort(middle, entries_.end(), less);
    std::inplace_merge(first, middle, entries_.end(), less);
    const auto last =
        std::unique(first, entries_.end(), [this](const std::string& a, const std::string& b) {
            return text_.Compare(a, b) == 0;
        });
    entries_.erase(last, entries_.end());
    sorted_ = entries_.size();
}

} // namespace wv
