#include "resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wv {

namespace {

constexpr double kLobes = 3.0;
// Values per pixel in the filter's buffers: blue, green, red and one unused.
constexpr size_t kLanes = 4;
constexpr double kPi = 3.14159265358979323846;

double Sinc(double x) {
    if (x == 0.0) {
        return 1.0;
    }
    const double a = kPi * x;
    return std::sin(a) / a;
}

double Lanczos(double x) { return std::fabs(x) < kLobes ? Sinc(x) * Sinc(x / kLobes) : 0.0; }

// out = (first ? 0 : out) + weight × in, over length values, a multiple of
// kLanes. Whole pixels of the compilers' vector type become vector
// instructions where the processor has them.
void AddWeighted(float* out, const float* in, float weight, size_t length, bool first) {
    using Pixel = float __attribute__((vector_size(kLanes * sizeof(float))));
    for (size_t i = 0; i < length; i += kLanes) {
        Pixel sum, value;
        std::memcpy(&value, in + i, sizeof value);
        if (first) {
            sum = weight * value;
        } else {
            std::memcpy(&sum, out + i, sizeof sum);
            sum += weight * value;
        }
        std::memcpy(out + i, &sum, sizeof sum);
    }
}

uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)); }

} // namespace

Resampler::Resampler(ImageSink& next, PictureSizing sizing, PictureExtent display)
    : next_(next), sizing_(sizing), display_(display) {}

void Resampler::LeastUsefulSize(uint32_t& width, uint32_t& height) {
    picture_ = {width, height};
    pictureKnown_ = true;
    // The library's reduction works within each 8 x 8 block and lets the
    // finest detail it keeps fold back (false patterns on fine, regular
    // detail); with twice the size left the filter removes that band.
    const PictureExtent scaled = ScaledExtent(sizing_, picture_, display_);
    width = static_cast<uint32_t>(std::min<uint64_t>(width, uint64_t{scaled.width} * 2));
    height = static_cast<uint32_t>(std::min<uint64_t>(height, uint64_t{scaled.height} * 2));
}

Resampler::AxisFilter Resampler::MakeFilter(uint32_t sourceLength, uint32_t scaledLength,
                                            int64_t from, int64_t to) {
    AxisFilter filter;
    const double factor = static_cast<double>(scaledLength) / sourceLength;
    // Shrinking widens the filter by the reduction: it then averages every
    // source pixel that falls under one output pixel.
    const double stretch = std::max(1.0, 1.0 / factor);
    const double support = kLobes * stretch;
    for (int64_t x = from; x < to; ++x) {
        // Pixel centres sit at half pixels on both sides.
        const double centre = (static_cast<double>(x) + 0.5) / factor;
        const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(centre - support + 0.5));
        const int64_t end =
            std::min<int64_t>(sourceLength, static_cast<int64_t>(centre + support + 0.5));
        Taps taps;
        taps.first = static_cast<uint32_t>(std::min<int64_t>(first, sourceLength - 1));
        taps.weights = filter.weights.size();
        double sum = 0.0;
        for (int64_t i = taps.first; i < std::max<int64_t>(end, taps.first + 1); ++i) {
            const double weight = Lanczos((static_cast<double>(i) + 0.5 - centre) / stretch);
            filter.weights.push_back(static_cast<float>(weight));
            sum += weight;
            ++taps.count;
        }
        // The taps cut off at an edge leave less than the whole filter.
        for (uint32_t i = 0; i < taps.count; ++i) {
            filter.weights[taps.weights + i] = static_cast<float>(
                sum != 0.0 ? filter.weights[taps.weights + i] / sum : 1.0 / taps.count);
        }
        filter.taps.push_back(taps);
    }
    return filter;
}

