#include "online_state.h"

#include "online_item.h"

#include <charconv>
#include <string_view>

namespace wv {
namespace {

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

template <typename Number> bool Parse(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool NameOfOurs(std::string_view name) {
    if (name.size() != 20 || (name.substr(16) != ".jpg" && name.substr(16) != ".png"))
        return false;
    for (const char c : name.substr(0, 16))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

LedgerEntry* OnlineState::Find(const std::string& name) {
    for (LedgerEntry& entry : ledger)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

std::vector<std::string> OnlineStateLines(const OnlineState& state) {
    std::vector<std::string> lines;
    for (const auto& [key, source] : state.sources) {
        lines.push_back("source\t" + key + "\t" + std::to_string(source.lastAttempt) + "\t" +
                        std::to_string(source.lastSuccess) + "\t" +
                        std::to_string(source.failures) + "\t" + std::to_string(source.ttlMinutes) +
                        "\t" + std::to_string(source.fetched) + "\t" +
                        CleanText(source.failure, 200));
    }
    for (const LedgerEntry& entry : state.ledger) {
        lines.push_back("picture\t" + entry.name + "\t" + std::to_string(entry.bytes) + "\t" +
                        std::to_string(entry.fetchedAt) + "\t" + (entry.removed ? "1" : "0"));
    }
    return lines;
}

OnlineState ReadOnlineState(const std::vector<std::string>& lines) {
    OnlineState state;
    for (const std::string& line : lines) {
        const std::vector<std::string_view> fields = Fields(line);
        if (fields[0] == "source" && fields.size() == 8) {
            SourceState source;
            const std::string key(fields[1]);
            if (key.empty() || !Parse(fields[2], source.lastAttempt) ||
                !Parse(fields[3], source.lastSuccess) || !Parse(fields[4], source.failures) ||
                !Parse(fields[5], source.ttlMinutes) || !Parse(fields[6], source.fetched) ||
                source.failures < 0 || source.ttlMinutes < 0 || source.fetched < 0)
                continue;
            source.failure = CleanText(std::string(fields[7]), 200);
            state.sources[key] = source;
        } else if (fields[0] == "picture" && fields.size() == 5) {
            LedgerEntry entry;
            entry.name = std::string(fields[1]);
            if (!NameOfOurs(entry.name) || !Parse(fields[2], entry.bytes) ||
                !Parse(fields[3], entry.fetchedAt) || (fields[4] != "0" && fields[4] != "1") ||
                state.Find(entry.name) != nullptr || state.ledger.size() >= kLedgerMax)
                continue;
            entry.removed = fields[4] == "1";
            state.ledger.push_back(std::move(entry));
        }
    }
    return state;
}

} // namespace wv
