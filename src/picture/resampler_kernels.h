#pragma once
// The resampler's vector kernels, in files of their own so that each is compiled with its own
// instruction set: resampler_sse2.cpp with the build's (SSE2 on x86), resampler_avx2.cpp with
// AVX2, used only where the processor has it. All give the scalar code's values.
#include <cstddef>
#include <cstdint>

namespace wv {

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

// The two passes of one instruction set.
struct ResamplerKernel {
    void (*across)(const AcrossBatch& batch);
    // As DownScalar, with the weights in pairs (WeightPair, the last one's second 0 for an odd
    // count). length is a multiple of 8; the rows hold a multiple of 8 values.
    void (*down)(const int16_t* const* rows, const int32_t* pairs, uint32_t count, uint8_t* out,
                 size_t length);
};

// The kernels, null where the build (or, for AVX2, the processor) has no such code.
const ResamplerKernel* Sse2Kernel();
const ResamplerKernel* Avx2Kernel();

} // namespace wv
