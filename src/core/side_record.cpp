#include "side_record.h"

#include "picture_feed.h"

#include <array>
#include <utility>

namespace wv {
namespace {

using Field = std::string PictureCredit::*;
const std::array<std::pair<std::string_view, Field>, 4> kFields = {{
    {"Title: ", &PictureCredit::title},
    {"Author: ", &PictureCredit::author},
    {"Licence: ", &PictureCredit::licence},
    {"Source: ", &PictureCredit::page},
}};

} // namespace

std::string SideRecordPath(const std::string& picturePath) {
    const size_t dot = picturePath.rfind('.');
    const size_t separator = picturePath.find_last_of("\\/");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return picturePath + ".txt";
    return picturePath.substr(0, dot) + ".txt";
}

std::string WriteSideRecord(const PictureCredit& credit) {
    std::string text;
    for (const auto& [key, field] : kFields) {
        const std::string value = CleanText(credit.*field, kFeedTextMax);
        if (value.empty() || (field == &PictureCredit::page && !IsHttpsAddress(value)))
            continue;
        text.append(key).append(value).append("\r\n");
    }
    return text;
}

bool ReadSideRecord(std::string_view text, PictureCredit& credit) {
    credit = {};
    if (text.size() > kSideRecordMax)
        return false;
    bool known = false;
    std::array<bool, kFields.size()> seen{};
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        for (size_t i = 0; i < kFields.size(); ++i) {
            const auto& [key, field] = kFields[i];
            if (seen[i] || line.substr(0, key.size()) != key)
                continue;
            seen[i] = true;
            std::string value = CleanText(std::string(line.substr(key.size())), kFeedTextMax);
            if (field == &PictureCredit::page && !IsHttpsAddress(value))
                value.clear();
            credit.*field = std::move(value);
            known = true;
        }
    }
    if (!known)
        credit = {};
    return known;
}

} // namespace wv
