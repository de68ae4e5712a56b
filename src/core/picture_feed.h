#pragma once
// The picture feeds a user adds by address: RSS 2.0 with <enclosure> pictures, Media RSS
// (media:content) and Atom with picture links, read by expat.
#include "online_item.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wv {

// The most pictures taken from one feed document; the rest are left out.
constexpr size_t kFeedPicturesMax = 100;
// The most bytes of a title, an author, a licence or an address kept.
constexpr size_t kFeedTextMax = 1024;

struct PictureFeed {
    // The pictures in the document's order (newest first, as feeds list them).
    std::vector<OnlineItem> pictures;
    // How long the feed may be cached, in minutes (RSS <ttl>); 0 when it does not say.
    int32_t ttlMinutes = 0;
};

// Reads a feed document. Per item or entry it takes one picture: the largest Media RSS
// media:content of medium "image" or an image type (also inside media:group), else its first
// <enclosure> (RSS) or <link rel="enclosure"> (Atom) of an image type; of those only JPEG and
// PNG types, or a JPEG or PNG name where no type is given, and only https addresses. Its title
// (media:title over the item's), author (media:credit, dc:creator, author), licence
// (media:license, media:copyright, dc:rights, Atom rights) and page (link, Atom
// rel="alternate") go with it, the page only when it is https. The document type may be
// declared, but a document that declares any entity is refused as a whole (no entity is ever
// expanded, so an entity bomb costs nothing), as is one that is not well-formed XML or is no RSS
// or Atom feed. False with reason (a short English text) then.
bool ParsePictureFeed(std::string_view document, PictureFeed& feed, std::string& reason);

} // namespace wv
