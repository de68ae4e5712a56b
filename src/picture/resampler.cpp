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
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif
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
// Source rows filtered across together: they share the weights.
constexpr uint32_t kBatch = 8;
// The columns that the vector code's across pass takes at a time, unless one
// output's taps span more (then those).
constexpr uint32_t kPartColumns = 1024;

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
// The arguments of the vector code's across pass of one batch.
struct AcrossBatch {
    const uint8_t* const* rows; // kBatch of them, all readable, from the part's first column
    uint32_t count;             // rows of the batch: the first count of rows and middle
    int16_t* const* middle;     // each row's ring row, from the part's first output value
    size_t transposeBytes;      // of each row, a multiple of 16
    size_t pairPositions;
    uint8_t* transposed;
    int16_t* interleaved;
    uint32_t firstColumn; // of the part, which firsts count from
    const uint32_t* firsts;
    const uint32_t* counts;
    const int32_t* pairs;
    size_t outputs;
};

// The across pass of kBatch rows at once, which share their weights: each
// multiply-add then takes one tap pair of one channel for four rows, with no
// lane wasted and no shuffling in the inner loop. It works on a part of the
// row at a time, the outputs whose taps lie within a few hundred columns, so
// that its scratch stays small and in the cache. The part's columns of the
// batch's rows (B, G, R, then zeros past the columns read) are first
// transposed: transposed[p × 8 + r]
// is byte p of row r. Then each position is paired with the same channel of
// the next column: interleaved[p × 16 ..] holds, as 16-bit values, rows 0 to
// 3 and then 4 to 7 of bytes p and p + 3 alternately, ready for the pair of
// weights of taps at columns j and j + 1 (p = 3j + c), for the pairPositions
// positions that taps read (the columns read and the one past them). The
// eight rows' sums of each output value come back as one vector, and eight
// such vectors are transposed into eight values of each row.
void TransposeBatch(const uint8_t* const* rows, size_t stagedBytes, uint8_t* transposed) {
    for (size_t p = 0; p < stagedBytes; p += 16) {
        __m128i r[kBatch];
        for (uint32_t i = 0; i < kBatch; ++i) {
            r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i] + p));
        }
        __m128i* out = reinterpret_cast<__m128i*>(transposed + p * 8);
        for (int half = 0; half < 2; ++half) {
            const __m128i a0 =
                half == 0 ? _mm_unpacklo_epi8(r[0], r[1]) : _mm_unpackhi_epi8(r[0], r[1]);
            const __m128i a1 =
                half == 0 ? _mm_unpacklo_epi8(r[2], r[3]) : _mm_unpackhi_epi8(r[2], r[3]);
            const __m128i a2 =
                half == 0 ? _mm_unpacklo_epi8(r[4], r[5]) : _mm_unpackhi_epi8(r[4], r[5]);
            const __m128i a3 =
                half == 0 ? _mm_unpacklo_epi8(r[6], r[7]) : _mm_unpackhi_epi8(r[6], r[7]);
            const __m128i c0 = _mm_unpacklo_epi16(a0, a1), c1 = _mm_unpackhi_epi16(a0, a1);
            const __m128i d0 = _mm_unpacklo_epi16(a2, a3), d1 = _mm_unpackhi_epi16(a2, a3);
            _mm_storeu_si128(out + half * 4, _mm_unpacklo_epi32(c0, d0));
            _mm_storeu_si128(out + half * 4 + 1, _mm_unpackhi_epi32(c0, d0));
            _mm_storeu_si128(out + half * 4 + 2, _mm_unpacklo_epi32(c1, d1));
            _mm_storeu_si128(out + half * 4 + 3, _mm_unpackhi_epi32(c1, d1));
        }
    }
}

// Bytes p and p + 3 of the eight rows, interleaved as eight bytes of pairs.
inline __m128i PairedBytes(const uint8_t* transposed, size_t p) {
    return _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(transposed + p * 8)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(transposed + (p + 3) * 8)));
}

// The eight rows' sums of one output value, rows 0 to 3 and 4 to 7, in the
// middle rows' fixed point (saturated to 16 bits).
inline __m128i MiddleValues(__m128i low, __m128i high) {
    const __m128i round = _mm_set1_epi32(1 << (kAcrossShift - 1));
    return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(low, round), kAcrossShift),
                           _mm_srai_epi32(_mm_add_epi32(high, round), kAcrossShift));
}

