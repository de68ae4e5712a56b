/*
 * Vets what comes from outside before the rest of the program uses it. One function decides
 * whether an address may be fetched, the other makes foreign text fit for a single line of limited
 * length.
 */
#include "online_item.h"

#include <cctype>

namespace wv {

bool IsHttpsAddress(const std::string& address) {
    static const char kScheme[] = "https://";
    constexpr size_t kLength = sizeof kScheme - 1;
    // An address that is only the scheme, 8 characters, ends here, so address[kLength] below is a
    // real character.
    if (address.size() <= kLength)
        return false;
    for (size_t i = 0; i < kLength; ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != kScheme[i])
            return false;
    const char host = address[kLength];
    return host != '/' && host != '?' && host != '#' &&
           address.find_first_of(" \t\r\n", 0) == std::string::npos;
}

std::string CleanText(const std::string& text, size_t maxBytes) {
    std::string clean;
    bool space = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || byte == ' ') {
            space = !clean.empty();
            continue;
        }
        // A space is written only when another character follows it, which drops trailing ones: "
        // a \n b " becomes "a b".
        if (space)
            clean += ' ';
        space = false;
        clean += c;
    }
    if (clean.size() > maxBytes) {
        size_t end = maxBytes;
        // Back over continuation bytes to the start of the character that does not fit.
        while (end > 0 && (static_cast<unsigned char>(clean[end]) & 0xC0) == 0x80)
            --end;
        clean.resize(end);
        // The cut can fall just after a space, so the end is trimmed again.
        while (!clean.empty() && clean.back() == ' ')
            clean.pop_back();
    }
    return clean;
}

} // namespace wv
