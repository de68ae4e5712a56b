#include "resampler.h"

#include "alloc_size.h"
#include "error.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wv {

namespace {

constexpr double kLobes = 3.0;
constexpr double kPi = 3.14159265358979323846;

// Fixed point: each output's weights sum to 1 << kWeightBits; the rows between
// the passes keep kMiddleBits below the point. The across pass sums at most
// 255 × (1 + its negative lobes) × 2^14 (far inside 32 bits) and keeps its
// result in 16 bits (saturated: a lobe's overshoot stays below 2^15 / 2^6);
// the down pass sums at most 2^15 × 1.3 × 2^14 < 2^31.
constexpr int kWeightBits = 14;
constexpr int kMiddleBits = 6;
constexpr int kAcrossShift = kWeightBits - kMiddleBits;
constexpr int kDownShift = kWeightBits + kMiddleBits;
// Slack after the columns read of a source row, for loads of whole vectors.
constexpr size_t kSourceSlack = 16;

bool g_vectorCode = true;

double Sinc(double x) {
    if (x == 0.0) {
        return 1.0;
    }
    const double a = kPi * x;
    return std::sin(a) / a;
}

double Lanczos(double x) { return std::fabs(x) < kLobes ? Sinc(x) * Sinc(x / kLobes) : 0.0; }

int32_t WeightPair(int16_t first, int16_t second) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(first)) |
                                static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16);
}

int16_t Saturate16(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

uint8_t Saturate8(int32_t value) {
    return static_cast<uint8_t>(std::clamp<int32_t>(value, 0, 255));
}

// The across pass of one row: for each output pixel, its (even number of)
// taps over source (3 bytes a pixel, from the first column read) into three
// values of middle.
void AcrossScalar(const uint8_t* source, int16_t* middle, const uint32_t* firsts,
                  const uint32_t* counts, const int16_t* weights, size_t outputs) {
    for (size_t x = 0; x < outputs; ++x, middle += 3) {
        const uint8_t* in = source + size_t{firsts[x]} * 3;
        int32_t sum[3] = {0, 0, 0};
        for (uint32_t k = 0; k < counts[x]; ++k, in += 3) {
            const int32_t weight = *weights++;
            sum[0] += weight * in[0];
            sum[1] += weight * in[1];
            sum[2] += weight * in[2];
        }
        for (int c = 0; c < 3; ++c) {
            middle[c] = Saturate16((sum[c] + (1 << (kAcrossShift - 1))) >> kAcrossShift);
        }
    }
}

// The down pass: output value i = the weighted sum of value i of rows.
void DownScalar(const int16_t* const* rows, const int16_t* weights, uint32_t count, uint8_t* out,
                size_t length) {
    for (size_t i = 0; i < length; ++i) {
        int32_t sum = 0;
        for (uint32_t k = 0; k < count; ++k) {
            sum += int32_t{weights[k]} * rows[k][i];
        }
        out[i] = Saturate8((sum + (1 << (kDownShift - 1))) >> kDownShift);
    }
}

#if defined(__SSE2__)
// As AcrossScalar, two taps at a time: the two pixels' bytes interleaved
// (blue, blue, green, green, red, red, ...) and widened to 16 bits, then one
// multiply-add with the pair of weights gives the four channel sums' share
// (the fourth lane is junk, stored over by the next pixel). Reads up to 8
// bytes from each pair's first pixel.
void AcrossSse2(const uint8_t* source, int16_t* middle, const uint32_t* firsts,
                const uint32_t* counts, const int32_t* pairs, size_t outputs) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kAcrossShift - 1));
    for (size_t x = 0; x < outputs; ++x, middle += 3) {
        const uint8_t* in = source + size_t{firsts[x]} * 3;
        const uint32_t halves = counts[x] / 2;
        __m128i sum0 = zero, sum1 = zero;
        uint32_t k = 0;
        for (; k + 2 <= halves; k += 2, in += 12) {
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 6));
            const __m128i pa = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, _mm_srli_si128(a, 3)), zero);
            const __m128i pb = _mm_unpacklo_epi8(_mm_unpacklo_epi8(b, _mm_srli_si128(b, 3)), zero);
            sum0 = _mm_add_epi32(sum0, _mm_madd_epi16(pa, _mm_set1_epi32(pairs[k])));
            sum1 = _mm_add_epi32(sum1, _mm_madd_epi16(pb, _mm_set1_epi32(pairs[k + 1])));
        }
        if (k < halves) {
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
            const __m128i pa = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, _mm_srli_si128(a, 3)), zero);
            sum0 = _mm_add_epi32(sum0, _mm_madd_epi16(pa, _mm_set1_epi32(pairs[k])));
        }
        pairs += halves;
        const __m128i sum =
            _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(sum0, sum1), round), kAcrossShift);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(middle), _mm_packs_epi32(sum, sum));
    }
}

