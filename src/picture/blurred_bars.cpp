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

uint32_t Reduced(uint32_t side) {
    return side == 0 ? 0 : (side + kBackdropReduction - 1) / kBackdropReduction;
}

// One box pass along lines of length values spaced step apart (in floats, of 3 channels
// each), count lines whose starts are lineStep apart: each value becomes the mean of the
// 2 × radius + 1 values around it, the line's end values standing in past its ends.
void BoxPass(std::vector<float>& values, uint32_t length, size_t step, uint32_t count,
             size_t lineStep, uint32_t radius) {
    std::vector<float> line(size_t{length} * 3);
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    const int64_t last = int64_t{length} - 1;
    for (uint32_t l = 0; l < count; ++l) {
        float* start = values.data() + l * lineStep;
        for (uint32_t i = 0; i < length; ++i) {
            std::memcpy(&line[size_t{i} * 3], start + i * step, 3 * sizeof(float));
        }
        // A running sum over the window, each sample clamped to the line.
        float sum[3] = {0, 0, 0};
        for (int64_t k = -int64_t{radius}; k <= int64_t{radius}; ++k) {
            const size_t at = static_cast<size_t>(std::clamp<int64_t>(k, 0, last)) * 3;
            for (int c = 0; c < 3; ++c) {
                sum[c] += line[at + c];
            }
        }
        for (uint32_t i = 0; i < length; ++i) {
            float* out = start + i * step;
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
}

uint8_t Level(float value) {
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0l, 255l));
}

} // namespace

PictureExtent BackdropExtent(PictureExtent display) {
    return {Reduced(display.width), Reduced(display.height)};
}

uint32_t BackdropRadius(uint32_t reducedWidth) {
    return std::max<uint32_t>(1, (reducedWidth + 20) / 40);
}

void BackdropSink::Begin(const ImageFormat& format) {
    format_ = format;
    complete_ = false;
    backdrop_ = {format.width, format.height, {}};
    backdrop_.bgr.assign(CheckedCount(uint64_t{format.width} * format.height, 3, sizeof(float)),
                         0.0f);
}

void BackdropSink::Row(uint32_t y, const uint8_t* pixels) {
    if (y >= backdrop_.height) {
        return;
    }
    float* out = &backdrop_.bgr[size_t{y} * backdrop_.width * 3];
    for (uint32_t x = 0; x < backdrop_.width; ++x, out += 3) {
        if (format_.bitsPerPixel == 8) {
            const uint32_t rgb =
                pixels[x] < format_.colorTable.size() ? format_.colorTable[pixels[x]] : 0;
            out[0] = static_cast<float>(rgb & 0xFF);
            out[1] = static_cast<float>(rgb >> 8 & 0xFF);
            out[2] = static_cast<float>(rgb >> 16 & 0xFF);
        } else {
            for (int c = 0; c < 3; ++c) {
                out[c] = pixels[size_t{x} * 3 + c];
            }
        }
    }
}

Backdrop BackdropSink::Take() {
    if (!complete_) {
        return {};
    }
    complete_ = false;
    return std::move(backdrop_);
}

void BlurBackdrop(Backdrop& backdrop) {
    if (backdrop.Empty()) {
        return;
    }
    const uint32_t radius = BackdropRadius(backdrop.width);
    const size_t rowValues = size_t{backdrop.width} * 3;
    for (int pass = 0; pass < kBoxPasses; ++pass) {
        BoxPass(backdrop.bgr, backdrop.width, 3, backdrop.height, rowValues, radius);
        BoxPass(backdrop.bgr, backdrop.height, rowValues, backdrop.width, 3, radius);
    }
    for (float& value : backdrop.bgr) {
        value *= kBackdropDarkening;
    }
}

BlurredBars::BlurredBars(ImageSink& next, PictureExtent display, Backdrop backdrop)
    : next_(next), display_(display), backdrop_(std::move(backdrop)) {}

