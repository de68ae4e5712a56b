/*
 * Surrounds a picture with bars made from a blurred, darkened copy of itself, while the picture's
 * rows arrive only once, top down. BackdropTap passes rows on and feeds a sampled copy to a second
 * sink; BackdropBlur blurs a reduced copy row by row, and BackdropScaler enlarges the result to
 * display size. BarredPicture holds picture rows in a ring until the backdrop rows beside them are
 * done. When the ring fills up, rows go out with a fallback colour in their bars, which Finish
 * draws over once the backdrop is whole.
 */
#include "blurred_bars.h"

#include "alloc_size.h"
#include "composite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace wv {

namespace {

constexpr int kBoxPasses = 3;

// Rounds up, so a side of at least 1 never reduces to 0.
uint32_t Reduced(uint32_t side) {
    return side == 0 ? 0 : (side + kBackdropReduction - 1) / kBackdropReduction;
}

// One box pass along a line of length pixels of 3 channels: each value becomes the mean of the
// 2 × radius + 1 values around it, the line's end values standing in past its ends. line holds
// a copy of the values while they are overwritten.
void BoxLine(float* values, uint32_t length, uint32_t radius, std::vector<float>& line) {
    line.assign(values, values + size_t{length} * 3);
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    const int64_t last = int64_t{length} - 1;
    // A running sum over the window, each sample clamped to the line.
    float sum[3] = {0, 0, 0};
    // With radius 1 and a channel of 10, 20, 60 the first sum is 10 + 10 + 20 = 40, mean 13.3;
    // moving on one pixel adds 60 and takes off the clamped 10, giving 90, mean 30.
    for (int64_t k = -int64_t{radius}; k <= int64_t{radius}; ++k) {
        const size_t at = static_cast<size_t>(std::clamp<int64_t>(k, 0, last)) * 3;
        for (int c = 0; c < 3; ++c) {
            sum[c] += line[at + c];
        }
    }
    for (uint32_t i = 0; i < length; ++i) {
        float* out = values + size_t{i} * 3;
        for (int c = 0; c < 3; ++c) {
            out[c] = sum[c] * scale;
        }
        const size_t leaving =
            static_cast<size_t>(std::clamp<int64_t>(int64_t{i} - radius, 0, last)) * 3;
        const size_t entering =
            static_cast<size_t>(std::clamp<int64_t>(int64_t{i} + radius + 1, 0, last)) * 3;
        for (int c = 0; c < 3; ++c) {
            sum[c] += line[entering + c] - line[leaving + c];
        }
    }
}

} // namespace

PictureExtent BackdropExtent(PictureExtent display) {
    return {Reduced(display.width), Reduced(display.height)};
}

// A fortieth of the width, rounded to the nearest: 240 gives 6, 260 gives 7. Widths below 20 would
// give 0, hence the lower bound of 1.
uint32_t BackdropRadius(uint32_t reducedWidth) {
    return std::max<uint32_t>(1, (reducedWidth + 20) / 40);
}

void BackdropBlur::Begin(const ImageFormat& format) {
    format_ = format;
    began_ = true;
    backdrop_ = {format.width, format.height, {}};
    const size_t values = CheckedCount(format.width, 3, 1);
    // values has passed its own check and is at most 2^30, so its product with a 32-bit height
    // cannot overflow before this second check.
    backdrop_.bgr.assign(CheckedCount(uint64_t{format.height} * values, sizeof(float)), 0.0f);
    radius_ = BackdropRadius(format.width);
    // Stage s + 1's next row reads stage s's rows up to radius_ above it, while stage s may be
    // up to radius_ + 1 rows below it: so a ring of 2 × radius_ + 2 rows drops none still read.
    ringRows_ = std::min<uint32_t>(2 * radius_ + 2, std::max<uint32_t>(format.height, 1));
    for (std::vector<float>& ring : rings_) {
        ring.assign(CheckedCount(ringRows_, values, sizeof(float)), 0.0f);
    }
    // done_[s] counts the finished rows of stage s, and so is also its next row. Stage 0 is the
    // blur across, the later stages are passes down.
    std::fill(std::begin(done_), std::end(done_), 0);
}

