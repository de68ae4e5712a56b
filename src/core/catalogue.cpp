#include "catalogue.h"

#include "alloc_size.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace wv {

void Catalogue::BeginFolder(std::string folder) {
    Settle();
    const size_t count = Count();
    if (folders_.back().entries.empty())
        folders_.pop_back(); // a folder without entries holds no index
    folders_.push_back({std::move(folder), count, {}});
    sorted_ = 0;
}

const Catalogue::Folder& Catalogue::FolderAt(size_t index) const {
    Settle();
    // The last folder first: it is the only one of a catalogue of one folder.
    const Folder& last = folders_.back();
    if (index >= last.first) {
        if (index - last.first >= last.entries.size())
            throw std::out_of_range("Catalogue: no entry at this index");
        return last;
    }
    const auto after =
        std::upper_bound(folders_.begin(), folders_.end(), index,
                         [](size_t i, const Folder& folder) { return i < folder.first; });
    return *std::prev(after);
}

const std::string& Catalogue::FolderOf(size_t index) const { return FolderAt(index).path; }

void Catalogue::Add(std::string name) {
    // The table of names, counted in 64 bits like every allocation of a change; the names'
    // own memory, and a table that cannot grow, fail as std::bad_alloc, which the engine turns
    // into the same error.
    std::vector<std::string>& entries = folders_.back().entries;
    CheckedCount(uint64_t{entries.size()} + 1, sizeof(std::string));
    entries.push_back(std::move(name));
}

size_t Catalogue::Count() const {
    Settle();
    return folders_.back().first + folders_.back().entries.size();
}

const std::string& Catalogue::At(size_t index) const {
    const Folder& folder = FolderAt(index);
    return folder.entries[index - folder.first];
}

void Catalogue::Settle() const {
    // Only the last folder takes additions; the folders before it are settled.
    std::vector<std::string>& entries = folders_.back().entries;
    if (sorted_ == entries.size())
        return;
    const auto less = [this](const std::string& a, const std::string& b) {
        return text_.Compare(a, b) < 0;
    };
    const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(sorted_);
    // Stable sort and stable merge keep equal names in the order they were
    // added, the ones already present first, so the first of each run of
    // equals is the one that bisection would have kept.
    std::stable_sort(middle, entries.end(), less);
    std::inplace_merge(entries.begin(), middle, entries.end(), less);
    const auto last = std::unique(
        entries.begin(), entries.end(),
        [this](const std::string& a, const std::string& b) { return text_.Compare(a, b) == 0; });
    entries.erase(last, entries.end());
    sorted_ = entries.size();
}

std::string PathIn(const std::string& folder, const std::string& name) {
    return folder + "\\" + name;
}

std::string PathOf(const Catalogue& catalogue, size_t index, const std::string& imageFolder) {
    const std::string& folder = catalogue.FolderOf(index);
    return PathIn(folder.empty() ? imageFolder : folder, catalogue[index]);
}

} // namespace wv
