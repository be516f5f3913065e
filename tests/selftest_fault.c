/* Linked into a copy of the self-test with -Wl,--wrap=psx_gte_read_ctrl: H
 * reads back zero-extended, so exactly one check (the signed read of H) must fail. */
#include "psx/gte.h"

uint32_t __real_psx_gte_read_ctrl(const psx_gte_state *s, int reg);

uint32_t __wrap_psx_gte_read_ctrl(const psx_gte_state *s, int reg) {
    const uint32_t v = __real_psx_gte_read_ctrl(s, reg);
    return reg == PSX_GTE_H ? (v & 0xFFFFu) : v;
}
