#include "wildcard.h"

#include <cstring>

namespace wv {
namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters that cannot stand in an 8.3 name.
bool IsInvalidShortChar(char c) {
    return static_cast<unsigned char>(c) < 0x20 || std::strchr("\"*+,./:;<=>?[\\]| ", c) != nullptr;
}

bool IsValidShortName(const std::string& name) {
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3)
        return false;
    for (const char c : base + ext)
        if (IsInvalidShortChar(c))
            return false;
    return true;
}

} // namespace

bool MatchesWildcard(const std::string& mask, const std::string& name) {
    // Greedy matching that returns to the latest "*" on a mismatch: linear in
    // practice, and never worse than mask × name.
    size_t m = 0, n = 0;
    size_t starMask = std::string::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || Fold(mask[m]) == Fold(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::string ShortNameOf(const std::string& name) {
    if (name == "." || name == ".." || IsValidShortName(name))
        return std::string();
    // The extension starts at the last dot that is neither the first nor the
    // last character.
    size_t ext = std::string::npos;
    for (size_t i = 1; i + 1 < name.size(); ++i)
        if (name[i] == '.')
            ext = i;
    std::string shortName;
    for (size_t i = 0; i < name.size() && i != ext && shortName.size() < 6; ++i)
        shortName += IsInvalidShortChar(name[i]) ? '_' : Fold(name[i]);
    shortName += "~1";
    if (ext != std::string::npos) {
        shortName += '.';
        for (size_t i = ext + 1; i < name.size() && i <= ext + 3; ++i)
            shortName += IsInvalidShortChar(name[i]) ? '_' : Fold(name[i]);
    }
    return shortName;
}

bool MatchesFileName(const std::string& mask, const std::string& longName) {
    if (MatchesWildcard(mask, longName))
        return true;
    const std::string shortName = ShortNameOf(longName);
    return !shortName.empty() && MatchesWildcard(mask, shortName);
}

} // namespace wv
