#pragma once
// A picture a source offers, and the credit that goes with it into its side record.
#include <string>

namespace wv {

// Who made a fetched picture and where it comes from: what its side record keeps and what the
// program shows of it. Any field may be empty.
struct PictureCredit {
    std::string title;
    std::string author;
    std::string licence;
    // The picture's page on its site: an https address, or empty.
    std::string page;

    bool operator==(const PictureCredit&) const = default;
};

// One picture a feed or the picture of the day names.
struct OnlineItem {
    // Where the picture itself is: always an https address.
    std::string address;
    PictureCredit credit;
};

// True when address starts with "https://" (the scheme in any case) and has a host.
bool IsHttpsAddress(const std::string& address);

// text with control characters (below 0x20, 0x7F) turned into spaces, runs of white space made
// one space, trimmed, and cut to at most maxBytes without splitting a UTF-8 character.
std::string CleanText(const std::string& text, size_t maxBytes);

} // namespace wv
