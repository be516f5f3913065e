// A seeded, edge-biased generator of register values and command words,
// shared by the property tests, gte-vectors, the checker and the benchmarks.
#ifndef PSX_GTE_SUPPORT_EDGE_RANDOM_H
#define PSX_GTE_SUPPORT_EDGE_RANDOM_H

#include "psx/gte.h"

#include <cstdint>

namespace psx::gte_support {

// The values where fixed-point hardware goes wrong: 0, +-1, the 16-bit and
// 32-bit limits, and values just past 32 and 44 bits once scaled.
inline constexpr uint32_t EDGE_VALUES[] = {
    0x00000000, 0x00000001, 0xFFFFFFFF, 0x00007FFF, 0x00008000, 0x0000FFFF, 0xFFFF8000, 0xFFFF7FFF,
    0x7FFFFFFF, 0x80000000, 0x80000001, 0x7FFF7FFF, 0x80008000, 0x7FFF8000, 0x80007FFF, 0x00010000,
    0x00001000, 0xFFFFF000, 0x00080000, 0x08000000, 0xF8000000, 0x0FFFFFFF, 0x00000400, 0xFFFFFC00,
};
inline constexpr int EDGE_COUNT = sizeof EDGE_VALUES / sizeof EDGE_VALUES[0];

class EdgeRandom {
  public:
    explicit EdgeRandom(uint64_t seed) : state_(seed) {}

    // splitmix64: small, fast and the same on every platform.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
    // A value in lo..hi, both included.
    int32_t between(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(below(static_cast<uint32_t>(hi - lo + 1))); }
    uint32_t edge() { return EDGE_VALUES[below(EDGE_COUNT)]; }

    // A register word: an edge value, two edge halves, a small or a random value.
    uint32_t word();

    // A command word: mostly recognised opcodes with random fields, sometimes
    // anything at all.
    uint32_t command();

    // A record with every register from word().
    psx_gte_state record();

  private:
    uint64_t state_;
};

} // namespace psx::gte_support

#endif
