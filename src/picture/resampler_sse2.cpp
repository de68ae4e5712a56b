/*
 * Supplies the SSE2 code of the two filter passes, or a null kernel in a build without SSE2. The
 * across pass transposes a batch of rows, widens neighbouring columns' bytes into interleaved
 * 16-bit pairs and sums them with paired weights into the middle rows. The down pass blends
 * several such rows into one row of bytes. Neither keeps state between calls: buffers, weights and
 * row pointers all come from the caller.
 */
#include "resampler_kernels.h"

#if defined(__SSE2__)
#include "resampler_vector.h"
#endif

namespace wv {

#if defined(__SSE2__)
namespace {

// Tap counts must be even, since halving an odd count would drop its last tap.
void AcrossBatchSse2(const AcrossBatch& given) {
    // A copy of its own: the vector stores may write anything, as far as the
    // compiler knows, and would have the fields read again after each one.
    const AcrossBatch batch = given;
    TransposeBatch(batch.rows, batch.transposeBytes, batch.transposed);
    const __m128i zero = _mm_setzero_si128();
    size_t p = 0;
    // Each position fills 16 values, so two positions fill four vectors. Unpacking against zero
    // widens the bytes to the 16 bits that the multiply-add works on.
    for (; p + 2 <= batch.pairPositions; p += 2) {
        __m128i first, second;
        PairedBytesTwo(batch.transposed, p, first, second);
        __m128i* out = reinterpret_cast<__m128i*>(batch.interleaved + p * 16);
        _mm_storeu_si128(out, _mm_unpacklo_epi8(first, zero));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(first, zero));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi8(second, zero));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi8(second, zero));
    }
    // An odd pairPositions leaves one position, done alone so that only its own 16 values are
    // written.
    if (p < batch.pairPositions) {
        const __m128i both = PairedBytes(batch.transposed, p);
        __m128i* out = reinterpret_cast<__m128i*>(batch.interleaved + p * 16);
        _mm_storeu_si128(out, _mm_unpacklo_epi8(both, zero));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(both, zero));
    }
    BatchWriter writer(batch.middle, batch.count);
    const int32_t* pairs = batch.pairs;
    for (size_t x = 0; x < batch.outputs; ++x) {
        // A column has three channels of two vectors each, hence 6: with firstColumn 100, taps
        // starting at column 104 begin at vector 24. A pair of taps covers two columns, hence the
        // step of 12 below.
        const __m128i* in = reinterpret_cast<const __m128i*>(batch.interleaved) +
                            size_t{batch.firsts[x] - batch.firstColumn} * 6;
        __m128i b0 = zero, b1 = zero, g0 = zero, g1 = zero, r0 = zero, r1 = zero;
        const uint32_t halves = batch.counts[x] / 2;
        for (uint32_t k = 0; k < halves; ++k, in += 12) {
            const __m128i w = _mm_set1_epi32(pairs[k]);
            // The vectors ending in 0 sum rows 0 to 3, those ending in 1 rows 4 to 7.
            b0 = _mm_add_epi32(b0, _mm_madd_epi16(_mm_loadu_si128(in), w));
            b1 = _mm_add_epi32(b1, _mm_madd_epi16(_mm_loadu_si128(in + 1), w));
            g0 = _mm_add_epi32(g0, _mm_madd_epi16(_mm_loadu_si128(in + 2), w));
            g1 = _mm_add_epi32(g1, _mm_madd_epi16(_mm_loadu_si128(in + 3), w));
            r0 = _mm_add_epi32(r0, _mm_madd_epi16(_mm_loadu_si128(in + 4), w));
            r1 = _mm_add_epi32(r1, _mm_madd_epi16(_mm_loadu_si128(in + 5), w));
        }
        // The weights lie output after output, so the outputs must be taken in order.
        pairs += halves;
        // Taps that all read 200 sum to 200 × 16384 = 3276800, which the shift by 8 makes 12800,
        // or 200 × 64.
        writer.Add(MiddleValues(b0, b1));
        writer.Add(MiddleValues(g0, g1));
        writer.Add(MiddleValues(r0, r1));
    }
    writer.Finish();
}

// As DownScalar, 16 values at a time, two rows at a time (as DownEight).
// length is a multiple of 8; the rows hold a multiple of 8 values.
void DownSse2(const int16_t* const* rows, const int32_t* pairs, uint32_t count, uint8_t* out,
              size_t length) {
    // Half of 2^20, so that the shift rounds to nearest: middle values of 6400 sum to 104857600
    // and give 100.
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
        // With three rows, pairs[0] serves rows 0 and 1 and pairs[1] row 2, whose partner is zero.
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
        // Both packings saturate, so a lobe's overshoot ends at 0 or 255 instead of wrapping
        // round.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    }
    // Runs at most once: a length of 24 leaves eight values after one round of 16.
    for (; i < length; i += 8) {
        DownEight(rows, pairs, count, out, i);
    }
}

const ResamplerKernel kSse2 = {AcrossBatchSse2, DownSse2};

} // namespace

const ResamplerKernel* Sse2Kernel() { return &kSse2; }
#else
const ResamplerKernel* Sse2Kernel() { return nullptr; }
#endif

} // namespace wv