// Gathers the vectors of eight rows' values of consecutive output values and
// stores them, eight values at a time, into the first count of the rows.
class BatchWriter {
public:
    BatchWriter(int16_t* const* middle, uint32_t count) : middle_(middle), count_(count) {}

    void Add(__m128i values) {
        block_[filled_++] = values;
        if (filled_ == 8) {
            Store();
        }
    }
    // Stores what is left, padded with zeros.
    void Finish() {
        if (filled_ > 0) {
            for (size_t i = filled_; i < 8; ++i) {
                block_[i] = _mm_setzero_si128();
            }
            Store();
        }
    }

private:
    void Store() {
        const __m128i t0 = _mm_unpacklo_epi16(block_[0], block_[1]);
        const __m128i t1 = _mm_unpackhi_epi16(block_[0], block_[1]);
        const __m128i t2 = _mm_unpacklo_epi16(block_[2], block_[3]);
        const __m128i t3 = _mm_unpackhi_epi16(block_[2], block_[3]);
        const __m128i t4 = _mm_unpacklo_epi16(block_[4], block_[5]);
        const __m128i t5 = _mm_unpackhi_epi16(block_[4], block_[5]);
        const __m128i t6 = _mm_unpacklo_epi16(block_[6], block_[7]);
        const __m128i t7 = _mm_unpackhi_epi16(block_[6], block_[7]);
        const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
        const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
        const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
        const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
        const __m128i byRow[kBatch] = {_mm_unpacklo_epi64(u0, u4), _mm_unpackhi_epi64(u0, u4),
                                       _mm_unpacklo_epi64(u1, u5), _mm_unpackhi_epi64(u1, u5),
                                       _mm_unpacklo_epi64(u2, u6), _mm_unpackhi_epi64(u2, u6),
                                       _mm_unpacklo_epi64(u3, u7), _mm_unpackhi_epi64(u3, u7)};
        for (uint32_t i = 0; i < count_; ++i) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(middle_[i] + start_), byRow[i]);
        }
        start_ += 8;
        filled_ = 0;
    }

    int16_t* const* middle_;
    uint32_t count_;
    __m128i block_[8];
    size_t filled_ = 0, start_ = 0;
};

void AcrossBatchSse2(const AcrossBatch& batch) {
    TransposeBatch(batch.rows, batch.transposeBytes, batch.transposed);
    const __m128i zero = _mm_setzero_si128();
    for (size_t p = 0; p < batch.pairPositions; ++p) {
        const __m128i both = PairedBytes(batch.transposed, p);
        __m128i* out = reinterpret_cast<__m128i*>(batch.interleaved + p * 16);
        _mm_storeu_si128(out, _mm_unpacklo_epi8(both, zero));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(both, zero));
    }
    BatchWriter writer(batch.middle, batch.count);
    const int32_t* pairs = batch.pairs;
    for (size_t x = 0; x < batch.outputs; ++x) {
        const __m128i* in = reinterpret_cast<const __m128i*>(batch.interleaved) +
                            size_t{batch.firsts[x] - batch.firstColumn} * 6;
        __m128i b0 = zero, b1 = zero, g0 = zero, g1 = zero, r0 = zero, r1 = zero;
        const uint32_t halves = batch.counts[x] / 2;
        for (uint32_t k = 0; k < halves; ++k, in += 12) {
            const __m128i w = _mm_set1_epi32(pairs[k]);
            b0 = _mm_add_epi32(b0, _mm_madd_epi16(_mm_loadu_si128(in), w));
            b1 = _mm_add_epi32(b1, _mm_madd_epi16(_mm_loadu_si128(in + 1), w));
            g0 = _mm_add_epi32(g0, _mm_madd_epi16(_mm_loadu_si128(in + 2), w));
            g1 = _mm_add_epi32(g1, _mm_madd_epi16(_mm_loadu_si128(in + 3), w));
            r0 = _mm_add_epi32(r0, _mm_madd_epi16(_mm_loadu_si128(in + 4), w));
            r1 = _mm_add_epi32(r1, _mm_madd_epi16(_mm_loadu_si128(in + 5), w));
        }
        pairs += halves;
        writer.Add(MiddleValues(b0, b1));
        writer.Add(MiddleValues(g0, g1));
        writer.Add(MiddleValues(r0, r1));
    }
    writer.Finish();
}

