#pragma once
// What the SSE2 and AVX2 kernels share: the transposition of a batch, the pairing of its bytes,
// the gathering of results into rows and the down pass of eight values. Internal to each file
// that includes it, so that each kernel's copy keeps that file's instruction set.
#include "resampler_kernels.h"

#include <emmintrin.h>

namespace wv {
namespace {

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
inline void TransposeBatch(const uint8_t* const* rows, size_t stagedBytes, uint8_t* transposed) {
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

// PairedBytes of p and p + 1 at once, from one load of each pair's halves.
inline void PairedBytesTwo(const uint8_t* transposed, size_t p, __m128i& first, __m128i& second) {
    const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(transposed + p * 8));
    const __m128i right =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(transposed + (p + 3) * 8));
    first = _mm_unpacklo_epi8(left, right);
    second = _mm_unpackhi_epi8(left, right);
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

} // namespace
} // namespace wv
