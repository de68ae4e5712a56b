#include "turned_picture.h"

#include "alloc_size.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace wv {
namespace {

// Copies count pixels of N bytes, the i-th from in + i × step, to out one
// after the other; the pixel size is known to the compiler, so that each
// copy is a move or two rather than a call.
template <size_t N>
void GatherPixels(const uint8_t* in, ptrdiff_t step, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i, in += step, out += N)
        std::memcpy(out, in, N);
}

// The same for pixels of pixelBytes (3 or 1); a negative step walks backwards
// from in.
void Gather(const uint8_t* in, ptrdiff_t step, uint8_t* out, size_t count, size_t pixelBytes) {
    if (pixelBytes == 3)
        GatherPixels<3>(in, step, out, count);
    else
        GatherPixels<1>(in, step, out, count);
}

// Writes the columns of a band of rows (rows × columns pixels of N bytes,
// rows rowBytes apart) as rows of out, outStride bytes apart, each column
// top down, or bottom up when upward; the columns right to left when
// leftward. A few columns at a time, so that each band row is read in
// pieces a cache line long and the columns being written stay in the cache.
// This takes any size; TransposeBand3 below is the quick way for the usual
// one.
template <size_t N>
void TransposeBand(const uint8_t* band, size_t rowBytes, uint32_t rows, size_t columns, bool upward,
                   bool leftward, uint8_t* out, size_t outStride) {
    constexpr size_t kTile = 16;
    const size_t columnBytes = outStride;
    for (size_t first = 0; first < columns; first += kTile) {
        const size_t count = std::min(kTile, columns - first);
        for (uint32_t i = 0; i < rows; ++i) {
            const uint8_t* in = band + size_t{upward ? rows - 1 - i : i} * rowBytes;
            uint8_t* at = out + size_t{i} * N;
            for (size_t k = first; k < first + count; ++k) {
                const size_t x = leftward ? columns - 1 - k : k;
                std::memcpy(at + k * columnBytes, in + x * N, N);
            }
        }
    }
}

// band must be readable for this many bytes past its last pixel for
// TransposeBand3.
constexpr size_t kTransposeMargin = 1;

// TransposeBand<3> in tiles of 8 × 8 pixels, each pixel moved as four bytes
// (one load and one store rather than a move of two bytes and one of one).
// The ragged edges go the plain way.
void TransposeBand3(const uint8_t* band, size_t rowBytes, uint32_t rows, size_t columns,
                    bool upward, bool leftward, uint8_t* out, size_t outStride) {
    constexpr uint32_t kTile = 8;
    const size_t columnBytes = outStride;
    const uint32_t fullRows = rows - rows % kTile;
    const size_t fullColumns = columns - columns % kTile;
    const ptrdiff_t rowStep =
        upward ? -static_cast<ptrdiff_t>(rowBytes) : static_cast<ptrdiff_t>(rowBytes);
    const ptrdiff_t pixelStep = leftward ? -3 : 3;
    uint32_t tile[kTile][kTile]; // [column][row]
    for (size_t k0 = 0; k0 < fullColumns; k0 += kTile) {
        const size_t x0 = leftward ? columns - 1 - k0 : k0;
        for (uint32_t i0 = 0; i0 < fullRows; i0 += kTile) {
            const uint8_t* in = band + size_t{upward ? rows - 1 - i0 : i0} * rowBytes + x0 * 3;
            for (uint32_t i = 0; i < kTile; ++i, in += rowStep) {
                const uint8_t* pixel = in;
                for (uint32_t k = 0; k < kTile; ++k, pixel += pixelStep)
                    std::memcpy(&tile[k][i], pixel, 4);
            }
            uint8_t* at = out + k0 * columnBytes + size_t{i0} * 3;
            for (uint32_t k = 0; k < kTile; ++k, at += columnBytes) {
                // Each store's fourth byte is overwritten by the next; the
                // last pixel is moved as three, as the column may end there.
                for (uint32_t i = 0; i + 1 < kTile; ++i)
                    std::memcpy(at + i * 3, &tile[k][i], 4);
                std::memcpy(at + (kTile - 1) * 3, &tile[k][kTile - 1], 3);
            }
        }
    }
    // The rows below the last whole tile, for the tiled columns; then the
    // columns right of those, whole.
    for (size_t k = 0; k < fullColumns; ++k) {
        const size_t x = leftward ? columns - 1 - k : k;
        for (uint32_t i = fullRows; i < rows; ++i) {
            const uint8_t* in = band + size_t{upward ? rows - 1 - i : i} * rowBytes;
            std::memcpy(out + k * columnBytes + size_t{i} * 3, in + x * 3, 3);
        }
    }
    if (fullColumns < columns) {
        // Upright columns [fullColumns, columns) are stored columns
        // [0, rest) when leftward, else [fullColumns, columns).
        const size_t rest = columns - fullColumns;
        const uint8_t* from = leftward ? band : band + fullColumns * 3;
        TransposeBand<3>(from, rowBytes, rows, rest, upward, leftward,
                         out + fullColumns * columnBytes, outStride);
    }
}