void BackdropBlur::Row(uint32_t y, const uint8_t* pixels) {
    if (!began_ || y != done_[0] || y >= backdrop_.height) {
        return; // rows come top down, each once
    }
    float* out = &rings_[0][size_t{y % ringRows_} * backdrop_.width * 3];
    for (uint32_t x = 0; x < backdrop_.width; ++x) {
        if (format_.bitsPerPixel == 8) {
            const uint32_t rgb =
                pixels[x] < format_.colorTable.size() ? format_.colorTable[pixels[x]] : 0;
            out[x * 3] = static_cast<float>(rgb & 0xFF);
            out[x * 3 + 1] = static_cast<float>(rgb >> 8 & 0xFF);
            out[x * 3 + 2] = static_cast<float>(rgb >> 16 & 0xFF);
        } else {
            for (int c = 0; c < 3; ++c) {
                out[x * 3 + c] = pixels[size_t{x} * 3 + c];
            }
        }
    }
    // Across at once: the passes across and down commute, each axis on its own.
    for (int pass = 0; pass < kBoxPasses; ++pass) {
        BoxLine(out, backdrop_.width, radius_, sum_);
    }
    ++done_[0];
    Advance();
}

// Row already advances as far as its rows allow. After a copy cut short the last rows stay undone,
// since their windows never fill.
void BackdropBlur::End() { Advance(); }

// The last stage writes straight into the backdrop, which keeps its rows; an earlier stage's row
// can be read only until its ring slot is reused.
const float* BackdropBlur::StageRow(int s, uint32_t y) const {
    if (s == kStages - 1) {
        return &backdrop_.bgr[size_t{y} * backdrop_.width * 3];
    }
    return &rings_[s][size_t{y % ringRows_} * backdrop_.width * 3];
}

// One pass down for the next row of stage s, which must be 1 or more and have its window ready.
// With radius_ 2, row 0 adds rows 0, 0, 0, 1 and 2 of the stage before.
void BackdropBlur::DoRow(int s) {
    const uint32_t y = done_[s];
    const size_t values = size_t{backdrop_.width} * 3;
    const uint32_t last = backdrop_.height - 1;
    sum_.assign(values, 0.0f);
    float* sum = sum_.data();
    for (int64_t k = int64_t{y} - radius_; k <= int64_t{y} + radius_; ++k) {
        const float* in = StageRow(s - 1, static_cast<uint32_t>(std::clamp<int64_t>(k, 0, last)));
        for (size_t i = 0; i < values; ++i) {
            sum[i] += in[i];
        }
    }
    // Darkening is part of the last stage's scale alone, so it is applied once.
    const float scale =
        (s == kStages - 1 ? kBackdropDarkening : 1.0f) / static_cast<float>(2 * radius_ + 1);
    float* out = const_cast<float*>(StageRow(s, y));
    for (size_t i = 0; i < values; ++i) {
        out[i] = sum[i] * scale;
    }
    ++done_[s];
}

void BackdropBlur::Advance() {
    for (;;) {
        // A row of stage s reads stage s - 1's rows to radius_ below it, or to the last.
        int stage = 0;
        // The latest stage that can move goes first, so that ring rows are used up before an
        // earlier stage writes over them. With radius_ 2, stage 1 does row 0 once stage 0 has 3
        // rows, as 0 + 2 < 3.
        for (int s = kStages - 1; s > 0 && stage == 0; --s) {
            const uint32_t y = done_[s], below = done_[s - 1];
            if (y < backdrop_.height &&
                (uint64_t{y} + radius_ < below || below == backdrop_.height)) {
                stage = s;
            }
        }
        if (stage == 0) {
            return;
        }
        DoRow(stage);
    }
}

// The largest step that leaves at least twice the fill size on both axes, or 1 for a small
// picture. 4000 by 3000 with a fill of 240 by 180 gives min(4000 / 480, 3000 / 360) = 8, leaving
// 500 by 375.
uint32_t BackdropStep(PictureExtent picture, PictureExtent reduced) {
    const PictureExtent fill = ScaledExtent(PictureSizing::Fill, picture, reduced);
    if (fill.width == 0 || fill.height == 0) {
        return 1;
    }
    return std::max<uint32_t>(
        1, std::min(picture.width / (2 * fill.width), picture.height / (2 * fill.height)));
}

void BackdropTap::LeastUsefulSize(uint32_t& width, uint32_t& height) {
    next_.LeastUsefulSize(width, height);
}

