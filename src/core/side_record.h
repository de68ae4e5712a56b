#pragma once
// The side record of a fetched picture: its credit (title, author, licence, source page) in a
// small UTF-8 file beside it, "<picture's name without extension>.txt".
#include "online_item.h"

#include <string>
#include <string_view>

namespace wv {

// The longest side record read; a longer file is no record of ours.
constexpr size_t kSideRecordMax = 8 * 1024;

// The record's path for the picture at picturePath: its extension replaced by ".txt".
std::string SideRecordPath(const std::string& picturePath);

// The record's text: "Title: ...", "Author: ...", "Licence: ...", "Source: ..." lines, each
// field cleaned (CleanText) and left out when empty, the source only when it is https.
std::string WriteSideRecord(const PictureCredit& credit);

// Reads what WriteSideRecord wrote: known lines in any order (the first of each counts), lines
// ending in "\n" or "\r\n", unknown and damaged lines skipped, a source that is not https left
// out. False, credit empty, for a text longer than kSideRecordMax or with no known line.
bool ReadSideRecord(std::string_view text, PictureCredit& credit);

} // namespace wv