void BlurredBars::Begin(const ImageFormat& format) {
    const AxisPlacement across = PlaceAxis(format.width, display_.width);
    const AxisPlacement down = PlaceAxis(format.height, display_.height);
    sourceX_ = across.sourceFrom;
    sourceY_ = down.sourceFrom;
    sourceEndY_ = down.sourceTo;
    destX_ = static_cast<uint32_t>(across.destFrom);
    destEndX_ = static_cast<uint32_t>(across.destTo);
    destY_ = static_cast<uint32_t>(down.destFrom);
    nextRow_ = 0;
    indexed_ = format.bitsPerPixel == 8;
    if (indexed_) {
        colours_ = ColourTableBgr(format.colorTable);
    }
    // Pixel centres matched: display pixel x samples the backdrop at
    // (x + 0.5) × backdrop / display - 0.5, held inside it.
    const auto taps = [](uint32_t displayLength, uint32_t backdropLength) {
        std::vector<Tap> result(displayLength);
        if (backdropLength == 0) {
            return result;
        }
        const double factor = static_cast<double>(backdropLength) / displayLength;
        for (uint32_t i = 0; i < displayLength; ++i) {
            const double at = std::clamp((i + 0.5) * factor - 0.5, 0.0, backdropLength - 1.0);
            Tap& tap = result[i];
            tap.first = static_cast<uint32_t>(at);
            tap.second = std::min(tap.first + 1, backdropLength - 1);
            tap.weight = static_cast<float>(at - tap.first);
        }
        return result;
    };
    columns_ = taps(display_.width, backdrop_.width);
    rows_ = taps(display_.height, backdrop_.height);
    row_.assign(CheckedCount(display_.width, 3, 1), 0);
    ImageFormat whole;
    whole.width = display_.width;
    whole.height = display_.height;
    next_.Begin(whole);
}

void BlurredBars::FillBackdrop(uint32_t y, uint32_t from, uint32_t to) {
    if (backdrop_.Empty()) {
        std::fill(row_.begin() + size_t{from} * 3, row_.begin() + size_t{to} * 3, uint8_t{0});
        return;
    }
    const Tap& down = rows_[y];
    const size_t rowValues = size_t{backdrop_.width} * 3;
    const float* upper = &backdrop_.bgr[down.first * rowValues];
    const float* lower = &backdrop_.bgr[down.second * rowValues];
    for (uint32_t x = from; x < to; ++x) {
        const Tap& across = columns_[x];
        const size_t left = size_t{across.first} * 3, right = size_t{across.second} * 3;
        for (int c = 0; c < 3; ++c) {
            const float top =
                upper[left + c] + (upper[right + c] - upper[left + c]) * across.weight;
            const float bottom =
                lower[left + c] + (lower[right + c] - lower[left + c]) * across.weight;
            row_[size_t{x} * 3 + c] = Level(top + (bottom - top) * down.weight);
        }
    }
}

void BlurredBars::BarsUntil(uint32_t y) {
    for (; nextRow_ < std::min(y, display_.height); ++nextRow_) {
        FillBackdrop(nextRow_, 0, display_.width);
        next_.Row(nextRow_, row_.data());
    }
}

void BlurredBars::Row(uint32_t y, const uint8_t* pixels) {
    if (y < sourceY_ || y >= sourceEndY_) {
        return;
    }
    const uint32_t destY = static_cast<uint32_t>(destY_ + (y - sourceY_));
    BarsUntil(destY);
    FillBackdrop(destY, 0, destX_);
    FillBackdrop(destY, destEndX_, display_.width);
    uint8_t* out = &row_[size_t{destX_} * 3];
    const uint32_t columns = destEndX_ - destX_;
    if (indexed_) {
        const uint8_t* in = pixels + sourceX_;
        for (uint32_t x = 0; x < columns; ++x) {
            std::memcpy(out + size_t{x} * 3, &colours_[size_t{in[x]} * 3], 3);
        }
    } else {
        std::memcpy(out, pixels + static_cast<size_t>(sourceX_) * 3, size_t{columns} * 3);
    }
    next_.Row(destY, row_.data());
    nextRow_ = destY + 1;
}

void BlurredBars::End() {
    BarsUntil(display_.height);
    next_.End();
}

} // namespace wv
