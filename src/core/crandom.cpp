#include "wallpaper_engine.h"

namespace wv {

void CRandom::Seed(uint32_t seed) {
    state = seed;
    Next();
}

int CRandom::Next() {
    state = state * 22695477u + 1u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

} // namespace wv
