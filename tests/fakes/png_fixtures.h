#pragma once
// Small PNG files made at test time with libspng's encoder, and the pieces to
// damage them with.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wv {

struct PngSpec {
    uint32_t width = 1;
    uint32_t height = 1;
    uint8_t colorType = 2; // 0 grey, 2 truecolour, 3 palette, 4 grey + alpha, 6 truecolour + alpha
    uint8_t bitDepth = 8;
    bool interlaced = false;
    // Red, green, blue per entry, for colour type 3.
    std::vector<uint8_t> palette;
    // The contents of a tRNS chunk; none when empty.
    std::vector<uint8_t> trns;
};

// Bytes of one row in PNG's own layout (samples big-endian, packed below 8 bits).
size_t PngRowBytes(const PngSpec& spec);

// Encodes rows given top down in PNG's own layout. Aborts the test program
// if the library refuses (a fault in the test).
std::vector<uint8_t> MakePng(const PngSpec& spec, const std::vector<uint8_t>& rows);

// Varied samples for every pixel of spec, in PNG's layout; palette indices
// stay below the palette's size.
std::vector<uint8_t> PngTestRows(const PngSpec& spec, uint32_t seed = 1);

// A whole chunk: length, type, data and the checksum over type and data.
std::vector<uint8_t> PngChunk(const std::string& type, const std::vector<uint8_t>& data);
// PngChunk with a length field that says length instead: a chunk that claims more (or less)
// than it holds.
std::vector<uint8_t> PngChunkClaiming(const std::string& type, uint32_t length,
                                      const std::vector<uint8_t>& data);
// Byte offset of the first chunk of the given type (its length field); npos
// when there is none.
size_t FindPngChunk(const std::vector<uint8_t>& png, const std::string& type);
// png with chunk inserted before the first IDAT chunk.
std::vector<uint8_t> InsertBeforeIdat(const std::vector<uint8_t>& png,
                                      const std::vector<uint8_t>& chunk);
// Recomputes the checksum of the chunk whose length field is at at.
void FixPngCrc(std::vector<uint8_t>& png, size_t at);
// data compressed as a zlib stream.
std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& data);

} // namespace wv
