#include "crandom.h"

namespace wv {

void CRandom::Seed(uint32_t seed) {
    state = seed;
    Next();
}

int CRandom::Next() {
    state = state * 22695477u + 1u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

int32_t RandomIndex(CRandom& random, size_t entries) {
    const int32_t first = random.Next();
    if (entries <= kRandomRange)
        return first;
    // One draw reaches only the first 32768 entries. Two draws make a number
    // below 2^30, which reaches every entry of any catalogue the scan can
    // build; the remainder favours the lower indices by at most one part in
    // 2^30 / entries, as one draw does for a small catalogue.
    return (first << 15) | random.Next();
}

} // namespace wv