// next_ is told the size but its answer is dropped: the backdrop needs the whole picture, so next_
// also gets pixels outside the part it asked for.
PictureWindow BackdropTap::ShownPart(uint32_t width, uint32_t height) {
    next_.ShownPart(width, height);
    return {0, 0, width, height};
}

void BackdropTap::Begin(const ImageFormat& format) {
    next_.Begin(format);
    step_ = BackdropStep({format.width, format.height}, reduced_);
    bytes_ = format.bitsPerPixel == 8 ? 1 : 3;
    sampled_ = format;
    // Rounds up because pixel 0 is taken: 1001 pixels at step 4 give 251, the last being pixel
    // 1000, still inside the row.
    sampled_.width = (format.width + step_ - 1) / step_;
    sampled_.height = (format.height + step_ - 1) / step_;
    row_.assign(CheckedCount(sampled_.width, bytes_, 1), 0);
    copy_.Begin(sampled_);
}

void BackdropTap::Row(uint32_t y, const uint8_t* pixels) {
    next_.Row(y, pixels);
    if (y % step_ != 0) {
        return;
    }
    for (uint32_t x = 0; x < sampled_.width; ++x) {
        std::memcpy(&row_[size_t{x} * bytes_], pixels + size_t{x} * step_ * bytes_, bytes_);
    }
    copy_.Row(y / step_, row_.data());
}

void BackdropTap::End() {
    next_.End();
    copy_.End();
}

// For 8 display pixels over a length of 2, pixel 3 samples at 3.5 × 2 / 8 - 0.5 = 0.375, so
// neighbours 0 and 1 with weight 0.375; pixel 7 is held at 1, with both neighbours 1 and weight 0.
BackdropScaler::Tap BackdropScaler::TapOf(uint32_t i, uint32_t displayLength, uint32_t length) {
    // Display pixel i samples the backdrop at (i + 0.5) × backdrop / display - 0.5, held inside
    // it: the two neighbours and the weight of the second.
    const double at = std::clamp((i + 0.5) * length / displayLength - 0.5, 0.0, length - 1.0);
    const uint32_t first = static_cast<uint32_t>(at);
    return Tap{first, std::min(first + 1, length - 1), static_cast<float>(at - first)};
}

BackdropScaler::BackdropScaler(const Backdrop& backdrop, PictureExtent display)
    : backdrop_(backdrop), display_(display) {
    if (backdrop.Empty()) {
        return;
    }
    columns_.reserve(display.width);
    for (uint32_t x = 0; x < display.width; ++x) {
        columns_.push_back(TapOf(x, display.width, backdrop.width));
    }
    line_.resize(CheckedCount(backdrop.width, 3, sizeof(float)));
}

// How many backdrop rows from the top must be final before display row y is drawn. The lower
// neighbour counts even at weight 0, because Row reads it.
uint32_t BackdropScaler::RowsRead(uint32_t y) const {
    return backdrop_.Empty() ? 0 : TapOf(y, display_.height, backdrop_.height).second + 1;
}

// left and right are display columns, but out starts at column left, so callers pass a pointer to
// that pixel, not to the row's start.
void BackdropScaler::Row(uint32_t y, uint32_t left, uint32_t right, uint8_t* out) {
    if (backdrop_.Empty()) {
        return;
    }
    const size_t rowValues = size_t{backdrop_.width} * 3;
    // Down first, into one backdrop row, then across: one step of each per value.
    const Tap down = TapOf(y, display_.height, backdrop_.height);
    const float* upper = &backdrop_.bgr[down.first * rowValues];
    const float* lower = &backdrop_.bgr[down.second * rowValues];
    for (size_t i = 0; i < rowValues; ++i) {
        line_[i] = upper[i] + (lower[i] - upper[i]) * down.weight;
    }
    for (uint32_t x = left; x < right; ++x, out += 3) {
        const Tap& across = columns_[x];
        const float* first = &line_[size_t{across.first} * 3];
        const float* second = &line_[size_t{across.second} * 3];
        for (int c = 0; c < 3; ++c) {
            // The blurred values lie within 0 to 255: adding a half and cutting rounds.
            const float value = first[c] + (second[c] - first[c]) * across.weight;
            out[c] = static_cast<uint8_t>(std::min(value, 255.0f) + 0.5f);
        }
    }
}