// As DownScalar, 16 values at a time, two rows at a time: the rows' values
// interleaved, one multiply-add with the pair of weights. length is a
// multiple of 8; the rows hold a multiple of 8 values.
void DownSse2(const int16_t* const* rows, const int32_t* pairs, uint32_t count, uint8_t* out,
              size_t length) {
    const __m128i round = _mm_set1_epi32(1 << (kDownShift - 1));
    const __m128i zero = _mm_setzero_si128();
    const uint32_t halves = count / 2;
    size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
        for (uint32_t k = 0; k < halves; ++k) {
            const int16_t* r0 = rows[2 * k] + i;
            const int16_t* r1 = rows[2 * k + 1] + i;
            const __m128i w = _mm_set1_epi32(pairs[k]);
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 8));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 8));
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(a0, b0), w));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(a0, b0), w));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi16(a1, b1), w));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi16(a1, b1), w));
        }
        if (count % 2 != 0) {
            const int16_t* r0 = rows[count - 1] + i;
            const __m128i w = _mm_set1_epi32(pairs[halves]);
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 8));
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(a0, zero), w));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(a0, zero), w));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi16(a1, zero), w));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi16(a1, zero), w));
        }
        s0 = _mm_srai_epi32(_mm_add_epi32(s0, round), kDownShift);
        s1 = _mm_srai_epi32(_mm_add_epi32(s1, round), kDownShift);
        s2 = _mm_srai_epi32(_mm_add_epi32(s2, round), kDownShift);
        s3 = _mm_srai_epi32(_mm_add_epi32(s3, round), kDownShift);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    }
    for (; i < length; i += 8) {
        __m128i s0 = zero, s1 = zero;
        for (uint32_t k = 0; k < halves; ++k) {
            const __m128i w = _mm_set1_epi32(pairs[k]);
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * k] + i));
            const __m128i b =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * k + 1] + i));
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w));
        }
        if (count % 2 != 0) {
            const __m128i w = _mm_set1_epi32(pairs[halves]);
            const __m128i a =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[count - 1] + i));
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(a, zero), w));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(a, zero), w));
        }
        s0 = _mm_srai_epi32(_mm_add_epi32(s0, round), kDownShift);
        s1 = _mm_srai_epi32(_mm_add_epi32(s1, round), kDownShift);
        const __m128i words = _mm_packs_epi32(s0, s1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
    }
}
#endif

// n rounded up to a multiple of 8.
uint64_t RoundUp8(uint64_t n) { return (n + 7) / 8 * 8; }

} // namespace