// Copies count pixels of pixelBytes each, from in to out, in reverse order.
void CopyReversed(const uint8_t* in, uint8_t* out, size_t count, size_t pixelBytes) {
    const ptrdiff_t step = static_cast<ptrdiff_t>(pixelBytes);
    Gather(in + (count - 1) * pixelBytes, -step, out, count, pixelBytes);
}

} // namespace

TurnedPicture::TurnedPicture(ImageSink& next, Orientation orientation, ScratchFileMaker makeScratch,
                             size_t bandBytes)
    : next_(next), orientation_(orientation), makeScratch_(std::move(makeScratch)),
      bandBytes_(bandBytes), swaps_(SwapsAxes(orientation)) {
    // Upright (u, v) of stored (x, y): (a, b) = swaps ? (y, x) : (x, y), then
    // u = flipAcross ? width - 1 - a : a and v = flipDown ? height - 1 - b : b.
    switch (orientation) {
    case Orientation::Mirrored:
    case Orientation::TurnedRight:
        flipAcross_ = true;
        break;
    case Orientation::UpsideDown:
    case Orientation::Transversed:
        flipAcross_ = true;
        flipDown_ = true;
        break;
    case Orientation::Flipped:
    case Orientation::TurnedLeft:
        flipDown_ = true;
        break;
    default:
        break;
    }
}

TurnedPicture::~TurnedPicture() { StopWriting(true); }

void TurnedPicture::LeastUsefulSize(uint32_t& width, uint32_t& height) {
    if (swaps_) {
        next_.LeastUsefulSize(height, width);
        return;
    }
    next_.LeastUsefulSize(width, height);
}

PictureWindow TurnedPicture::StoredPart(const PictureWindow& upright) const {
    // The ranges of a and b that land in the window, then on the stored axes.
    uint32_t aFrom = upright.left, aTo = upright.right;
    uint32_t bFrom = upright.top, bTo = upright.bottom;
    if (flipAcross_) {
        aFrom = uprightWidth_ - upright.right;
        aTo = uprightWidth_ - upright.left;
    }
    if (flipDown_) {
        bFrom = uprightHeight_ - upright.bottom;
        bTo = uprightHeight_ - upright.top;
    }
    if (swaps_)
        return {bFrom, aFrom, bTo, aTo};
    return {aFrom, bFrom, aTo, bTo};
}

PictureWindow TurnedPicture::ShownPart(uint32_t width, uint32_t height) {
    if (orientation_ == Orientation::Upright)
        return next_.ShownPart(width, height);
    storedWidth_ = width;
    storedHeight_ = height;
    uprightWidth_ = swaps_ ? height : width;
    uprightHeight_ = swaps_ ? width : height;
    PictureWindow asked = next_.ShownPart(uprightWidth_, uprightHeight_);
    window_.right = std::min(asked.right, uprightWidth_);
    window_.bottom = std::min(asked.bottom, uprightHeight_);
    window_.left = std::min(asked.left, window_.right);
    window_.top = std::min(asked.top, window_.bottom);
    windowKnown_ = true;
    return StoredPart(window_);
}

