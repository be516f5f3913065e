// The UNR division offered to hosts.
#include "psx/gte.h"
#include "psx/private/gte_unr.h"

#include <bit>

using namespace psx::gte;

extern "C" uint32_t psx_gte_unr_divide(uint32_t n, uint32_t d) {
    if (d > 0xFFFF) {
        // The hardware's divisor is 16 bits; drop the same low bits of both
        // operands so the seed index stays inside the table.
        const int excess = std::bit_width(d) - 16;
        n >>= excess;
        d >>= excess;
    }
    // d <= 0xFFFF here, so 2 * d cannot wrap; d = 0 always saturates.
    return n < 2 * d ? unr_core(n, d) : UNR_SATURATED;
}
