#pragma once
// The text of the message box that reports a failure.
#include <string>

namespace wv {

// message with "." appended, unless it is empty or its last byte (as an unsigned byte)
// is "." or sorts before it: "x" gives "x.", "x." and "x!" stay, "x?" gives "x?.".
std::string ExceptionMessageText(const std::string& message);

} // namespace wv