void TurnedPicture::Begin(const ImageFormat& format) {
    if (orientation_ == Orientation::Upright) {
        next_.Begin(format);
        return;
    }
    // A decoder that begins again after giving up starts from nothing.
    StopWriting(true);
    pieces_ = nullptr;
    scratch_.reset();
    blocks_.clear();
    scratchEnd_ = 0;
    bandCount_ = gatheredCount_ = 0;
    if (!windowKnown_ || format.width != storedWidth_ || format.height != storedHeight_)
        ShownPart(format.width, format.height);
    stored_ = StoredPart(window_);
    pixelBytes_ = static_cast<size_t>(format.bitsPerPixel / 8);
    row_.assign(CheckedCount(uprightWidth_, pixelBytes_, 1), 0);

    ImageFormat upright = format;
    upright.width = uprightWidth_;
    upright.height = uprightHeight_;
    next_.Begin(upright);
    if (orientation_ == Orientation::Mirrored || window_.left >= window_.right ||
        window_.top >= window_.bottom)
        return;
    // A sink that writes each row at its place and reads the whole picture
    // takes the turned rows' pieces as they come: nothing is read back.
    const bool whole = window_.left == 0 && window_.top == 0 && window_.right == uprightWidth_ &&
                       window_.bottom == uprightHeight_;
    pieces_ = whole ? next_.Pieces() : nullptr;
    if (pieces_ && !swaps_)
        return; // each stored row is one upright row
    const size_t bandRowBytes = CheckedCount(stored_.right - stored_.left, pixelBytes_, 1);
    const size_t bandBytes = pieces_ ? bandBytes_ * kPieceBandFactor : bandBytes_;
    bandRows_ = static_cast<uint32_t>(
        std::clamp<size_t>(bandBytes / bandRowBytes, 1, stored_.bottom - stored_.top));
    if (!pieces_) {
        band_.resize(CheckedCount(bandRows_, bandRowBytes, 1) + kTransposeMargin);
        block_.resize(band_.size() - kTransposeMargin);
        scratch_ = makeScratch_();
        return;
    }
    // Every stored column is an upright row; each has a slot of bandRows_
    // pixels in the band.
    slotBytes_ = CheckedCount(bandRows_, pixelBytes_, 1);
    band_.assign(CheckedCount(slotBytes_, uprightHeight_, 1), 0);
    // No more rows than a band holds, so that a very wide picture gathers
    // one row at a time.
    gathered_.resize(CheckedCount(std::min(kGatheredRows, bandRows_), bandRowBytes, 1) +
                     kTransposeMargin);
    stopping_ = false;
    failure_ = nullptr;
    try {
        writer_.Start([this] { WriteBands(); });
    } catch (const std::bad_alloc&) {
        // No thread to be had: the bands are written in this one.
    }
}

void TurnedPicture::Row(uint32_t y, const uint8_t* pixels) {
    if (orientation_ == Orientation::Upright) {
        next_.Row(y, pixels);
        return;
    }
    if (orientation_ == Orientation::Mirrored) {
        CopyReversed(pixels, row_.data(), storedWidth_, pixelBytes_);
        next_.Row(y, row_.data());
        return;
    }
    if (pieces_ && !swaps_) {
        // Whole rows, each to its upright place, mirrored where it must be.
        const uint8_t* upright = pixels;
        if (flipAcross_) {
            CopyReversed(pixels, row_.data(), storedWidth_, pixelBytes_);
            upright = row_.data();
        }
        if (y < storedHeight_)
            pieces_->Piece(flipDown_ ? storedHeight_ - 1 - y : y, 0, upright, storedWidth_);
        return;
    }
    if (pieces_) {
        GatherRow(y, pixels);
        return;
    }
    if (band_.empty() || y < stored_.top || y >= stored_.bottom)
        return;
    if (bandCount_ > 0 && y != bandFirst_ + bandCount_)
        FlushBand();
    if (bandCount_ == 0)
        bandFirst_ = y;
    const size_t bandRowBytes = (stored_.right - stored_.left) * pixelBytes_;
    std::memcpy(band_.data() + bandCount_ * bandRowBytes, pixels + stored_.left * pixelBytes_,
                bandRowBytes);
    if (++bandCount_ == bandRows_)
        FlushBand();
}

