#pragma once
// Pictures travel row by row from a decoder into a sink (the temporary bitmap
// file, or one display's area of the composite), so no full-size copy of a
// picture is ever held.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wv {

struct ImageFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitsPerPixel = 24; // 24: blue, green, red per pixel; 8: colour-table index
    // For 8 bits: the colour table, 0x00RRGGBB (blue in the low byte), as the
    // entries of a BMP colour table. Empty for 24 bits.
    std::vector<uint32_t> colorTable;
};

class ImageSink {
public:
    virtual ~ImageSink() = default;
    // Called once, before the first row.
    virtual void Begin(const ImageFormat& format) = 0;
    // Row y, counted from the top; width × bitsPerPixel / 8 bytes.
    virtual void Row(uint32_t y, const uint8_t* pixels) = 0;
};

// Decodes a whole JPEG held in memory at full size with block smoothing:
// 24-bit blue-green-red when the screen had more than 8 bits per pixel at
// start-up, else 8 bits with the two-pass quantiser (236 colours, Floyd-
// Steinberg); greyscale pictures always 8 bits (one-pass, 236 greys). Four-
// component pictures (CMYK, YCCK, Adobe-inverted) are converted to colour.
// Throws Error("JPEG error #<code>") for the library's fatal errors (an empty
// input included) and Error("Out of system resources") for a picture too
// large to hold, before any large allocation.
void DecodeJpeg(const uint8_t* data, size_t size, bool screenAbove8Bits, ImageSink& sink);

// The stride of a BMP row: ((width × bits + 31) / 32) × 4.
uint64_t BmpStride(uint32_t width, int bitsPerPixel);
// The 54 bytes of file and information header plus the 4 × N bytes of the
// colour table (N = 256 whenever bitsPerPixel <= 8, the table padded with
// zero entries; 0 otherwise).
std::vector<uint8_t> BmpHeaders(uint32_t width, uint32_t height, int bitsPerPixel,
                                const std::vector<uint32_t>& colorTable);

} // namespace wv
