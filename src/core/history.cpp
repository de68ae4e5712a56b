#include "history.h"

#include <charconv>
#include <sstream>

namespace wv {
namespace {

// The fields of line between tabs.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// A whole number, nothing before or after it.
template <typename Number> std::optional<Number> ParseNumber(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end || text.empty())
        return std::nullopt;
    return value;
}

std::optional<DisplayPlace> ParsePlace(const std::string& text) {
    std::istringstream in(text);
    std::string x, y, width, height, more;
    if (!(in >> x >> y >> width >> height) || (in >> more))
        return std::nullopt;
    const auto px = ParseNumber<int32_t>(x), py = ParseNumber<int32_t>(y);
    const auto pw = ParseNumber<uint32_t>(width), ph = ParseNumber<uint32_t>(height);
    if (!px || !py || !pw || !ph)
        return std::nullopt;
    return DisplayPlace{*px, *py, *pw, *ph};
}

std::optional<HistoryEntry> ParseEntry(const std::string& line) {
    const std::vector<std::string> fields = Fields(line);
    HistoryEntry entry;
    if (fields[0] == "picture") {
        if (fields.size() != 2 || fields[1].empty() || fields[1] == History::kNoPicture)
            return std::nullopt;
        entry.paths.push_back(fields[1]);
        return entry;
    }
    if (fields[0] != "composed" || fields.size() < 3 || fields.size() % 2 == 0)
        return std::nullopt;
    for (size_t i = 1; i < fields.size(); i += 2) {
        const std::optional<DisplayPlace> place = ParsePlace(fields[i]);
        if (!place || fields[i + 1].empty())
            return std::nullopt;
        entry.layout.push_back(*place);
        entry.paths.push_back(fields[i + 1] == History::kNoPicture ? std::string() : fields[i + 1]);
    }
    return entry;
}

} // namespace

void History::Record(HistoryEntry entry) {
    entries_.push_back(std::move(entry));
    if (entries_.size() > kLimit)
        entries_.pop_front();
    showing_ = entries_.size() - 1;
}

void History::ReplaceShowing(HistoryEntry entry) {
    if (!entries_.empty())
        entries_[showing_] = std::move(entry);
}

const HistoryEntry* History::Showing() const {
    return entries_.empty() ? nullptr : &entries_[showing_];
}

std::optional<size_t>
History::Earlier(const std::function<bool(const HistoryEntry&)>& usable) const {
    for (size_t index = showing_; index-- > 0;) {
        if (usable(entries_[index]))
            return index;
    }
    return std::nullopt;
}

std::optional<size_t> History::Later(const std::function<bool(const HistoryEntry&)>& usable) const {
    for (size_t index = showing_ + 1; index < entries_.size(); ++index) {
        if (usable(entries_[index]))
            return index;
    }
    return std::nullopt;
}

std::vector<std::string> History::Lines() const {
    // Built by appending: GCC 12's -Wrestrict misreads "text" + std::string in 32-bit builds.
    std::vector<std::string> lines;
    if (entries_.empty())
        return lines;
    std::string showing = "showing ";
    showing += std::to_string(showing_);
    lines.push_back(std::move(showing));
    for (const HistoryEntry& entry : entries_) {
        std::string line;
        if (!entry.Composed()) {
            line = "picture\t";
            line += entry.paths.front();
            lines.push_back(std::move(line));
            continue;
        }
        line = "composed";
        for (size_t i = 0; i < entry.paths.size(); ++i) {
            const DisplayPlace& place = entry.layout[i];
            line += '\t';
            line += std::to_string(place.x);
            line += ' ';
            line += std::to_string(place.y);
            line += ' ';
            line += std::to_string(place.width);
            line += ' ';
            line += std::to_string(place.height);
            line += '\t';
            line += entry.paths[i].empty() ? kNoPicture : entry.paths[i];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

History History::FromLines(const std::vector<std::string>& lines) {
    History history;
    // The first line names the entry showing by its place among the entry lines; a first line
    // that is not one is taken as an entry line.
    size_t first = 0;
    std::optional<size_t> showing;
    if (!lines.empty() && lines[0].rfind("showing ", 0) == 0) {
        first = 1;
        showing = ParseNumber<size_t>(lines[0].substr(8));
    }
    // The kept entry that the one showing becomes.
    std::optional<size_t> showingKept;
    for (size_t i = first; i < lines.size(); ++i) {
        std::optional<HistoryEntry> entry = ParseEntry(lines[i]);
        if (entry)
            history.entries_.push_back(std::move(*entry));
        if (showing && i - first == *showing && !history.entries_.empty())
            showingKept = history.entries_.size() - 1;
    }
    if (history.entries_.empty())
        return history;
    if (showing && *showing < lines.size() - first)
        history.showing_ = showingKept.value_or(0);
    else
        history.showing_ = history.entries_.size() - 1;
    if (history.entries_.size() > kLimit) {
        const size_t dropped = history.entries_.size() - kLimit;
        history.entries_.erase(history.entries_.begin(),
                               history.entries_.begin() + static_cast<std::ptrdiff_t>(dropped));
        history.showing_ = history.showing_ > dropped ? history.showing_ - dropped : 0;
    }
    return history;
}

} // namespace wv