void Resampler::UseVectorCode(bool use) { g_vectorCode = use; }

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
                                            int64_t from, int64_t to, bool evenCounts) {
    AxisFilter filter;
    const double factor = static_cast<double>(scaledLength) / sourceLength;
    // Shrinking widens the filter by the reduction: it then averages every
    // source pixel that falls under one output pixel.
    const double stretch = std::max(1.0, 1.0 / factor);
    const double support = kLobes * stretch;
    std::vector<double> exact;
    filter.taps.reserve(static_cast<size_t>(to - from));
    for (int64_t x = from; x < to; ++x) {
        // Pixel centres sit at half pixels on both sides.
        const double centre = (static_cast<double>(x) + 0.5) / factor;
        const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(centre - support + 0.5));
        const int64_t end =
            std::min<int64_t>(sourceLength, static_cast<int64_t>(centre + support + 0.5));
        Taps taps;
        taps.first = static_cast<uint32_t>(std::min<int64_t>(first, sourceLength - 1));
        taps.weights = filter.weights.size();
        exact.clear();
        double sum = 0.0;
        for (int64_t i = taps.first; i < std::max<int64_t>(end, taps.first + 1); ++i) {
            const double weight = Lanczos((static_cast<double>(i) + 0.5 - centre) / stretch);
            exact.push_back(weight);
            sum += weight;
        }
        taps.count = static_cast<uint32_t>(exact.size());
        // The taps cut off at an edge leave less than the whole filter: the
        // weights are renormalised, then rounded to fixed point, the rounding
        // error going to the largest so that they sum to exactly one.
        int32_t total = 0;
        size_t largest = 0;
        for (size_t i = 0; i < exact.size(); ++i) {
            const double weight =
                sum != 0.0 ? exact[i] / sum : 1.0 / static_cast<double>(exact.size());
            const int16_t fixed = static_cast<int16_t>(std::lround(weight * (1 << kWeightBits)));
            filter.weights.push_back(fixed);
            total += fixed;
            if (std::abs(exact[i]) > std::abs(exact[largest])) {
                largest = i;
            }
        }
        filter.weights[taps.weights + largest] = static_cast<int16_t>(
            filter.weights[taps.weights + largest] + ((1 << kWeightBits) - total));
        if (evenCounts && taps.count % 2 != 0) {
            filter.weights.push_back(0);
            ++taps.count;
        }
        filter.taps.push_back(taps);
    }
    return filter;
}

bool Resampler::Plan(uint32_t width, uint32_t height) {
    if (planned_.width == width && planned_.height == height && !across_.taps.empty()) {
        return planShows_;
    }
    const PicturePlacement placement = PlacePicture(sizing_, picture_, display_);
    planned_ = {width, height};
    across_ = {};
    down_ = {};
    planShows_ = width > 0 && height > 0 &&
                 placement.across.sourceTo > placement.across.sourceFrom &&
                 placement.down.sourceTo > placement.down.sourceFrom;
    if (!planShows_) {
        return false;
    }
    try {
        across_ = MakeFilter(width, placement.scaled.width, placement.across.sourceFrom,
                             placement.across.sourceTo, true);
        down_ = MakeFilter(height, placement.scaled.height, placement.down.sourceFrom,
                           placement.down.sourceTo, false);
    } catch (const std::bad_alloc&) {
        across_ = {};
        down_ = {};
        throw OutOfResources();
    }
    columnsFirst_ = across_.taps.front().first;
    columnsEnd_ = 0;
    for (Taps& taps : across_.taps) {
        columnsEnd_ = std::max(columnsEnd_, std::min(taps.first + taps.count, width));
        taps.first -= columnsFirst_;
    }
    return true;
}

PictureWindow Resampler::ShownPart(uint32_t width, uint32_t height) {
    if (!pictureKnown_) {
        picture_ = {width, height};
    }
    if (!Plan(width, height)) {
        return {0, 0, width, height};
    }
    uint32_t bottom = 0;
    for (const Taps& taps : down_.taps) {
        bottom = std::max(bottom, taps.first + taps.count);
    }
    return {columnsFirst_, down_.taps.front().first, columnsEnd_, bottom};
}

