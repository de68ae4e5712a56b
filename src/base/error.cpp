/*
 * Formats printf-style text by measuring it first, then writing it into a string of that size.
 */
#include "error.h"

#include <cstdarg>
#include <cstdio>

namespace wv {

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // Measuring uses up an argument list, so it gets a copy.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        // The extra byte holds the terminating null, which the second resize drops.
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), fmt, args);
        text.resize(static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}

} // namespace wv
