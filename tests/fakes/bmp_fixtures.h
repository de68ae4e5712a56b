#pragma once
// Bitmap files of every layout the bitmap reader meets, made at test time.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wv {

// The little-endian 16- and 32-bit fields of a file's bytes at offset at.
uint16_t U16(const std::vector<uint8_t>& bytes, size_t at);
uint32_t U32(const std::vector<uint8_t>& bytes, size_t at);

struct BmpSpec {
    uint32_t width = 1;
    uint32_t height = 1;
    int bits = 24;
    bool topDown = false;
    uint32_t compression = 0; // 0 BI_RGB, 3 BI_BITFIELDS
    // Red, green, blue masks for BI_BITFIELDS: after a 40-byte header,
    // inside a larger one.
    uint32_t masks[3] = {0, 0, 0};
    // 12 (OS/2 core header, 3-byte table entries), 40, 52, 56, 108 or 124.
    uint32_t headerSize = 40;
    // Colour table, 0x00RRGGBB; biClrUsed is its size unless clrUsed is set.
    std::vector<uint32_t> palette;
    int64_t clrUsed = -1;
    // Bytes left out of the last row's padding, or more (cutting pixels).
    uint32_t cutFromEnd = 0;
};

// A bitmap file. pixels holds width × height values, top row first: palette
// indices for 8 bits or fewer, the raw 16- or 32-bit pixel values, and
// 0x00RRGGBB for 24 bits.
std::vector<uint8_t> MakeBmp(const BmpSpec& spec, const std::vector<uint32_t>& pixels);

// A 24-bit bottom-up bitmap of the colours given (0x00RRGGBB, top row first).
std::vector<uint8_t> MakeBmp24(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgb);

} // namespace wv