void Resampler::Begin(const ImageFormat& format) {
    if (!pictureKnown_) {
        picture_ = {format.width, format.height};
    }
    nextOut_ = 0;
    active_ = (format.bitsPerPixel == 24 || format.bitsPerPixel == 8) &&
              Plan(format.width, format.height);
    ImageFormat shown;
    if (active_) {
        shownWidth_ = static_cast<uint32_t>(across_.taps.size());
        shown.width = shownWidth_;
        shown.height = static_cast<uint32_t>(down_.taps.size());
        ringRows_ = 0;
        for (const Taps& taps : down_.taps) {
            ringRows_ = std::max(ringRows_, taps.count);
        }
        // Sizes in 64 bits: what cannot be held is refused before anything
        // is handed on.
        const uint64_t stride = RoundUp8(uint64_t{shownWidth_} * 3 + 1);
        const size_t ringValues = CheckedCount(stride, ringRows_, sizeof(int16_t));
        const size_t sourceBytes =
            CheckedCount((uint64_t{columnsEnd_ - columnsFirst_} + 2) * 3 + kSourceSlack, 1);
        try {
            ringStride_ = CheckedCount(stride, sizeof(int16_t));
            ring_.assign(ringValues, 0);
            source_.assign(sourceBytes, 0);
            out_.assign(ringStride_, 0);
            rowsUsed_.assign(ringRows_, nullptr);
            acrossPairs_.clear();
            firsts_.clear();
            counts_.clear();
            for (const Taps& taps : across_.taps) {
                firsts_.push_back(taps.first);
                counts_.push_back(taps.count);
            }
            for (size_t i = 0; i + 1 < across_.weights.size(); i += 2) {
                acrossPairs_.push_back(WeightPair(across_.weights[i], across_.weights[i + 1]));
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
        } catch (const std::bad_alloc&) {
            ring_ = {};
            source_ = {};
            active_ = false;
            throw OutOfResources();
        }
    }
    next_.Begin(shown);
}

void Resampler::Row(uint32_t y, const uint8_t* pixels) {
    if (!active_ || nextOut_ >= down_.taps.size() || y < down_.taps[nextOut_].first) {
        return; // above what the rows still to come need, or nothing left to make
    }
    uint8_t* source = source_.data();
    const size_t columns = columnsEnd_ - columnsFirst_;
    if (indexed_) {
        const uint8_t* in = pixels + columnsFirst_;
        for (size_t x = 0; x < columns; ++x, source += 3) {
            std::memcpy(source, &colours_[size_t{in[x]} * 3], 3);
        }
    } else {
        std::memcpy(source, pixels + size_t{columnsFirst_} * 3, columns * 3);
    }
    int16_t* slot = ring_.data() + (y % ringRows_) * ringStride_;
    const size_t outputs = firsts_.size();
#if defined(__SSE2__)
    if (g_vectorCode) {
        AcrossSse2(source_.data(), slot, firsts_.data(), counts_.data(), acrossPairs_.data(),
                   outputs);
    } else
#endif
    {
        AcrossScalar(source_.data(), slot, firsts_.data(), counts_.data(), across_.weights.data(),
                     outputs);
    }
    while (nextOut_ < down_.taps.size() &&
           down_.taps[nextOut_].first + down_.taps[nextOut_].count - 1 <= y) {
        EmitRow();
    }
}

void Resampler::EmitRow() {
    const Taps& rows = down_.taps[nextOut_];
    const int16_t* weights = &down_.weights[rows.weights];
    for (uint32_t k = 0; k < rows.count; ++k) {
        rowsUsed_[k] = ring_.data() + ((rows.first + k) % ringRows_) * ringStride_;
    }
    const size_t length = static_cast<size_t>(RoundUp8(uint64_t{shownWidth_} * 3));
#if defined(__SSE2__)
    if (g_vectorCode) {
        downPairs_.clear();
        for (uint32_t k = 0; k < rows.count; k += 2) {
            downPairs_.push_back(WeightPair(weights[k], k + 1 < rows.count ? weights[k + 1] : 0));
        }
        DownSse2(rowsUsed_.data(), downPairs_.data(), rows.count, out_.data(), length);
    } else
#endif
    {
        DownScalar(rowsUsed_.data(), weights, rows.count, out_.data(), length);
    }
    next_.Row(static_cast<uint32_t>(nextOut_), out_.data());
    ++nextOut_;
}

void Resampler::End() { next_.End(); }

} // namespace wv
