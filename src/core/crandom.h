#pragma once
// The pseudo-random numbers of the random pick.
#include <cstddef>
#include <cstdint>

namespace wv {

// The C runtime's rand/srand, reproduced exactly.
class CRandom {
public:
    // Sets the state to seed, then draws once.
    void Seed(uint32_t seed);
    // s = s × 22695477 + 1; returns (s >> 16) & 0x7FFF.
    int Next();
    uint32_t state = 1;
};

// How many numbers one draw of CRandom gives: 0 to 32767.
constexpr size_t kRandomRange = 32768;

// The draw a random pick starts from, before the remainder by the catalogue's
// size: one draw for a catalogue of up to kRandomRange entries (so a given
// seed picks the same pictures as ever), two combined for a larger one, so
// that every entry can be picked.
int32_t RandomIndex(CRandom& random, size_t entries);

} // namespace wv
