#include "fake_text_rules.h"

#include <array>
#include <cstring>

namespace wv {
namespace {

// The weight of each byte at the first level; 0 for the characters that word
// sort leaves out at that level.
const std::array<int, 256>& Weights() {
    static const std::array<int, 256> weights = [] {
        std::array<int, 256> w{};
        int next = 1;
        for (int c = 1; c < 0x20; ++c)
            w[c] = next++;
        for (const char* p = " !\"#$%&()*,./:;?@[\\]^_`{|}~+<=>"; *p; ++p)
            w[static_cast<unsigned char>(*p)] = next++;
        for (int c = '0'; c <= '9'; ++c)
            w[c] = next++;
        for (int c = 'a'; c <= 'z'; ++c) {
            w[c] = next;
            w[c - 'a' + 'A'] = next++;
        }
        w[0x7F] = next++;
        for (int c = 0x80; c < 0x100; ++c)
            w[c] = next++;
        w['\''] = 0;
        w['-'] = 0;
        return w;
    }();
    return weights;
}

int Sign(int value) { return (value > 0) - (value < 0); }

} // namespace

int FakeTextRules::Compare(const std::string& a, const std::string& b) {
    const auto& weights = Weights();
    const auto weight = [&](char c) { return weights[static_cast<unsigned char>(c)]; };
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && weight(a[i]) == 0)
            ++i;
        while (j < b.size() && weight(b[j]) == 0)
            ++j;
        if (i == a.size() || j == b.size())
            break;
        if (weight(a[i]) != weight(b[j]))
            return Sign(weight(a[i]) - weight(b[j]));
        ++i;
        ++j;
    }
    if (i != a.size() || j != b.size())
        return i == a.size() ? -1 : 1;
    // Equal but for "'" and "-": the string without them first, then "'"
    // before "-".
    const auto special = [](const std::string& text) {
        std::string result;
        for (const char c : text)
            if (c == '\'' || c == '-')
                result += c;
        return result;
    };
    return Sign(special(a).compare(special(b)));
}

std::string FakeTextRules::Lower(const std::string& text) {
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

bool FakeTextRules::IsLeadByte(char c) {
    return leadBytes_.count(static_cast<unsigned char>(c)) != 0;
}

void FakeTextRules::SetShiftJisLeadBytes() {
    for (int c = 0x81; c <= 0x9F; ++c)
        leadBytes_.insert(static_cast<unsigned char>(c));
    for (int c = 0xE0; c <= 0xFC; ++c)
        leadBytes_.insert(static_cast<unsigned char>(c));
}

} // namespace wv
