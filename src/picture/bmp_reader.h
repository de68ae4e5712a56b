#pragma once
// Reading Windows bitmap files of any common uncompressed layout, for
// pictures drawn into the multi-display composite.
#include "image.h"

#include <cstddef>
#include <cstdint>

namespace wv {

// Widest bitmap ReadBmp accepts; one output row of it is 3 MB.
constexpr uint32_t kMaxBmpWidth = 1u << 20;

// True when data begins like a bitmap file ("BM").
bool LooksLikeBmp(const uint8_t* data, size_t size);

// Reads the bitmap file held in data[0, size): an OS/2 core header (12 bytes)
// or an information header of 40 bytes or more (versions 2 to 5 included),
// uncompressed (BI_RGB: 1, 4, 8, 16 as 5-5-5, 24 and 32 bits) or with bit
// fields (BI_BITFIELDS: 16 and 32 bits, any masks), stored bottom-up or
// top-down. Delivers the picture to sink as 24-bit blue-green-red rows, from
// the top row down, each exactly once, then End. Palette indices past the colour table
// give black.
// Every size, offset and count in the headers is checked against size before
// anything is read or allocated: data that is not such a bitmap, declares
// more than it holds (a truncated file; only the padding of the last row may
// be missing) or is wider than kMaxBmpWidth makes it return false without
// touching sink. Otherwise it returns true, the whole picture delivered.
bool ReadBmp(const uint8_t* data, size_t size, ImageSink& sink);

} // namespace wv
