#pragma once
// The picture of the whole virtual screen that the multi-display wallpaper is
// made of, at the display's colour depth: a bitmap file filled with the
// desktop colour, each display's picture drawn into its area row by row.
#include "files.h"
#include "image.h"
#include "threads.h"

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
    //
    // Display areas and FillArea may draw from several threads at once,
    // each into its own part of the composite: the pixels drawn from two
    // threads at the same time must not overlap (where they do, which one
    // shows is not decided). Each writer gathers fresh rows in a band of
    // its own, the others put their parts of those rows into it, and the
    // file is read and written by one thread at a time, so file needs no
    // care of its own for threads.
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
    // one row of the picture and, above 8 bits, one band of rows at most,
    // which it writes when it goes. It must not outlive the composite, and
    // is used from one thread at a time.
    std::unique_ptr<ImageSink> DisplayArea(int64_t left, int64_t top, uint32_t displayWidth,
                                           uint32_t displayHeight);

    // Writes the bands and, in the constructor's colour, every row that
    // nothing was drawn into, then throws the first failed read or write of
    // the file, if any. Called once no display area draws any more.
    void Finish();

private:
    class AreaSink;
    class HeldLock;

    // Above 8 bits: room for bandRows_ rows of the file, gathered by one
    // writer; its rows are count composite rows from first on, which lie in
    // the file one after the other, upwards, so that the first fills the
    // band's last stride_ bytes and the others go before it. While flushing,
    // the rows are being written and nobody puts anything into them.
    struct Band {
        std::vector<uint8_t> rows;
        uint32_t first = 0, count = 0;
        bool flushing = false;
    };
    // What rowBand_ holds for a row that is in no band: nothing drawn into
    // it yet, or written to the file whole.
    static constexpr int32_t kRowFresh = -1;
    static constexpr int32_t kRowInFile = -2;

    // The composite's form of a colour given as blue, green, red, written
    // to out (bytesPerPixel_ bytes).
    void Encode(uint8_t blue, uint8_t green, uint8_t red, uint8_t* out) const;
    uint8_t NearestIndex(uint8_t blue, uint8_t green, uint8_t red) const;
    // A band of its own for one writer (a display area, a fill), by its
    // number; nothing is allocated below 8 bits.
    size_t AddBand();
    // Writes the band's rows and lets its memory go.
    void RetireBand(size_t band);
    // Puts count pixels, in the composite's form, into row y from column x
    // on; x + count <= Width. A row not drawn into before joins the band of
    // number band (written first when the row cannot join it).
    void Put(size_t band, uint32_t y, uint32_t x, uint32_t count, const uint8_t* pixels);
    // Where composite row y starts in the file.
    uint64_t RowOffset(uint32_t y) const;
    // Above 8 bits, with lock_ held: row y, in the file's order of columns,
    // in the band that holds it, or, when nothing has been drawn into it
    // yet, in band (it then joins it, holding the colour and the zero
    // padding); nullptr when the file holds the row. Waits while the row's
    // band is being written; may let go of lock_ meanwhile.
    uint8_t* BandRow(HeldLock& held, size_t band, uint32_t y);
    // With lock_ held: writes the band's rows, if any, in one write, letting
    // go of lock_ during the write.
    void FlushBand(HeldLock& held, Band& band);
    // Above 8 bits: puts the colour into every row not drawn into, then
    // writes the band.
    void FillUndrawn();
    // The same for pixels that land next to each other in the file's row at
    // rowOffset, from file column fileX on.
    void PutInFileRow(uint64_t rowOffset, uint32_t fileX, uint32_t count, const uint8_t* pixels);
    // WriteAt, through Access.
    void Write(uint64_t offset, const uint8_t* data, size_t size);
    // Runs one reading or writing of the file, unless there is no file or
    // an access has failed; keeps the first failure. One at a time.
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
    uint32_t bandRows_ = 0;
    // A file row of the colour, zero padding included.
    std::vector<uint8_t> blankRow_;

    // Guards what follows: the rows' state and the bands, and below 8 bits
    // every drawing (pixels share bytes there, which drawing reads back).
    Lock lock_;
    // Woken when a band has been written while someone waits for one.
    Condition flushed_;
    uint32_t waiting_ = 0;
    // Above 8 bits, for each composite row: the number of the band that
    // holds it, or kRowFresh, or kRowInFile.
    std::vector<int32_t> rowBand_;
    std::vector<std::unique_ptr<Band>> bands_;
    // Below 8 bits: a file row's bytes being put together.
    std::vector<uint8_t> packed_;

    // Guards the file's accesses and failure_.
    Lock fileLock_;
    // The message of the write that failed, empty while none has.
    std::string failure_;
};

} // namespace wv
