#include "path_set.h"

namespace wv {

void PathSet::RemoveIf(const std::function<bool(const std::string&)>& gone) {
    for (auto it = paths_.begin(); it != paths_.end();)
        it = gone(*it) ? paths_.erase(it) : std::next(it);
}

PathSet PathSet::FromLines(const std::vector<std::string>& lines) {
    PathSet set;
    for (const std::string& line : lines) {
        if (line.empty())
            return PathSet();
        set.Add(line);
    }
    return set;
}

} // namespace wv