// Eight values of the down pass from i on: the rows' values interleaved, one
// multiply-add with the pair of weights; out gets eight bytes.
inline void DownEight(const int16_t* const* rows, const int32_t* pairs, uint32_t count,
                      uint8_t* out, size_t i) {
    const __m128i round = _mm_set1_epi32(1 << (kDownShift - 1));
    const __m128i zero = _mm_setzero_si128();
    const uint32_t halves = count / 2;
    __m128i s0 = zero, s1 = zero;
    for (uint32_t k = 0; k < halves; ++k) {
        const __m128i w = _mm_set1_epi32(pairs[k]);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * k] + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * k + 1] + i));
        s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w));
        s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w));
    }
    if (count % 2 != 0) {
        const __m128i w = _mm_set1_epi32(pairs[halves]);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[count - 1] + i));
        s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(a, zero), w));
        s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(a, zero), w));
    }
    s0 = _mm_srai_epi32(_mm_add_epi32(s0, round), kDownShift);
    s1 = _mm_srai_epi32(_mm_add_epi32(s1, round), kDownShift);
    const __m128i words = _mm_packs_epi32(s0, s1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
}

// As DownScalar, 16 values at a time, two rows at a time (as DownEight).
// length is a multiple of 8; the rows hold a multiple of 8 values.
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
        DownEight(rows, pairs, count, out, i);
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define WALLVANE_AVX2 1
// The same passes in 256-bit vectors, for processors with AVX2 (chosen at
// run time), giving the same values. Few vectors are live at once, so that
// none is spilled to a stack that Windows aligns to less than 32 bytes.
__attribute__((target("avx2"))) void AcrossBatchAvx2(const AcrossBatch& batch) {
    TransposeBatch(batch.rows, batch.transposeBytes, batch.transposed);
    for (size_t p = 0; p < batch.pairPositions; ++p) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(batch.interleaved + p * 16),
                            _mm256_cvtepu8_epi16(PairedBytes(batch.transposed, p)));
    }
    BatchWriter writer(batch.middle, batch.count);
    const int32_t* pairs = batch.pairs;
    for (size_t x = 0; x < batch.outputs; ++x) {
        const __m256i* in = reinterpret_cast<const __m256i*>(batch.interleaved) +
                            size_t{batch.firsts[x] - batch.firstColumn} * 3;
        __m256i b = _mm256_setzero_si256(), g = b, r = b;
        const uint32_t halves = batch.counts[x] / 2;
        for (uint32_t k = 0; k < halves; ++k, in += 6) {
            const __m256i w = _mm256_set1_epi32(pairs[k]);
            b = _mm256_add_epi32(b, _mm256_madd_epi16(_mm256_loadu_si256(in), w));
            g = _mm256_add_epi32(g, _mm256_madd_epi16(_mm256_loadu_si256(in + 1), w));
            r = _mm256_add_epi32(r, _mm256_madd_epi16(_mm256_loadu_si256(in + 2), w));
        }
        pairs += halves;
        writer.Add(MiddleValues(_mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1)));
        writer.Add(MiddleValues(_mm256_castsi256_si128(g), _mm256_extracti128_si256(g, 1)));
        writer.Add(MiddleValues(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1)));
    }
    writer.Finish();
}

// As DownSse2, 16 values at a time in one vector: the in-lane unpacking and
// packing keep the values in order but for the final bytes' two halves.
__attribute__((target("avx2"))) void DownAvx2(const int16_t* const* rows, const int32_t* pairs,
                                              uint32_t count, uint8_t* out, size_t length) {
    const __m256i round = _mm256_set1_epi32(1 << (kDownShift - 1));
    const __m256i zero = _mm256_setzero_si256();
    const uint32_t halves = count / 2;
    size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        __m256i s0 = zero, s1 = zero;
        for (uint32_t k = 0; k < halves; ++k) {
            const __m256i w = _mm256_set1_epi32(pairs[k]);
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * k] + i));
            const __m256i b =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * k + 1] + i));
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
        }
        if (count % 2 != 0) {
            const __m256i w = _mm256_set1_epi32(pairs[halves]);
            const __m256i a =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[count - 1] + i));
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, zero), w));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, zero), w));
        }
        s0 = _mm256_srai_epi32(_mm256_add_epi32(s0, round), kDownShift);
        s1 = _mm256_srai_epi32(_mm256_add_epi32(s1, round), kDownShift);
        const __m256i words = _mm256_packs_epi32(s0, s1);
        const __m256i bytes =
            _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08); // qwords 0, 2
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(bytes));
    }
    for (; i < length; i += 8) {
        DownEight(rows, pairs, count, out, i);
    }
}
#endif
#endif

