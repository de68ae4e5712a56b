/*
 * Builds the address of a day's feed document and turns the downloaded document into an
 * OnlineItem. Parsing goes down the JSON by chained lookups that give null, an empty string or 0
 * for a member that is missing or of the wrong type, so no step has to check the one before. Lack
 * of JSON or of a usable picture makes the parse fail; title, author, licence and page may stay
 * empty.
 */
#include "picture_of_the_day.h"

#include "picture_feed.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>

namespace wv {
namespace {

using Json = nlohmann::json;

// The member name of object, when it is an object holding it.
const Json* Member(const Json* object, const char* name) {
    if (object == nullptr || !object->is_object())
        return nullptr;
    const auto found = object->find(name);
    // The pointer leads into the parsed document and holds only as long as that document lives.
    return found == object->end() ? nullptr : &*found;
}

std::string Text(const Json* value) {
    return value != nullptr && value->is_string()
               ? CleanText(value->get<std::string>(), kFeedTextMax)
               : std::string();
}

// Negative, fractional and quoted numbers give 0, which Source rejects as a size.
uint64_t Count(const Json* value) {
    return value != nullptr && value->is_number_unsigned() ? value->get<uint64_t>() : 0;
}

// The https source of a picture member ({"source", "width", "height"}) within the pixel cap.
std::string Source(const Json* picture) {
    const std::string source = Text(Member(picture, "source"));
    const uint64_t width = Count(Member(picture, "width"));
    const uint64_t height = Count(Member(picture, "height"));
    // Dividing the cap avoids the overflow that width * height could have, and the zero test
    // before it guards the division. With height 5000 the limit is 100,000,000 / 5000 = 20000, so
    // a width of 20000 passes and 20001 does not.
    if (!IsHttpsAddress(source) || width == 0 || height == 0 ||
        width > kPictureOfTheDayPixelsMax / height)
        return {};
    return source;
}

} // namespace

std::string PictureOfTheDayAddress(int64_t seconds, const std::string& feed) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm day{};
#ifdef _WIN32
    gmtime_s(&day, &time);
#else
    gmtime_r(&time, &day);
#endif
    char date[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    std::snprintf(date, sizeof date, "/%04d/%02d/%02d", day.tm_year + 1900, day.tm_mon + 1,
                  day.tm_mday);
    return feed + date;
}

bool ParsePictureOfTheDay(std::string_view document, OnlineItem& item, std::string& reason) {
    // Emptied first, so that a failed parse leaves nothing of an earlier day in item.
    item = {};
    // The last argument turns exceptions off: bad input comes back as a discarded value.
    const Json root = Json::parse(document.begin(), document.end(), nullptr, false);
    if (root.is_discarded()) {
        reason = "not a JSON document";
        return false;
    }
    const Json* image = Member(&root, "image");
    std::string address = Source(Member(image, "image"));
    if (address.empty())
        address = Source(Member(image, "thumbnail"));
    if (address.empty()) {
        reason = "no picture today";
        return false;
    }
    item.address = address;
    std::string title = Text(Member(image, "title"));
    if (title.rfind("File:", 0) == 0)
        title.erase(0, 5);
    const size_t dot = title.rfind('.');
    // Cuts an ending of at most four characters after the dot: "Sunset.jpeg" has 11 - 6 = 5 and
    // becomes "Sunset", while "Mt. Fuji" has 8 - 2 = 6 and stays whole. A dot in first place is
    // kept, so the title is not emptied.
    if (dot != std::string::npos && dot > 0 && title.size() - dot <= 5)
        title.resize(dot);
    item.credit.title = CleanText(title, kFeedTextMax);
    const Json* artist = Member(image, "artist");
    item.credit.author = Text(Member(artist, "text"));
    if (item.credit.author.empty())
        item.credit.author = Text(Member(artist, "name"));
    item.credit.licence = Text(Member(Member(image, "license"), "type"));
    const std::string page = Text(Member(image, "file_page"));
    if (IsHttpsAddress(page))
        item.credit.page = page;
    return true;
}

} // namespace wv
