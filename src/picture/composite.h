#pragma once
// The picture of the whole virtual screen that the multi-display wallpaper is
// made of, at the display's colour depth: a bitmap file filled with the
// desktop colour, each display's picture drawn into its area row by row.
#include "files.h"
#include "image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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

// How many bytes of rows a composite writes at a time, at most, by default.
constexpr size_t kCompositeBandBytes = size_t{1} << 20;

class Composite {
public:
    // Starts the bitmap file of a composite of width × height pixels
    // (negative sizes count as 0) for a display of displayBits, each pixel in
    // color (0x00BBGGRR): reserves the file's length (OutputFile::Reserve),
    // writes its headers to file, and below 8 bits (where pixels share bytes,
    // which drawing reads back) every pixel, in bands of rows of at most
    // bandBytes. At 8 bits and more, the first drawing into a row writes the
    // whole row, color wherever nothing is drawn there yet, and rows that
    // follow each other in the file are written together, in bands of at
    // most bandBytes (at least one row); Finish writes the rows that nothing
    // was drawn into. So the file is made in a few large writes, and a row
    // that later drawing covers in part is never filled again. What is drawn
    // goes into file as it comes, but for the band being gathered, so the
    // composite is never whole in memory; the caller commits file once the
    // drawing is done. palette (0x00RRGGBB, blue in the low byte) is the
    // colour table for 8 bits or fewer, cut or padded with black to 2^bits
    // entries. File pixel (x, y) is composite pixel ((x + shiftX) mod width,
    // (y + shiftY) mod height), so a shift lets the file start at any point
    // of the composite and wrap around. Throws Error("Out of system
    // resources") when the file would be too large, checked before anything
    // is written.
    //
    // A file that could not be made is null: nothing is written then, and
    // the caller reports why. A failed read or write of the file is kept,
    // not thrown, and nothing more is written; Finish() throws it. So the
    // drawing of every display goes on as far as the pictures allow, and a
    // failure that the caller passes over (an unreadable pick whose display
    // it then fills) cannot hide a failed write.
    Composite(OutputFile* file, int32_t width, int32_t height, int displayBits,
              std::vector<uint32_t> palette, uint32_t color, int64_t shiftX, int64_t shiftY,
              size_t bandBytes = kCompositeBandBytes);
    ~Composite();
    Composite(const Composite&) = delete;
    Composite& operator=(const Composite&) = delete;

    // Sets the pixels of the rectangle of width × height whose top-left
    // corner is at (left, top), clipped to the composite, to color
    // (0x00BBGGRR; on 8 bits or fewer the nearest palette entry).
    void FillArea(int64_t left, int64_t top, uint32_t width, uint32_t height, uint32_t color);

    // A sink that draws the picture it is given into the area of a display
    // whose top-left corner is at (left, top) in composite pixels, of
    // displayWidth × displayHeight, by PlaceAxis on each axis. What falls
    // outside the composite is clipped; what is drawn covers what was there.
    // The sink takes 24-bit rows and 8-bit rows with a colour table; it keeps
    // one row of the picture at most. It must not outlive the composite.
    std::unique_ptr<ImageSink> DisplayArea(int64_t left, int64_t top, uint32_t displayWidth,
                                           uint32_t displayHeight);

    // Writes the band and, in the constructor's colour, every row that
    // nothing was drawn into, then throws the first failed read or write of
    // the file, if any.
    void Finish();

private:
    class AreaSink;

    // The composite's form of a colour given as blue, green, red, written
    // to out (bytesPerPixel_ bytes).
    void Encode(uint8_t blue, uint8_t green, uint8_t red, uint8_t* out) const;
    uint8_t NearestIndex(uint8_t blue, uint8_t green, uint8_t red) const;
    // Puts count pixels, in the composite's form, into row y from column x
    // on; x + count <= Width.
    void Put(uint32_t y, uint32_t x, uint32_t count, const uint8_t* pixels);
    // Where composite row y starts in the file.
    uint64_t RowOffset(uint32_t y) const;
    // Above 8 bits: row y in the band, in the file's order of columns, when
    // it is there or nothing has been drawn into it yet (it then joins the
    // band, holding the colour and the zero padding, the band written first
    // when the row cannot join it); nullptr when the file holds the row.
    uint8_t* BandRow(uint32_t y);
    // Writes the band's rows, if any, in one write.
    void FlushBand();
    // Above 8 bits: puts the colour into every row not drawn into, then
    // writes the band.
    void FillUndrawn();
    // The same for pixels that land next to each other in the file's row at
    // rowOffset, from file column fileX on.
    void PutInFileRow(uint64_t rowOffset, uint32_t fileX, uint32_t count, const uint8_t* pixels);
    // WriteAt, through Access.
    void Write(uint64_t offset, const uint8_t* data, size_t size);
    // Runs one reading or writing of the file, unless there is no file or
    // an access has failed; keeps the first failure.
    void Access(const std::function<void()>& access);

    OutputFile* file_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int bits_ = 32;
    // Before the file packs them, a pixel takes whole bytes: 4, 3, 2, or 1
    // (a palette index).
    uint32_t bytesPerPixel_ = 4;
    std::vector<uint32_t> palette_;
    uint64_t stride_ = 0;
    uint64_t offBits_ = 0;
    // The composite pixel at file column and row 0.
    uint32_t startX_ = 0, startY_ = 0;
    // The colour of the pixels not drawn, in the composite's form.
    uint8_t colour_[4] = {0, 0, 0, 0};
    // Above 8 bits: the rows written to the file or to the band, as runs
    // [first, end) in the order begun.
    std::vector<std::pair<uint32_t, uint32_t>> written_;
    // Above 8 bits: room for bandRows_ rows of the file; the band's rows are
    // bandCount_ composite rows from bandFirst_ on, which lie in the file one
    // after the other, upwards, so that the first fills the band's last
    // stride_ bytes and the others go before it.
    std::vector<uint8_t> band_;
    uint32_t bandRows_ = 0, bandFirst_ = 0, bandCount_ = 0;
    // A file row of the colour, zero padding included.
    std::vector<uint8_t> blankRow_;
    // Below 8 bits: a file row's bytes being put together.
    std::vector<uint8_t> packed_;
    // The message of the write that failed, empty while none has.
    std::string failure_;
};

} // namespace wv
