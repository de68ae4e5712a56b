// Fuzzes the bitmap reader of the multi-display path with whole files.
#include "bmp_reader.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

using wv::fuzz::CheckingSink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckingSink sink;
    const bool read = wv::ReadBmp(data, size, sink);
    if (!read) {
        // Rejected before anything reached the sink.
        FUZZ_CHECK(!sink.begun());
        return 0;
    }
    FUZZ_CHECK(wv::LooksLikeBmp(data, size));
    FUZZ_CHECK(sink.begun());
    FUZZ_CHECK(sink.format().bitsPerPixel == 24);
    FUZZ_CHECK(sink.format().width <= wv::kMaxBmpWidth);
    // The whole picture, every row once.
    FUZZ_CHECK(sink.rows() == sink.format().height);
    return 0;
}
