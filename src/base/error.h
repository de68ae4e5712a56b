#pragma once
#include <stdexcept>
#include <string>

namespace wv {

// The one exception type for failures the user is told about. Its message is
// shown as it stands (the application object adds the final "." where needed).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// printf-style formatting into a std::string.
std::string Format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace wv
