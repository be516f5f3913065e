#include "support/edge_random.h"

#include "support/command_fields.h"
#include "support/command_names.h"

#include <iterator>

namespace psx::gte_support {

// Each draw in a statement of its own: the order of two in one expression is the compiler's choice.
uint32_t EdgeRandom::word() {
    switch (below(8)) {
    case 0: case 1: case 2: return edge();
    case 3: {
        const uint32_t high = edge();
        return (high << 16) | (edge() & 0xFFFF);
    }
    case 4: {
        const uint32_t e = edge();
        return e + below(3) - 1; // beside an edge
    }
    case 5: return static_cast<uint32_t>(static_cast<int32_t>(below(0x2000)) - 0x1000); // small signed
    default: return static_cast<uint32_t>(next());
    }
}

uint32_t EdgeRandom::command() {
    const uint32_t bits = static_cast<uint32_t>(next());
    if (below(16) == 0)
        return bits;
    const uint32_t op = RECOGNISED_OPCODES[below(std::size(RECOGNISED_OPCODES))];
    return op | (bits & FIELD_BITS);
}

psx_gte_state EdgeRandom::record() {
    psx_gte_state s;
    for (int r = 0; r < 32; ++r) {
        s.data[r] = static_cast<int32_t>(word());
        s.ctrl[r] = static_cast<int32_t>(word());
    }
    return s;
}

} // namespace psx::gte_support