void TurnedPicture::Transpose(const uint8_t* band, size_t rowBytes, uint32_t rows,
                              size_t columnsFrom, size_t columns, uint8_t* out,
                              size_t outStride) const {
    band += columnsFrom * pixelBytes_;
    if (pixelBytes_ == 3)
        TransposeBand3(band, rowBytes, rows, columns, flipAcross_, flipDown_, out, outStride);
    else
        TransposeBand<1>(band, rowBytes, rows, columns, flipAcross_, flipDown_, out, outStride);
}

void TurnedPicture::FlushBand() {
    const size_t columns = stored_.right - stored_.left;
    const size_t bandRowBytes = columns * pixelBytes_;
    const uint32_t bandLast = bandFirst_ + bandCount_ - 1;
    // The band as pieces of consecutive upright rows, top down, each piece
    // the same columns of its row, so that it is written in one piece and a
    // group of upright rows is read back from it in one piece too.
    ScratchBlock block;
    block.offset = scratchEnd_;
    size_t pieces = 0;
    if (swaps_) {
        // Each stored column is a piece of one upright row.
        block.rowsFrom = window_.top;
        block.columnsFrom = flipAcross_ ? uprightWidth_ - 1 - bandLast : bandFirst_;
        block.columns = bandCount_;
        pieces = columns;
        Transpose(band_.data(), bandRowBytes, bandCount_, 0, columns, block_.data(),
                  size_t{bandCount_} * pixelBytes_);
    } else {
        // Each stored row is a piece of one upright row.
        block.rowsFrom = flipDown_ ? uprightHeight_ - 1 - bandLast : bandFirst_;
        block.columnsFrom = window_.left;
        block.columns = static_cast<uint32_t>(columns);
        pieces = bandCount_;
        for (size_t k = 0; k < pieces; ++k) {
            const size_t i = flipDown_ ? pieces - 1 - k : k;
            const uint8_t* stored = band_.data() + i * bandRowBytes;
            uint8_t* piece = block_.data() + k * bandRowBytes;
            if (flipAcross_)
                CopyReversed(stored, piece, columns, pixelBytes_);
            else
                std::memcpy(piece, stored, bandRowBytes);
        }
    }
    block.rows = static_cast<uint32_t>(pieces);
    const size_t blockBytes = pieces * block.columns * pixelBytes_;
    scratch_->WriteAt(block.offset, block_.data(), blockBytes);
    scratchEnd_ += blockBytes;
    blocks_.push_back(block);
    bandCount_ = 0;
}

void TurnedPicture::GatherRow(uint32_t y, const uint8_t* pixels) {
    if (y >= storedHeight_)
        return;
    if (bandCount_ + gatheredCount_ > 0 && y != bandFirst_ + bandCount_ + gatheredCount_) {
        TurnGathered();
        HandOverBand();
    }
    if (bandCount_ + gatheredCount_ == 0)
        bandFirst_ = y;
    const size_t rowBytes = size_t{storedWidth_} * pixelBytes_;
    std::memcpy(gathered_.data() + gatheredCount_ * rowBytes, pixels, rowBytes);
    ++gatheredCount_;
    // The gathered rows never reach past the band's end.
    if (gatheredCount_ == std::min(kGatheredRows, bandRows_ - bandCount_)) {
        TurnGathered();
        if (bandCount_ == bandRows_)
            HandOverBand();
    }
}

void TurnedPicture::TurnGathered() {
    if (gatheredCount_ == 0)
        return;
    // Slot position p of a band holds its stored row p, or bandRows_ - 1 - p
    // when the upright rows run against the stored ones; a band cut short
    // then fills the slots' ends.
    const size_t at = flipAcross_ ? bandRows_ - bandCount_ - gatheredCount_ : bandCount_;
    Transpose(gathered_.data(), size_t{storedWidth_} * pixelBytes_, gatheredCount_, 0, storedWidth_,
              band_.data() + at * pixelBytes_, slotBytes_);
    bandCount_ += gatheredCount_;
    gatheredCount_ = 0;
}

