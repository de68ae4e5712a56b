#include "posix_text_rules.h"

#include <algorithm>

namespace wv {
namespace {

unsigned char LowerAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

} // namespace

int PosixTextRules::Compare(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char ca = LowerAscii(a[i]), cb = LowerAscii(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string PosixTextRules::Lower(const std::string& text) {
    std::string result(text.size(), '\0');
    std::transform(text.begin(), text.end(), result.begin(),
                   [](char c) { return static_cast<char>(LowerAscii(c)); });
    return result;
}

bool PosixTextRules::IsLeadByte(char) { return false; }

} // namespace wv
