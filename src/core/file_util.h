#pragma once
#include "platform.h"

#include <cstdint>
#include <vector>

namespace wv {

// Reads the file from its current position: Size() bytes in all. Throws
// Error("Stream read error") when fewer arrive, and Error("Out of system
// resources") when that many bytes cannot be held in memory.
std::vector<uint8_t> ReadWholeFile(InputFile& file);

} // namespace wv
