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

uint32_t BackdropStep(PictureExtent picture, PictureExtent reduced) {
    const PictureExtent fill = ScaledExtent(PictureSizing::Fill, picture, reduced);
    if (fill.width == 0 || fill.height == 0) {
        return 1;
    }
    return std::max<uint32_t>(
        1, std::min(picture.width / (2 * fill.width), picture.height / (2 * fill.height)));
}

void BackdropTap::LeastUsefulSize(uint32_t& width, uint32_t& height) {
    picture_ = {width, height};
    pictureKnown_ = true;
    next_.LeastUsefulSize(width, height);
}

PictureWindow BackdropTap::ShownPart(uint32_t width, uint32_t height) {
    next_.ShownPart(width, height);
    return {0, 0, width, height};
}

void BackdropTap::Begin(const ImageFormat& format) {
    if (!pictureKnown_) {
        picture_ = {format.width, format.height};
    }
    next_.Begin(format);
    step_ = BackdropStep({format.width, format.height}, reduced_);
    bytes_ = format.bitsPerPixel == 8 ? 1 : 3;
    sampled_ = format;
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

void DrawBackdrop(const Backdrop& backdrop, PictureExtent display, PictureWindow part,
                  ImageSink& sink) {
    if (backdrop.Empty() || part.right <= part.left || part.bottom <= part.top) {
        return;
    }
    // Display pixel i samples the backdrop at (i + 0.5) × backdrop / display - 0.5, held
    // inside it: the two neighbours and the weight of the second.
    struct Tap {
        uint32_t first, second;
        float weight;
    };
    const auto tap = [](uint32_t i, uint32_t displayLength, uint32_t length) {
        const double at = std::clamp((i + 0.5) * length / displayLength - 0.5, 0.0, length - 1.0);
        const uint32_t first = static_cast<uint32_t>(at);
        return Tap{first, std::min(first + 1, length - 1), static_cast<float>(at - first)};
    };
    const uint32_t width = part.right - part.left;
    std::vector<Tap> columns;
    columns.reserve(width);
    for (uint32_t x = part.left; x < part.right; ++x) {
        columns.push_back(tap(x, display.width, backdrop.width));
    }
    ImageFormat format;
    format.width = width;
    format.height = part.bottom - part.top;
    sink.Begin(format);
    std::vector<uint8_t> row(CheckedCount(width, 3, 1));
    const size_t rowValues = size_t{backdrop.width} * 3;
    // Down first, into one backdrop row, then across: one step of each per value.
    std::vector<float> line(rowValues);
    for (uint32_t y = part.top; y < part.bottom; ++y) {
        const Tap down = tap(y, display.height, backdrop.height);
        const float* upper = &backdrop.bgr[down.first * rowValues];
        const float* lower = &backdrop.bgr[down.second * rowValues];
        for (size_t i = 0; i < rowValues; ++i) {
            line[i] = upper[i] + (lower[i] - upper[i]) * down.weight;
        }
        for (uint32_t x = 0; x < width; ++x) {
            const Tap& across = columns[x];
            const float* first = &line[size_t{across.first} * 3];
            const float* second = &line[size_t{across.second} * 3];
            for (int c = 0; c < 3; ++c) {
                // The blurred values lie within 0 to 255: adding a half and cutting rounds.
                const float value = first[c] + (second[c] - first[c]) * across.weight;
                row[size_t{x} * 3 + c] = static_cast<uint8_t>(std::min(value, 255.0f) + 0.5f);
            }
        }
        sink.Row(y - part.top, row.data());
    }
    sink.End();
}

std::vector<PictureWindow> FreeParts(PictureExtent display, const PicturePlacement& placement) {
    const uint32_t left = static_cast<uint32_t>(placement.across.destFrom);
    const uint32_t right = static_cast<uint32_t>(placement.across.destTo);
    const uint32_t top = static_cast<uint32_t>(placement.down.destFrom);
    const uint32_t bottom = static_cast<uint32_t>(placement.down.destTo);
    std::vector<PictureWindow> parts;
    for (const PictureWindow& part :
         {PictureWindow{0, 0, display.width, top}, PictureWindow{0, top, left, bottom},
          PictureWindow{right, top, display.width, bottom},
          PictureWindow{0, bottom, display.width, display.height}}) {
        if (part.right > part.left && part.bottom > part.top) {
            parts.push_back(part);
        }
    }
    return parts;
}

} // namespace wv
