#include "exception_text.h"

namespace wv {

std::string ExceptionMessageText(const std::string& message) {
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.') {
        return message;
    }
    return message + ".";
}

} // namespace wv
