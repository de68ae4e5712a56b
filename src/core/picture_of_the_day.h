#pragma once
// Wikimedia Commons' picture of the day, through Wikimedia's featured-content feed: a JSON
// document per day whose "image" member names the picture, its file page, artist and licence.
#include "online_item.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wv {

// The largest picture taken from the document: a bigger original is fetched as its thumbnail.
constexpr uint64_t kPictureOfTheDayPixelsMax = 100'000'000;

// Wikimedia's featured-content feed, to which the day's date is added.
constexpr const char* kPictureOfTheDayFeed =
    "https://api.wikimedia.org/feed/v1/wikipedia/en/featured";

// The feed's address for the day of calendar time seconds (UTC): feed, "/" and the date, e.g.
// "https://api.wikimedia.org/feed/v1/wikipedia/en/featured/2027/01/03".
std::string PictureOfTheDayAddress(int64_t seconds, const std::string& feed = kPictureOfTheDayFeed);

// Reads the day's document: image.image.source (image.thumbnail.source when the original is
// larger than kPictureOfTheDayPixelsMax or missing), both https only; title from image.title
// without its "File:" prefix and extension, author image.artist.text (else .name), licence
// image.license.type, page image.file_page (https only). False with reason (a short English
// text) when the document is no JSON or has no picture.
bool ParsePictureOfTheDay(std::string_view document, OnlineItem& item, std::string& reason);

} // namespace wv
