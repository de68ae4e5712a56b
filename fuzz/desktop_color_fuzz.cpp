// Fuzzes the parser of the desktop colour text with any bytes, zero bytes
// included.
#include "desktop_color.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const uint32_t color = wv::ParseDesktopColor(text);
    FUZZ_CHECK(color <= 0xFFFFFF);
    // The first number skips leading white space of any kind and length.
    FUZZ_CHECK(wv::ParseDesktopColor(" \t\n\v\f\r " + text) == color);
    return 0;
}
