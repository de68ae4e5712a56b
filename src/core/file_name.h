#pragma once
#include "picture_format.h"
#include "platform.h"

#include <string>
#include <vector>

namespace wv {

// The extension of path: from the last "." that stands after the last "\" or
// ":", the dot included; "" when there is none. Double-byte characters of the
// ANSI code page count as one character, so a trail byte that happens to be
// "\" or ":" ends nothing. UTF-8 needs no such care, and text reports no lead
// bytes for it: no byte of its multi-byte sequences is ASCII. Case is kept.
std::string FileExtension(const std::string& path, TextRules& text);

// The format of formats that path's own extension (FileExtension, case ignored by text) names;
// nullptr when none. A name that a row's search pattern lets in is not of the row for that
// ("x.jp.reg" matches "*.jp*g", but its extension is ".reg").
const PictureFormat* FormatNamedBy(const PictureFormatTable& formats, const std::string& path,
                                   TextRules& text);

// The name of path inside folder ("Sub\\a.jpg" for "<folder>\\Sub\\a.jpg"), as the catalogue
// names it; path itself when it lies outside folder.
std::string NameInFolder(const std::string& path, const std::string& folder);
// NameInFolder for the first of folders that holds path; path itself when none does.
std::string NameInFolders(const std::string& path, const std::vector<std::string>& folders);

} // namespace wv
