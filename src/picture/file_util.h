#pragma once
#include "files.h"

#include <cstdint>
#include <vector>

namespace wv {

// Reads the file from its start: Size() bytes in all. Throws
// Error("Stream read error") when fewer arrive, and Error("Out of system
// resources") when that many bytes cannot be held in memory.
std::vector<uint8_t> ReadWholeFile(InputFile& file);

// ReadWholeFile, but no more than the first count bytes.
std::vector<uint8_t> ReadFileStart(InputFile& file, uint64_t count);

} // namespace wv
