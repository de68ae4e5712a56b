#pragma once
// The one check of the picture paths' allocation sizes (decoders, resampler, composite, bitmap
// sinks, catalogue): every size is computed in 64 bits and held against what a 32-bit process
// can take in one block, in every build, so that the 64-bit test builds refuse what the 32-bit
// product must refuse. What passes may still fail when the memory is not there: the engine then
// turns std::bad_alloc and std::length_error into the same error (ResourceFailuresAsError).
#include "error.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace wv {

// The most bytes one allocation of a picture path may take: half the 2 GiB address space of the
// 32-bit product, the bound its bitmaps keep to (kMaxBitmapPixelBytes).
constexpr uint64_t kMaxBlockBytes = uint64_t{1} << 30;

// Error("Out of system resources"), the program's one word for memory it cannot have.
class OutOfResources : public Error {
public:
    OutOfResources() : Error("Out of system resources") {}
};

// count elements of elementBytes each, as a size_t count for a container; throws
// OutOfResources when count × elementBytes, in 64 bits, overflows or exceeds kMaxBlockBytes.
size_t CheckedCount(uint64_t count, uint64_t elementBytes);
// The same for a × b elements (a row of a elements, b rows, say).
size_t CheckedCount(uint64_t a, uint64_t b, uint64_t elementBytes);

// Runs body; a std::bad_alloc or std::length_error it raises becomes OutOfResources, so that
// the user never sees a library's text for memory that could not be had.
template <typename Body> decltype(auto) ResourceFailuresAsError(Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        throw OutOfResources();
    } catch (const std::length_error&) {
        throw OutOfResources();
    }
}

} // namespace wv