// The widest code this build and processor have.
Resampler::Code WidestCode() {
#if defined(WALLVANE_AVX2)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        return Resampler::Code::Avx2;
    }
#endif
#if defined(__SSE2__)
    return Resampler::Code::Sse2;
#else
    return Resampler::Code::Scalar;
#endif
}

const Resampler::Code g_widest = WidestCode();
Resampler::Code g_code = g_widest;

// n rounded up to a multiple of 8.
uint64_t RoundUp8(uint64_t n) { return (n + 7) / 8 * 8; }

} // namespace

bool Resampler::UseCode(Code code) {
    if (code > g_widest) {
        return false;
    }
    g_code = code;
    return true;
}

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

uint32_t Resampler::PlanParts() {
    parts_.clear();
    uint32_t widest = 0;
    const uint32_t outputs = static_cast<uint32_t>(across_.taps.size());
    size_t pair = 0;
    for (uint32_t first = 0; first < outputs;) {
        AcrossPart part{first, first, across_.taps[first].first, across_.taps[first].first, pair};
        // Whole groups of eight outputs, whose 24 values the vector code
        // stores together.
        while (part.endOutput < outputs) {
            const uint32_t groupEnd = std::min(part.endOutput + 8, outputs);
            uint32_t endColumn = part.endColumn;
            size_t groupPairs = 0;
            for (uint32_t x = part.endOutput; x < groupEnd; ++x) {
                endColumn = std::max(endColumn, across_.taps[x].first + across_.taps[x].count);
                groupPairs += across_.taps[x].count / 2;
            }
            if (part.endOutput > first && endColumn - part.firstColumn > kPartColumns) {
                break;
            }
            part.endOutput = groupEnd;
            part.endColumn = endColumn;
            pair += groupPairs;
        }
        widest = std::max(widest, part.endColumn - part.firstColumn);
        parts_.push_back(part);
        first = part.endOutput;
    }
    return widest;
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
    batchRows_ = 0;
    active_ = (format.bitsPerPixel == 24 || format.bitsPerPixel == 8) &&
              Plan(format.width, format.height);
    ImageFormat shown;
    if (active_) {
        shownWidth_ = static_cast<uint32_t>(across_.taps.size());
        shown.width = shownWidth_;
        shown.height = static_cast<uint32_t>(down_.taps.size());
        uint32_t widest = 0;
        rowsEnd_ = 0;
        for (const Taps& taps : down_.taps) {
            widest = std::max(widest, taps.count);
            rowsEnd_ = std::max(rowsEnd_, taps.first + taps.count);
        }
        // The rows of a batch are filtered before any of them is used, so
        // the ring holds them besides the rows the next output row needs.
        ringRows_ = widest + kBatch - 1;
        // Sizes in 64 bits: what cannot be held is refused before anything
        // is handed on. Taps may read one column past those read (a zero
        // weight that makes their count even).
        const uint64_t stride = RoundUp8(uint64_t{shownWidth_} * 3 + 1);
        const size_t ringValues = CheckedCount(stride, ringRows_, sizeof(int16_t));
        const uint64_t columns = columnsEnd_ - columnsFirst_;
        // A part's bytes are read in vectors from its first column on, up to
        // 18 bytes past the positions that taps read.
        stagedBytes_ = CheckedCount((columns + 1) * 3 + 18 + 15, 1) / 16 * 16;
        const size_t stagedValues = CheckedCount(stagedBytes_, kBatch, 1);
        const uint64_t partPositions = uint64_t{PlanParts()} * 3;
        const size_t transposedValues = CheckedCount((partPositions + 3 + 15) / 16 * 16, kBatch, 1);
        const size_t interleavedValues = CheckedCount(partPositions, 16, sizeof(int16_t));
        try {
            ringStride_ = CheckedCount(stride, sizeof(int16_t));
            ring_.assign(ringValues, 0);
            staged_.assign(stagedValues, 0);
#if defined(__SSE2__)
            transposed_.assign(transposedValues, 0);
            interleaved_.assign(interleavedValues, 0);
#else
            static_cast<void>(transposedValues);
            static_cast<void>(interleavedValues);
#endif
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
            staged_ = {};
            transposed_ = {};
            interleaved_ = {};
            active_ = false;
            throw OutOfResources();
        }
    }
    next_.Begin(shown);
}

