#pragma once
// The picture of the whole virtual screen that the multi-display wallpaper is
// made of: one buffer at the display's colour depth, filled with the desktop
// colour, each display's picture drawn into its area, written once as a
// bitmap file.
#include "image.h"
#include "platform.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace wv {

// Where a picture lands on one axis of its display. Source and destination
// have the same length, min(picture, display): a larger picture is cropped
// to its middle, a smaller one centred, neither scaled. Halves round down.
// The destination is relative to the display's own edge.
struct AxisPlacement {
    int64_t sourceFrom = 0, sourceTo = 0;
    int64_t destFrom = 0, destTo = 0;
};
AxisPlacement PlaceAxis(uint32_t picture, uint32_t display);

// Bits per pixel of the composite and its file for a display of the given
// depth: 32, 24 and 16 (5-5-5) as they are; 8, 4 and 1 with the display's
// palette; other depths rounded up to the next of these.
int CompositeBits(int displayBits);

class Composite {
public:
    // A composite of width × height pixels (negative sizes count as 0) for a
    // display of displayBits; palette (0x00RRGGBB, blue in the low byte) is
    // the colour table for 8 bits or fewer, cut or padded with black to 2^bits
    // entries. Throws Error("Out of system resources") when the pixels or the
    // file written from them would be too large, checked before allocating,
    // or when the memory cannot be had.
    Composite(int32_t width, int32_t height, int displayBits, std::vector<uint32_t> palette);
    ~Composite();
    Composite(const Composite&) = delete;
    Composite& operator=(const Composite&) = delete;

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    int Bits() const { return bits_; }

    // Sets every pixel to color (0x00BBGGRR; on 8 bits or fewer the nearest
    // palette entry).
    void Fill(uint32_t color) { FillArea(0, 0, width_, height_, color); }
    // The same for the pixels of the rectangle of width × height whose top-left
    // corner is at (left, top), clipped to the composite.
    void FillArea(int64_t left, int64_t top, uint32_t width, uint32_t height, uint32_t color);

    // A sink that draws the picture it is given into the area of a display
    // whose top-left corner is at (left, top) in composite pixels, of
    // displayWidth × displayHeight, by PlaceAxis on each axis. What falls
    // outside the composite is clipped; what is drawn covers what was there.
    // The sink takes 24-bit rows and 8-bit rows with a colour table; it keeps
    // no picture, only the composite's rows are written to. It must not
    // outlive the composite.
    std::unique_ptr<ImageSink> DisplayArea(int64_t left, int64_t top, uint32_t displayWidth,
                                           uint32_t displayHeight);

    // Writes the bitmap file (BmpHeaders, then the rows bottom row first)
    // to file, without committing it. File pixel (x, y) is composite pixel
    // ((x + shiftX) mod Width, (y + shiftY) mod Height), so a shift lets the
    // file start at any point of the composite and wrap around. Throws what
    // file throws.
    void Write(OutputFile& file, int64_t shiftX, int64_t shiftY) const;

private:
    class AreaSink;

    // The composite's form of a colour given as blue, green, red, written
    // to out (bytesPerPixel_ bytes).
    void Encode(uint8_t blue, uint8_t green, uint8_t red, uint8_t* out) const;
    uint8_t NearestIndex(uint8_t blue, uint8_t green, uint8_t red) const;
    uint8_t* RowPointer(uint32_t y) { return pixels_.get() + size_t{y} * rowBytes_; }
    const uint8_t* RowPointer(uint32_t y) const { return pixels_.get() + size_t{y} * rowBytes_; }

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int bits_ = 32;
    // In memory a pixel takes whole bytes: 4, 3, 2, or 1 (a palette index,
    // packed only when written).
    uint32_t bytesPerPixel_ = 4;
    size_t rowBytes_ = 0;
    std::vector<uint32_t> palette_;
    std::unique_ptr<uint8_t[]> pixels_;
};

} // namespace wv