void DrawBackdrop(const Backdrop& backdrop, PictureExtent display, PictureWindow part,
                  ImageSink& sink) {
    if (backdrop.Empty() || part.right <= part.left || part.bottom <= part.top) {
        return;
    }
    // The scaler spans the whole display, not just the part, so a patch continues the bars around
    // it without a seam.
    BackdropScaler scaler(backdrop, display);
    ImageFormat format;
    format.width = part.right - part.left;
    format.height = part.bottom - part.top;
    sink.Begin(format);
    std::vector<uint8_t> row(CheckedCount(format.width, 3, 1));
    for (uint32_t y = part.top; y < part.bottom; ++y) {
        scaler.Row(y, part.left, part.right, row.data());
        sink.Row(y - part.top, row.data());
    }
    sink.End();
}

BarredPicture::BarredPicture(ImageSink& area, PictureExtent display, const uint8_t fallback[3],
                             PatchSinks patch, size_t holdBytes)
    : area_(area), display_(display), patch_(std::move(patch)), holdBytes_(holdBytes) {
    std::memcpy(fallback_, fallback, 3);
}

// The blur begins first, as the scaler's columns depend on the size it gives the backdrop. No row
// is blurred yet, which is why Drain compares RowsRead with RowsDone.
void BarredPicture::BeginCopy(const ImageFormat& format) {
    blur_.Begin(format);
    scaler_.emplace(blur_.Result(), display_);
}

void BarredPicture::BeginPicture(const ImageFormat& format) {
    if (format.bitsPerPixel != 8 && format.bitsPerPixel != 24) {
        return; // no decoder hands out other depths
    }
    const AxisPlacement across = PlaceAxis(format.width, display_.width);
    const AxisPlacement down = PlaceAxis(format.height, display_.height);
    left_ = static_cast<uint32_t>(across.destFrom);
    right_ = static_cast<uint32_t>(across.destTo);
    top_ = static_cast<uint32_t>(down.destFrom);
    bottom_ = static_cast<uint32_t>(down.destTo);
    sourceX_ = static_cast<uint32_t>(across.sourceFrom);
    sourceY_ = static_cast<uint32_t>(down.sourceFrom);
    inputBytes_ = format.bitsPerPixel == 8 ? 1 : 3;
    if (inputBytes_ == 1) {
        colours_ = ColourTableBgr(format.colorTable);
    }
    const size_t rowBytes = CheckedCount(right_ - left_, 3, 1);
    // At least one row is held, however small holdBytes_ is: 1000 bytes with rows of 300 give 3
    // slots. The upper bound is one more than the picture's rows, so with enough memory the ring
    // never counts as full.
    slots_ = static_cast<uint32_t>(
        std::clamp<size_t>(holdBytes_ / std::max<size_t>(rowBytes, 1), 1, bottom_ - top_ + 1));
    ring_.assign(CheckedCount(slots_, rowBytes, 1), 0);
    firstHeld_ = endHeld_ = top_;
    row_.assign(CheckedCount(display_.width, 3, 1), 0);
    // A decoder that gave up may have begun before: everything starts again.
    next_ = 0;
    early_.clear();
    // This drops the scaler, so BeginCopy has to come after this call for the bars to show the
    // backdrop.
    scaler_.reset();
    began_ = true;
    ImageFormat whole;
    whole.width = display_.width;
    whole.height = display_.height;
    area_.Begin(whole);
}

void BarredPicture::PictureRow(uint32_t y, const uint8_t* pixels) {
    if (!began_ || finished_ || y < sourceY_ || y - sourceY_ >= bottom_ - top_) {
        return;
    }
    const uint32_t displayY = y - sourceY_ + top_;
    // A missed row also shuts out the later ones, because endHeld_ stays on it; Finish leaves them
    // all out.
    if (displayY != endHeld_) {
        return; // rows come top down, each once
    }
    // This slot is free, since Drain leaves fewer than slots_ rows held.
    uint8_t* slot = &ring_[size_t{(displayY - top_) % slots_} * (right_ - left_) * 3];
    const uint8_t* in = pixels + size_t{sourceX_} * inputBytes_;
    if (inputBytes_ == 1) {
        for (uint32_t x = 0; x < right_ - left_; ++x) {
            std::memcpy(slot + size_t{x} * 3, &colours_[size_t{in[x]} * 3], 3);
        }
    } else {
        std::memcpy(slot, in, size_t{right_ - left_} * 3);
    }
    ++endHeld_;
    Drain();
}