void Resampler::Row(uint32_t y, const uint8_t* pixels) {
    if (!active_ || nextOut_ >= down_.taps.size() || y < down_.taps[nextOut_].first ||
        y >= rowsEnd_) {
        return; // outside what the rows still to come need
    }
    if (batchRows_ > 0 && y != batchFirst_ + batchRows_) {
        FilterBatch();
    }
    if (batchRows_ == 0) {
        batchFirst_ = y;
    }
    uint8_t* staged = &staged_[batchRows_ * stagedBytes_];
    const size_t columns = columnsEnd_ - columnsFirst_;
    if (indexed_) {
        const uint8_t* in = pixels + columnsFirst_;
        for (size_t x = 0; x < columns; ++x, staged += 3) {
            std::memcpy(staged, &colours_[size_t{in[x]} * 3], 3);
        }
    } else {
        std::memcpy(staged, pixels + size_t{columnsFirst_} * 3, columns * 3);
    }
    ++batchRows_;
    if (batchRows_ == kBatch || y + 1 == rowsEnd_) {
        FilterBatch();
    }
}

void Resampler::FilterBatch() {
    if (batchRows_ == 0) {
        return;
    }
    const uint8_t* rows[kBatch];
    int16_t* slots[kBatch];
    for (uint32_t i = 0; i < kBatch; ++i) {
        // Rows past the batch's are read (and their results dropped).
        rows[i] = &staged_[std::min(i, batchRows_ - 1) * stagedBytes_];
        slots[i] = ring_.data() + ((batchFirst_ + i) % ringRows_) * ringStride_;
    }
    const size_t outputs = firsts_.size();
#if defined(__SSE2__)
    if (g_code != Code::Scalar) {
        for (const AcrossPart& part : parts_) {
            const uint8_t* partRows[kBatch];
            int16_t* partSlots[kBatch];
            for (uint32_t i = 0; i < kBatch; ++i) {
                partRows[i] = rows[i] + size_t{part.firstColumn} * 3;
                partSlots[i] = slots[i] + size_t{part.firstOutput} * 3;
            }
            const size_t positions = size_t{part.endColumn - part.firstColumn} * 3;
            const AcrossBatch batch{partRows,
                                    batchRows_,
                                    partSlots,
                                    (positions + 3 + 15) / 16 * 16,
                                    positions,
                                    transposed_.data(),
                                    interleaved_.data(),
                                    part.firstColumn,
                                    firsts_.data() + part.firstOutput,
                                    counts_.data() + part.firstOutput,
                                    acrossPairs_.data() + part.firstPair,
                                    part.endOutput - part.firstOutput};
#if defined(WALLVANE_AVX2)
            if (g_code == Code::Avx2) {
                AcrossBatchAvx2(batch);
            } else
#endif
            {
                AcrossBatchSse2(batch);
            }
        }
    } else
#endif
    {
        for (uint32_t i = 0; i < batchRows_; ++i) {
            AcrossScalar(rows[i], slots[i], firsts_.data(), counts_.data(), across_.weights.data(),
                         outputs);
        }
    }
    const uint32_t last = batchFirst_ + batchRows_ - 1;
    batchRows_ = 0;
    while (nextOut_ < down_.taps.size() &&
           down_.taps[nextOut_].first + down_.taps[nextOut_].count - 1 <= last) {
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
    if (g_code != Code::Scalar) {
        downPairs_.clear();
        for (uint32_t k = 0; k < rows.count; k += 2) {
            downPairs_.push_back(WeightPair(weights[k], k + 1 < rows.count ? weights[k + 1] : 0));
        }
#if defined(WALLVANE_AVX2)
        if (g_code == Code::Avx2) {
            DownAvx2(rowsUsed_.data(), downPairs_.data(), rows.count, out_.data(), length);
        } else
#endif
        {
            DownSse2(rowsUsed_.data(), downPairs_.data(), rows.count, out_.data(), length);
        }
    } else
#endif
    {
        DownScalar(rowsUsed_.data(), weights, rows.count, out_.data(), length);
    }
    next_.Row(static_cast<uint32_t>(nextOut_), out_.data());
    ++nextOut_;
}

void Resampler::End() {
    if (active_) {
        FilterBatch();
    }
    next_.End();
}

} // namespace wv
