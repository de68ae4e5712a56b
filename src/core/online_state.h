#pragma once
// What the online pictures remember between runs, in a remembered file of their own
// (online.txt): each source's state and the ledger of the pictures fetched.
#include "online_rules.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wv {

constexpr const char* kOnlineStateFileName = "online.txt";
constexpr const char* kOnlineStateHeader = "Wallvane online pictures 1";
// The source key of the picture of the day; a feed's key is its address (always https://...).
constexpr const char* kPictureOfTheDayKey = "picture of the day";
// The most ledger entries kept: the removed ones beyond it are forgotten, oldest first.
constexpr size_t kLedgerMax = 2000;

// A picture fetched into the folder, or fetched once and removed since (by the quota or the
// user), which is then not fetched again while the ledger remembers it.
struct LedgerEntry {
    // The file's name in the folder (FetchedName).
    std::string name;
    uint64_t bytes = 0;
    int64_t fetchedAt = 0;
    bool removed = false;

    bool operator==(const LedgerEntry&) const = default;
};

struct OnlineState {
    std::map<std::string, SourceState> sources;
    std::vector<LedgerEntry> ledger;

    bool operator==(const OnlineState&) const = default;
    // The ledger's entry of name, or nullptr.
    LedgerEntry* Find(const std::string& name);
};

// The file's lines: "source", "picture" records of tab-separated fields. A damaged line costs
// only itself; a failure text loses its tabs and line ends.
std::vector<std::string> OnlineStateLines(const OnlineState& state);
OnlineState ReadOnlineState(const std::vector<std::string>& lines);

} // namespace wv
