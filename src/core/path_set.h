#pragma once
// A set of picture paths that the program remembers between runs: the pictures never to show
// again, the favourites, and those shown in the round of no repeats. Paths are compared exactly: a
// picture renamed or moved is another picture.
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace wv {

class PathSet {
public:
    void Add(const std::string& path) { paths_.insert(path); }
    void Remove(const std::string& path) { paths_.erase(path); }
    bool Contains(const std::string& path) const { return paths_.count(path) != 0; }
    size_t Count() const { return paths_.size(); }
    void Clear() { paths_.clear(); }
    // Removes every path for which gone is true.
    void RemoveIf(const std::function<bool(const std::string&)>& gone);

    // The remembered file's lines: one path each, sorted.
    std::vector<std::string> Lines() const { return {paths_.begin(), paths_.end()}; }
    // The set of those lines; empty when a line is empty (damage: no path is).
    static PathSet FromLines(const std::vector<std::string>& lines);

private:
    std::set<std::string> paths_;
};

// The remembered files' names and first lines.
constexpr const char* kExclusionsFileName = "excluded.txt";
constexpr const char* kExclusionsHeader = "Wallvane excluded pictures 1";
constexpr const char* kRoundFileName = "round.txt";
constexpr const char* kRoundHeader = "Wallvane pictures shown in this round 1";
constexpr const char* kFavouritesFileName = "favourites.txt";
constexpr const char* kFavouritesHeader = "Wallvane favourite pictures 1";

} // namespace wv
