/*
 * Refuses oversized allocations by checked 64-bit multiplication; the two-argument form runs
 * through the three-argument one, so both share one limit and one error.
 */
#include "alloc_size.h"

namespace wv {

size_t CheckedCount(uint64_t count, uint64_t elementBytes) {
    return CheckedCount(count, 1, elementBytes);
}

size_t CheckedCount(uint64_t a, uint64_t b, uint64_t elementBytes) {
    uint64_t count = 0, bytes = 0;
    if (__builtin_mul_overflow(a, b, &count) ||
        __builtin_mul_overflow(count, elementBytes, &bytes) || bytes > kMaxBlockBytes)
        throw OutOfResources();
    return static_cast<size_t>(count);
}

} // namespace wv