void Resampler::Begin(const ImageFormat& format) {
    if (!pictureKnown_) {
        picture_ = {format.width, format.height};
    }
    const PicturePlacement placement = PlacePicture(sizing_, picture_, display_);
    ImageFormat shown;
    shown.width = static_cast<uint32_t>(placement.across.sourceTo - placement.across.sourceFrom);
    shown.height = static_cast<uint32_t>(placement.down.sourceTo - placement.down.sourceFrom);
    if (format.width == 0 || format.height == 0 ||
        (format.bitsPerPixel != 24 && format.bitsPerPixel != 8)) {
        shown.width = shown.height = 0; // nothing to scale
    }
    nextOut_ = 0;
    across_ = {};
    down_ = {};
    if (shown.width > 0 && shown.height > 0) {
        across_ = MakeFilter(format.width, placement.scaled.width, placement.across.sourceFrom,
                             placement.across.sourceTo);
        down_ = MakeFilter(format.height, placement.scaled.height, placement.down.sourceFrom,
                           placement.down.sourceTo);
        columnsFirst_ = across_.taps.front().first;
        columnsEnd_ = 0;
        for (const Taps& taps : across_.taps) {
            columnsEnd_ = std::max(columnsEnd_, taps.first + taps.count);
        }
        ringRows_ = 0;
        for (const Taps& taps : down_.taps) {
            ringRows_ = std::max(ringRows_, taps.count);
        }
        indexed_ = format.bitsPerPixel == 8;
        if (indexed_) {
            // Indices past the table are black.
            colours_.assign(256 * 3, 0);
            for (size_t i = 0; i < std::min<size_t>(format.colorTable.size(), 256); ++i) {
                const uint32_t rgb = format.colorTable[i];
                colours_[i * 3] = static_cast<uint8_t>(rgb);
                colours_[i * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
                colours_[i * 3 + 2] = static_cast<uint8_t>(rgb >> 16);
            }
        }
        ringStride_ = size_t{columnsEnd_ - columnsFirst_} * kLanes;
        ring_.assign(ringStride_ * ringRows_, 0.0f);
        column_.assign(ringStride_, 0.0f);
        out_.assign(size_t{shown.width} * 3, 0);
    }
    next_.Begin(shown);
}

void Resampler::Row(uint32_t y, const uint8_t* pixels) {
    if (nextOut_ >= down_.taps.size() || y < down_.taps[nextOut_].first) {
        return; // above what the rows still to come need, or nothing left to make
    }
    float* slot = ring_.data() + (y % ringRows_) * ringStride_;
    for (uint32_t x = columnsFirst_; x < columnsEnd_; ++x, slot += kLanes) {
        const uint8_t* pixel = indexed_ ? &colours_[size_t{pixels[x]} * 3] : pixels + size_t{x} * 3;
        slot[0] = pixel[0];
        slot[1] = pixel[1];
        slot[2] = pixel[2];
    }
    while (nextOut_ < down_.taps.size() &&
           down_.taps[nextOut_].first + down_.taps[nextOut_].count - 1 <= y) {
        EmitRow();
    }
}

void Resampler::EmitRow() {
    // Both passes work on whole pixels of kLanes values, a shape the compiler
    // turns into vector instructions.
    const Taps& rows = down_.taps[nextOut_];
    const float* rowWeights = &down_.weights[rows.weights];
    float* column = column_.data();
    for (uint32_t k = 0; k < rows.count; ++k) {
        AddWeighted(column, ring_.data() + ((rows.first + k) % ringRows_) * ringStride_,
                    rowWeights[k], column_.size(), k == 0);
    }
    uint8_t* out = out_.data();
    for (const Taps& taps : across_.taps) {
        const float* weights = &across_.weights[taps.weights];
        const float* in = column + size_t{taps.first - columnsFirst_} * kLanes;
        float sum[kLanes] = {};
        for (uint32_t k = 0; k < taps.count; ++k, in += kLanes) {
            for (size_t lane = 0; lane < kLanes; ++lane) {
                sum[lane] += weights[k] * in[lane];
            }
        }
        out[0] = ToByte(sum[0]);
        out[1] = ToByte(sum[1]);
        out[2] = ToByte(sum[2]);
        out += 3;
    }
    next_.Row(static_cast<uint32_t>(nextOut_), out_.data());
    ++nextOut_;
}

void Resampler::End() { next_.End(); }

} // namespace wv