void TurnedPicture::HandOverBand() {
    if (bandCount_ == 0)
        return;
    if (!writer_.Running()) {
        WriteBand(band_, bandFirst_, bandCount_);
        bandCount_ = 0;
        return;
    }
    lock_.Acquire();
    while (busy_ && failure_ == nullptr)
        changed_.Wait(lock_);
    if (failure_ != nullptr) {
        lock_.Release();
        StopWriting(false);
    }
    band_.swap(writing_);
    writingFirst_ = bandFirst_;
    writingCount_ = bandCount_;
    busy_ = true;
    changed_.WakeAll();
    lock_.Release();
    // The first band handed over leaves an empty one behind.
    band_.resize(writing_.size());
    bandCount_ = 0;
}

void TurnedPicture::WriteBand(const std::vector<uint8_t>& band, uint32_t first, uint32_t count) {
    const uint32_t columnsFrom = flipAcross_ ? uprightWidth_ - (first + count) : first;
    const size_t skip = flipAcross_ ? (bandRows_ - count) * pixelBytes_ : 0;
    for (uint32_t v = 0; v < uprightHeight_; ++v)
        pieces_->Piece(v, columnsFrom, band.data() + v * slotBytes_ + skip, count);
}

void TurnedPicture::WriteBands() {
    LockHold hold(lock_);
    for (;;) {
        while (!busy_ && !stopping_)
            changed_.Wait(lock_);
        if (!busy_)
            return; // told to stop, and every band is written
        lock_.Release();
        bool failed = false;
        try {
            WriteBand(writing_, writingFirst_, writingCount_);
        } catch (...) {
            lock_.Acquire();
            failure_ = std::current_exception();
            failed = true;
        }
        if (!failed)
            lock_.Acquire();
        busy_ = false;
        changed_.WakeAll();
        if (failed)
            return;
    }
}

void TurnedPicture::StopWriting(bool quietly) {
    if (writer_.Running()) {
        lock_.Acquire();
        stopping_ = true;
        changed_.WakeAll();
        lock_.Release();
        writer_.Join();
    }
    busy_ = false;
    if (failure_ != nullptr && !quietly)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void TurnedPicture::End() {
    if (pieces_ && swaps_) {
        TurnGathered();
        HandOverBand();
        StopWriting(false);
        band_ = {};
        writing_ = {};
        gathered_ = {};
    }
    if (scratch_) {
        if (bandCount_ > 0)
            FlushBand();
        band_ = {};
        block_ = {};
        // Upright rows in groups of at most bandBytes_, each group gathered
        // from every block that holds pieces of it.
        const size_t rowBytes = row_.size();
        const uint32_t groupRows = static_cast<uint32_t>(
            std::clamp<size_t>(bandBytes_ / rowBytes, 1, window_.bottom - window_.top));
        std::vector<uint8_t> group(CheckedCount(groupRows, rowBytes, 1));
        std::vector<uint8_t> pieces(group.size());
        for (uint32_t top = window_.top; top < window_.bottom; top += groupRows) {
            const uint32_t bottom = std::min(window_.bottom, top + groupRows);
            for (const ScratchBlock& block : blocks_) {
                const uint32_t from = std::max(top, block.rowsFrom);
                const uint32_t to = std::min(bottom, block.rowsFrom + block.rows);
                if (from >= to)
                    continue;
                const size_t pieceBytes = size_t{block.columns} * pixelBytes_;
                scratch_->ReadAt(block.offset + uint64_t{from - block.rowsFrom} * pieceBytes,
                                 pieces.data(), (to - from) * pieceBytes);
                for (uint32_t v = from; v < to; ++v)
                    std::memcpy(group.data() + (v - top) * rowBytes +
                                    size_t{block.columnsFrom} * pixelBytes_,
                                pieces.data() + (v - from) * pieceBytes, pieceBytes);
            }
            for (uint32_t v = top; v < bottom; ++v)
                next_.Row(v, group.data() + (v - top) * rowBytes);
        }
        scratch_.reset();
    }
    next_.End();
}

} // namespace wv
