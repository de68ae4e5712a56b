#pragma once
// What the program remembers between runs (the history, the excluded pictures, the round of
// no repeats): small UTF-8 text files in its folder of the local application data, a header line
// naming the kind of file, then one record a line.
#include "platform.h"
#include "settings.h"

#include <string>
#include <vector>

namespace wv {

// <local app data>\Wallvane\name, the folder of the default temporary bitmap, created when
// missing; "" when there is no such folder, and then nothing is remembered.
std::string RememberedFilePath(SettingsEnvironment& environment, const std::string& name);

// The lines after the header of the file at path. Empty when path is "", the file is missing,
// cannot be read, is larger than kRememberedFileLimit or does not start with header: a damaged
// file reads as nothing remembered, never as a failure.
std::vector<std::string> ReadRememberedLines(FileSystem& files, const std::string& path,
                                             const std::string& header);

// Replaces the file at path with header and lines, each ended by "\n", all at once: a reader
// finds the old file or the new one, never a part. Nothing happens for path "". A file that
// cannot be written keeps the old one, without a message: the program goes on with what it
// holds in memory. False when it could not be written (so that the caller tries again later).
bool WriteRememberedLines(FileSystem& files, const std::string& path, const std::string& header,
                          const std::vector<std::string>& lines);

// Larger than any file the program writes, anything larger being damage: the history is 100
// entries of a few paths each, but the round of no repeats holds a line for every picture of
// the folder shown so far, 6 MB for 100,000 pictures at paths of a usual 60 bytes. This covers
// a round of 100,000 pictures at paths of 670 bytes, or a million at 66 bytes, and stays a
// small part of a 32-bit process's memory.
constexpr uint64_t kRememberedFileLimit = 64u << 20;

} // namespace wv
