#pragma once
// The sink that stands a photo upright on its way from the decoder, by its
// Exif orientation.
#include "files.h"
#include "image.h"
#include "orientation.h"
#include "threads.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace wv {

// Makes a file that a turned picture passes through; the file is read back
// and never committed, so that it goes when it is destroyed.
using ScratchFileMaker = std::function<std::unique_ptr<OutputFile>()>;

// Stored rows of at most this many bytes are gathered before they are written
// to the scratch file as pieces of the upright rows.
constexpr size_t kTurnBandBytes = size_t{4} << 20;
// Bands are this many times larger when nothing is read back (see below).
constexpr size_t kPieceBandFactor = 3;

// Hands next the picture it is given turned or mirrored into its upright form
// by orientation: next sees the upright picture only (its size in Begin, its
// rows top down, its parts in LeastUsefulSize and ShownPart), with the same
// depth and colour table. Upright passes everything on unchanged and
// Mirrored mirrors each row as it comes. Any other orientation needs rows
// from all over the stored picture for each upright row: the part of the
// picture that next reads (ShownPart, asked of next in Begin when the
// decoder has not asked) goes through a scratch file from makeScratch,
// written in bands of at most bandBytes of stored rows as they come and
// read back from End, where every upright row goes to next before its End.
// The scratch file is made in Begin and holds the shown part once; each band
// goes into it in one write, and it is read back in groups of upright rows of
// at most bandBytes, one read for each band a group draws on. So memory stays
// at about twice bandBytes whatever the picture's size, and the calls on the
// file are few.
//
// A next that reads the whole picture and takes it in pieces of rows
// (Pieces: the bitmap file on one display) gets no rows and no scratch file.
// Each stored row that is a whole upright row goes to its place as it comes.
// Otherwise the stored rows are turned a few at a time, while they are still
// in the processor's cache, into a band of at most kPieceBandFactor ×
// bandBytes that holds the pieces of every upright row they make; a full
// band goes to next on a thread of its own, one piece per upright row, while
// the next band fills. So the picture is done soon after the decoder is,
// memory stays at about twice the band, and next gets its pieces from one
// thread at a time (this object's caller's where no thread can be had).
// Throws what the scratch file throws (Error("Stream write error"),
// Error("Stream read error")) and what next throws, also from the other
// thread, at the next call after it.
class TurnedPicture : public ImageSink {
public:
    // bandBytes: see kTurnBandBytes; at least one row is gathered.
    TurnedPicture(ImageSink& next, Orientation orientation, ScratchFileMaker makeScratch,
                  size_t bandBytes = kTurnBandBytes);
    ~TurnedPicture() override;
    TurnedPicture(const TurnedPicture&) = delete;
    TurnedPicture& operator=(const TurnedPicture&) = delete;

    void LeastUsefulSize(uint32_t& width, uint32_t& height) override;
    PictureWindow ShownPart(uint32_t width, uint32_t height) override;
    void Begin(const ImageFormat& format) override;
    void Row(uint32_t y, const uint8_t* pixels) override;
    void End() override;

private:
    // The stored picture's part that lands in the upright window.
    PictureWindow StoredPart(const PictureWindow& upright) const;
    // Writes the stored rows gathered in the band to the scratch file.
    void FlushBand();
    // Transposes columns [columnsFrom, + columns) of band rows [0, rows) of
    // band, rowBytes apart, as they lie, into out as upright rows outStride
    // bytes apart (TransposeBand).
    void Transpose(const uint8_t* band, size_t rowBytes, uint32_t rows, size_t columnsFrom,
                   size_t columns, uint8_t* out, size_t outStride) const;

    // Turning into pieces: a stored row gathered with those before it.
    void GatherRow(uint32_t y, const uint8_t* pixels);
    // Turns the gathered rows into their places in the filling band.
    void TurnGathered();
    // Hands the filling band to the writing thread, once it has written the
    // one before, and goes on with an empty one.
    void HandOverBand();
    // Each upright row's piece of a band of count stored rows from first on.
    void WriteBand(const std::vector<uint8_t>& band, uint32_t first, uint32_t count);
    // The writing thread: writes each band handed over until told to stop.
    void WriteBands();
    // Lets the writing thread finish the band it has, ends it, and throws
    // what it failed with, if anything (unless quietly).
    void StopWriting(bool quietly);

    // Stored rows gathered before they are turned into the band: 96 bytes
    // of each upright row's piece at a time, so that most cache lines of the
    // band are written whole in one pass (16 rows took 5 % more processor
    // time for a 24-megapixel photo, with the same wall time).
    static constexpr uint32_t kGatheredRows = 32;

    ImageSink& next_;
    Orientation orientation_;
    ScratchFileMaker makeScratch_;
    size_t bandBytes_;
    bool swaps_ = false;
    bool flipAcross_ = false; // upright columns run against the stored axis they come from
    bool flipDown_ = false;   // upright rows likewise
    uint32_t storedWidth_ = 0, storedHeight_ = 0;
    uint32_t uprightWidth_ = 0, uprightHeight_ = 0;
    bool windowKnown_ = false;
    PictureWindow window_; // the upright part that next reads
    PictureWindow stored_; // the stored part that lands in window_
    size_t pixelBytes_ = 3;
    RowPieces* pieces_ = nullptr; // next's, when the picture goes to it in pieces
    std::unique_ptr<OutputFile> scratch_;
    // What one band left in the scratch file: the pieces of upright rows
    // [rowsFrom, rowsFrom + rows), each of columns [columnsFrom, + columns),
    // one after the other from offset.
    struct ScratchBlock {
        uint64_t offset = 0;
        uint32_t rowsFrom = 0, rows = 0, columnsFrom = 0, columns = 0;
    };
    std::vector<ScratchBlock> blocks_;
    uint64_t scratchEnd_ = 0;
    std::vector<uint8_t> block_; // the band as it goes into the scratch file
    std::vector<uint8_t> band_;  // stored rows, stored_'s columns only; in
                                 // pieces, the filling band: upright row k's
                                 // piece at k × slotBytes_
    uint32_t bandRows_ = 0, bandFirst_ = 0, bandCount_ = 0;
    std::vector<uint8_t> row_; // one upright row (or stored row, mirrored) being put together

    // Turning into pieces.
    size_t slotBytes_ = 0;          // bandRows_ pixels: one upright row's piece of a band
    std::vector<uint8_t> gathered_; // kGatheredRows stored rows
    uint32_t gatheredCount_ = 0;
    // The band the writing thread has, while busy_.
    std::vector<uint8_t> writing_;
    uint32_t writingFirst_ = 0, writingCount_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    Lock lock_;
    Condition changed_;
    Thread writer_;
};

} // namespace wv
