#pragma once
// The pictures shown, newest last, and which of them shows now: what Previous Picture goes back
// through and Change Now goes forward through before it picks a new picture.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wv {

// A display's place on the desktop when a composition was made for it.
struct DisplayPlace {
    int32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
    bool operator==(const DisplayPlace&) const = default;
};

// What one change showed: one picture (one path, no layout), or one picture per display (each
// display's path, and in layout the place it was composed for, one per path). A display of a
// composition that had no picture (a display that came while the folder showed none) has the
// path "" and shows the desktop colour.
struct HistoryEntry {
    std::vector<std::string> paths;
    std::vector<DisplayPlace> layout;
    // The index of the last picture in the catalogue it was picked from, -1 when not known: held
    // in memory only (the file has none), so that showing the entry again can spare a scan
    // while the picture is still there. No part of what the entry shows, so not compared.
    int32_t lastIndex = -1;

    bool Empty() const { return paths.empty(); }
    bool Composed() const { return !layout.empty(); }
    bool operator==(const HistoryEntry& other) const {
        return paths == other.paths && layout == other.layout;
    }
};

class History {
public:
    // The entries kept: recording one more drops the oldest.
    static constexpr size_t kLimit = 100;
    // The remembered file's name and first line.
    static constexpr const char* kFileName = "history.txt";
    static constexpr const char* kHeader = "Wallvane history 1";
    // How the file names a display of a composition that has no picture: no path can be this,
    // as Windows allows neither "<" nor ">" in a name.
    static constexpr const char* kNoPicture = "<none>";

    // Adds entry (not empty) as the newest and makes it the one showing.
    void Record(HistoryEntry entry);
    size_t Count() const { return entries_.size(); }
    const HistoryEntry& At(size_t index) const { return entries_.at(index); }
    // The entry showing; null before the first.
    const HistoryEntry* Showing() const;
    // The nearest entry before (Earlier) or after (Later) the one showing that usable accepts;
    // none when there is no such entry.
    std::optional<size_t> Earlier(const std::function<bool(const HistoryEntry&)>& usable) const;
    std::optional<size_t> Later(const std::function<bool(const HistoryEntry&)>& usable) const;
    // Makes the entry at index (below Count()) the one showing.
    void ShowAt(size_t index) { showing_ = index; }
    // The entry showing becomes entry (not empty), as when its pictures were composed again for
    // other displays; nothing before the first entry.
    void ReplaceShowing(HistoryEntry entry);

    // The remembered file's lines: "showing <index>", then one line for each entry, oldest
    // first: "picture\t<path>" or "composed" and, for each display, "\t<x> <y> <width>
    // <height>\t<path>" (kNoPicture for a display without one). No path holds a tab or a line
    // break: Windows allows neither in a name.
    std::vector<std::string> Lines() const;
    // The history those lines describe. A damaged line costs only itself: the entries of the
    // others are kept (the newest kLimit of them), and the one showing stays the one showing,
    // else the nearest before it, else the first; with no usable first line, the newest.
    static History FromLines(const std::vector<std::string>& lines);

private:
    std::deque<HistoryEntry> entries_;
    size_t showing_ = 0;
};

} // namespace wv
