// Fuzzes the reading of the interval the user typed, against the C library's
// strtol in base 10, whose rules for the leading number are the same (white
// space as isspace in the C locale, one sign, decimal digits, saturation);
// only its range is wider, so it is clamped to 32 bits.
#include "fuzz_check.h"
#include "interval_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int32_t number = wv::ReadLeadingNumber(text);

    // strtol stops at the first zero byte, and so does the reader, as a zero
    // byte is neither blank, sign nor digit.
    const long long reference = std::strtoll(text.c_str(), nullptr, 10);
    const long long clamped =
        reference > std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
        : reference < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                          : reference;
    FUZZ_CHECK(number == clamped);
    return 0;
}
