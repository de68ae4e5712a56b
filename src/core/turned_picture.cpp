/*
 * Turns or mirrors a picture on its way to the next sink, which gets its rows upright. ShownPart
 * may come before Begin, which fixes the geometry; then come the rows and End. An upright picture
 * passes straight through, and a mirrored one is reversed row by row. The other orientations
 * gather the wanted part in a band in memory, write each band to its upright place in a scratch
 * file and deliver the rows from there, so the next sink gets them only during End.
 */
#include "turned_picture.h"

#include "alloc_size.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace wv {
namespace {

// Copies count pixels of pixelBytes each, from in to out, in reverse order.
void CopyReversed(const uint8_t* in, uint8_t* out, size_t count, size_t pixelBytes) {
    for (size_t i = 0; i < count; ++i)
        std::memcpy(out + (count - 1 - i) * pixelBytes, in + i * pixelBytes, pixelBytes);
}

} // namespace

TurnedPicture::TurnedPicture(ImageSink& next, Orientation orientation, ScratchFileMaker makeScratch,
                             size_t bandBytes)
    : next_(next), orientation_(orientation), makeScratch_(std::move(makeScratch)),
      bandBytes_(bandBytes), swaps_(SwapsAxes(orientation)) {
    // Upright (u, v) of stored (x, y): (a, b) = swaps ? (y, x) : (x, y), then
    // u = flipAcross ? width - 1 - a : a and v = flipDown ? height - 1 - b : b.
    switch (orientation) {
    // Stored (0, 0) lands in the top right corner here: u = width - 1, v = 0.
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

// Passing the references crosswise lets the next sink work on upright axes while its answers land
// on the stored ones.
void TurnedPicture::LeastUsefulSize(uint32_t& width, uint32_t& height) {
    if (swaps_) {
        next_.LeastUsefulSize(height, width);
        return;
    }
    next_.LeastUsefulSize(width, height);
}

// Right and bottom are exclusive, so a flip exchanges the two ends without a - 1: with an upright
// width of 100, columns 10 to 30 come from 70 to 90.
PictureWindow TurnedPicture::StoredPart(const PictureWindow& upright) const {
    // The ranges of a and b that land in the window, then on the stored axes.
    PictureWindow part;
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
    // With swapped axes a is the stored y and b the stored x.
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
    // Right and bottom are cut to the picture first, then left and top to them, so the window may
    // be empty but never has a negative size.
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
    // Without a ShownPart call for exactly this size the window is unknown or stale; the call sets
    // window_, and its result is taken again below.
    if (!windowKnown_ || format.width != storedWidth_ || format.height != storedHeight_)
        ShownPart(format.width, format.height);
    stored_ = StoredPart(window_);
    pixelBytes_ = static_cast<size_t>(format.bitsPerPixel / 8);
    // A full upright row is also enough for the pieces FlushBand builds: a band has at most as
    // many rows as the stored height, which is the upright width when the axes swap.
    row_.assign(CheckedCount(uprightWidth_, pixelBytes_, 1), 0);

    ImageFormat upright = format;
    upright.width = uprightWidth_;
    upright.height = uprightHeight_;
    // Mirrored rows keep their order and need no scratch file. For an empty window none is made
    // either, and Row then drops what comes.
    if (orientation_ != Orientation::Mirrored && window_.left < window_.right &&
        window_.top < window_.bottom) {
        const size_t bandRowBytes = CheckedCount(stored_.right - stored_.left, pixelBytes_, 1);
        // At least one row, even when bandBytes_ is smaller than that, and no more than the part
        // has: 1000 bytes with rows of 300 give 3.
        bandRows_ = static_cast<uint32_t>(
            std::clamp<size_t>(bandBytes_ / bandRowBytes, 1, stored_.bottom - stored_.top));
        band_.resize(CheckedCount(bandRows_, bandRowBytes, 1));
        scratch_ = makeScratch_();
    }
    next_.Begin(upright);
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
    if (!scratch_ || y < stored_.top || y >= stored_.bottom)
        return;
    // A band holds consecutive rows only, since FlushBand derives each row's place from
    // bandFirst_; a gap or a step back starts a new one.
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

// The scratch file holds the window alone, packed row after row. With left 10, top 5, width 20 and
// 3 bytes a pixel, (12, 7) is at (2 * 20 + 2) * 3 = 126.
uint64_t TurnedPicture::ScratchOffset(uint32_t u, uint32_t v) const {
    const uint64_t windowWidth = window_.right - window_.left;
    return ((uint64_t{v} - window_.top) * windowWidth + (u - window_.left)) * pixelBytes_;
}

void TurnedPicture::FlushBand() {
    const size_t columns = stored_.right - stored_.left;
    const size_t bandRowBytes = columns * pixelBytes_;
    const uint32_t bandLast = bandFirst_ + bandCount_ - 1;
    // Gathering rows pays off here: each column takes one write for the whole band instead of one
    // per pixel.
    if (swaps_) {
        // Each stored column of the band is a piece of one upright row.
        const uint32_t uFirst = flipAcross_ ? uprightWidth_ - 1 - bandLast : bandFirst_;
        for (uint32_t x = stored_.left; x < stored_.right; ++x) {
            const uint32_t v = flipDown_ ? uprightHeight_ - 1 - x : x;
            const uint8_t* column = band_.data() + size_t{x - stored_.left} * pixelBytes_;
            for (uint32_t i = 0; i < bandCount_; ++i) {
                // Flipped across, the band's last row comes first: for rows 20 to 29 and an
                // upright width of 100, uFirst is 70 and i = 0 reads band row 9, which is y = 29.
                const uint32_t bandRow = flipAcross_ ? bandCount_ - 1 - i : i;
                std::memcpy(row_.data() + size_t{i} * pixelBytes_,
                            column + size_t{bandRow} * bandRowBytes, pixelBytes_);
            }
            scratch_->WriteAt(ScratchOffset(uFirst, v), row_.data(), bandCount_ * pixelBytes_);
        }
    } else {
        // Each stored row is a piece of one upright row.
        const uint32_t uFirst = flipAcross_ ? uprightWidth_ - stored_.right : stored_.left;
        for (uint32_t i = 0; i < bandCount_; ++i) {
            const uint32_t y = bandFirst_ + i;
            const uint32_t v = flipDown_ ? uprightHeight_ - 1 - y : y;
            const uint8_t* stored = band_.data() + size_t{i} * bandRowBytes;
            if (flipAcross_) {
                CopyReversed(stored, row_.data(), columns, pixelBytes_);
                stored = row_.data();
            }
            scratch_->WriteAt(ScratchOffset(uFirst, v), stored, bandRowBytes);
        }
    }
    bandCount_ = 0;
}

void TurnedPicture::End() {
    if (scratch_) {
        // The last band is seldom full and would otherwise be missing from the scratch file.
        if (bandCount_ > 0)
            FlushBand();
        band_ = {};
        const size_t windowBytes = size_t{window_.right - window_.left} * pixelBytes_;
        // Pixels are read to their own columns of the full row; those outside the window hold no
        // picture data.
        uint8_t* shown = row_.data() + size_t{window_.left} * pixelBytes_;
        for (uint32_t v = window_.top; v < window_.bottom; ++v) {
            scratch_->ReadAt(ScratchOffset(window_.left, v), shown, windowBytes);
            next_.Row(v, row_.data());
        }
        scratch_.reset();
    }
    next_.End();
}

} // namespace wv
