// A seeded, edge-biased generator of register values and command words,
// shared by the property tests and gte-vectors.
#ifndef PSX_GTE_TOOLS_EDGE_RANDOM_H
#define PSX_GTE_TOOLS_EDGE_RANDOM_H

#include "command_word.h"

#include "psx/gte.h"

#include <cstdint>

namespace psx_gte_tools {

// The values where fixed-point hardware goes wrong: 0, +-1, the 16-bit and
// 32-bit limits, and values just past 32 and 44 bits once scaled.
inline constexpr uint32_t EDGE_VALUES[] = {
    0x00000000, 0x00000001, 0xFFFFFFFF, 0x00007FFF, 0x00008000, 0x0000FFFF, 0xFFFF8000, 0xFFFF7FFF,
    0x7FFFFFFF, 0x80000000, 0x80000001, 0x7FFF7FFF, 0x80008000, 0x7FFF8000, 0x80007FFF, 0x00010000,
    0x00001000, 0xFFFFF000, 0x00080000, 0x08000000, 0xF8000000, 0x0FFFFFFF, 0x00000400, 0xFFFFFC00,
};
inline constexpr int EDGE_COUNT = sizeof EDGE_VALUES / sizeof EDGE_VALUES[0];

// The 22 opcodes the hardware recognises.
inline constexpr uint32_t RECOGNISED_OPCODES[] = {0x01, 0x06, 0x0C, 0x10, 0x11, 0x12, 0x13, 0x14,
                                                   0x16, 0x1B, 0x1C, 0x1E, 0x20, 0x28, 0x29, 0x2A,
                                                   0x2D, 0x2E, 0x30, 0x3D, 0x3E, 0x3F};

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
    uint32_t edge() { return EDGE_VALUES[below(EDGE_COUNT)]; }

    // A register word: an edge value, two edge halves, a small or a random value.
    uint32_t word() {
        switch (below(8)) {
        case 0: case 1: case 2: return edge();
        case 3: return (edge() << 16) | (edge() & 0xFFFF);
        case 4: return edge() + below(3) - 1;                         // beside an edge
        case 5: return static_cast<uint32_t>(static_cast<int32_t>(below(0x2000)) - 0x1000); // small signed
        default: return static_cast<uint32_t>(next());
        }
    }

    // A command word: mostly recognised opcodes with random sf/lm/mx/v/cv,
    // sometimes anything at all.
    uint32_t command() {
        const uint32_t bits = static_cast<uint32_t>(next());
        if (below(16) == 0)
            return bits;
        const uint32_t op = RECOGNISED_OPCODES[below(sizeof RECOGNISED_OPCODES / sizeof RECOGNISED_OPCODES[0])];
        const uint32_t fields = bits & (SF.mask | MVMVA_FIELDS | LM.mask);
        return op | fields;
    }

    // A record with every register from word().
    psx_gte_state record() {
        psx_gte_state s;
        for (int r = 0; r < 32; ++r) {
            s.data[r] = static_cast<int32_t>(word());
            s.ctrl[r] = static_cast<int32_t>(word());
        }
        return s;
    }

  private:
    uint64_t state_;
};

} // namespace psx_gte_tools

#endif
