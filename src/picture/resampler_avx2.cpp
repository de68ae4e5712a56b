// Compiled with AVX2 (CMakeLists.txt); nothing here runs unless Avx2Kernel, in
// resampler.cpp, has found the processor to have it.
#include "resampler_kernels.h"

#if defined(__AVX2__)
#include "resampler_vector.h"

#include <immintrin.h>

namespace wv {
namespace {

// The same passes in 256-bit vectors, for processors with AVX2 (chosen at
// run time), giving the same values. Few vectors are live at once, so that
// none is spilled to a stack that Windows aligns to less than 32 bytes.
void AcrossBatchAvx2(const AcrossBatch& given) {
    // A copy of its own: the vector stores may write anything, as far as the
    // compiler knows, and would have the fields read again after each one.
    const AcrossBatch batch = given;
    TransposeBatch(batch.rows, batch.transposeBytes, batch.transposed);
    size_t p = 0;
    for (; p + 2 <= batch.pairPositions; p += 2) {
        __m128i first, second;
        PairedBytesTwo(batch.transposed, p, first, second);
        __m256i* out = reinterpret_cast<__m256i*>(batch.interleaved + p * 16);
        _mm256_storeu_si256(out, _mm256_cvtepu8_epi16(first));
        _mm256_storeu_si256(out + 1, _mm256_cvtepu8_epi16(second));
    }
    if (p < batch.pairPositions) {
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
void DownAvx2(const int16_t* const* rows, const int32_t* pairs, uint32_t count, uint8_t* out,
              size_t length) {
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

} // namespace

extern const ResamplerKernel kAvx2Kernel = {AcrossBatchAvx2, DownAvx2};

} // namespace wv
#endif