// Sends one display row to area_. A picture row also gives up its ring slot, so y must then be
// firstHeld_. An early row gets the fallback colour in its bars and is noted for Finish.
void BarredPicture::Emit(uint32_t y, bool early) {
    uint8_t* out = row_.data();
    const bool inPicture = y >= top_ && y < bottom_;
    const uint32_t barsEnd = inPicture ? left_ : display_.width;
    const auto bars = [&](uint32_t from, uint32_t to) {
        if (from >= to) {
            return;
        }
        if (early) {
            for (uint32_t x = from; x < to; ++x) {
                std::memcpy(out + size_t{x} * 3, fallback_, 3);
            }
        } else {
            scaler_->Row(y, from, to, out + size_t{from} * 3);
        }
    };
    bars(0, barsEnd);
    if (inPicture) {
        std::memcpy(out + size_t{left_} * 3,
                    &ring_[size_t{(y - top_) % slots_} * (right_ - left_) * 3],
                    size_t{right_ - left_} * 3);
        bars(right_, display_.width);
        ++firstHeld_;
    }
    area_.Row(y, out);
    if (early) {
        early_.push_back(y);
    }
}

void BarredPicture::Drain() {
    if (!began_ || finished_) {
        return;
    }
    for (; next_ < display_.height; ++next_) {
        const bool inPicture = next_ >= top_ && next_ < bottom_;
        // A row that the picture covers from edge to edge has no bars to wait for.
        const bool bars = !inPicture || left_ > 0 || right_ < display_.width;
        if ((inPicture && next_ >= endHeld_) ||
            (bars && (!scaler_ || scaler_->RowsRead(next_) > blur_.RowsDone()))) {
            break;
        }
        Emit(next_, false);
    }
    // Too much held: the first held row goes now, and whatever is before it is drawn later.
    while (size_t{endHeld_ - firstHeld_} >= slots_ && endHeld_ > firstHeld_) {
        // With top_ 10, 3 slots and no backdrop yet, the arrival of row 12 fills the ring: rows 0
        // to 9 are only noted, row 10 goes out early and 2 rows stay held. next_ only grows, so
        // early_ stays in ascending order, which Finish relies on.
        for (; next_ < firstHeld_; ++next_) {
            early_.push_back(next_);
        }
        Emit(next_++, true);
    }
}

void BarredPicture::Finish() {
    if (!began_ || finished_) {
        return;
    }
    // The blur may have moved on since the last picture row without a call of Drain, so waiting
    // rows can now be ready.
    Drain();
    const bool whole = blur_.Complete() && scaler_.has_value();
    for (; next_ < display_.height; ++next_) {
        if (next_ >= top_ && next_ < bottom_ && next_ >= endHeld_) {
            continue; // the picture's row never came
        }
        Emit(next_, !whole);
    }
    finished_ = true;
    if (whole) {
        // The early rows' bars, in parts of rows that follow each other.
        for (size_t i = 0; i < early_.size();) {
            // A run lies wholly inside or wholly outside the picture's rows, because the parts
            // differ. With top_ 10, early rows 0 to 12 become rows 0 to 9 at full width, then rows
            // 10 to 12 as two side strips that leave the picture alone.
            size_t end = i + 1;
            while (end < early_.size() && early_[end] == early_[end - 1] + 1 &&
                   (early_[end] >= top_ && early_[end] < bottom_) ==
                       (early_[i] >= top_ && early_[i] < bottom_)) {
                ++end;
            }
            const uint32_t first = early_[i], last = early_[end - 1] + 1;
            std::vector<PictureWindow> parts;
            if (first >= top_ && first < bottom_) {
                parts = {{0, first, left_, last}, {right_, first, display_.width, last}};
            } else {
                parts = {{0, first, display_.width, last}};
            }
            for (const PictureWindow& part : parts) {
                if (part.right > part.left) {
                    const std::unique_ptr<ImageSink> sink = patch_(part);
                    DrawBackdrop(blur_.Result(), display_, part, *sink);
                }
            }
            i = end;
        }
    }
    area_.End();
}

} // namespace wv
