// Three faults that every hardware capture misses: the captures write IR1-IR3
// before IRGB, so no capture starts with a negative IR or one above 0xF80.
// Each is this library with one rule changed, as a command over a record;
// the adapters blind_*.cpp wrap them for gte-check, and the evidence tests
// run them over the captures and over docs/hardware/wanted-captures.log.
#ifndef PSX_GTE_TESTS_CHECK_BLIND_FAULTS_H
#define PSX_GTE_TESTS_CHECK_BLIND_FAULTS_H

#include "psx/gte.h"

#include "change_flag.h"

#include <cstdint>
#include <cstdlib>

namespace blind {

inline uint32_t opcode(uint32_t word) { return word & PSX_GTE_OPCODE_MASK; }

using planted::change_flag;

// MVMVA with v = IR multiplies |IR1|, |IR2|, |IR3| (as 16-bit values: -0x8000 stays itself).
inline void mvmva_abs_ir(psx_gte_state *s, uint32_t word) {
    const uint32_t v = (word & PSX_GTE_V_MASK) >> PSX_GTE_V_SHIFT;
    if (opcode(word) == PSX_GTE_OP_MVMVA && v == PSX_GTE_V_IR)
        for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
            s->data[r] = std::abs(static_cast<int16_t>(s->data[r]));
    psx_gte_command(s, word);
}

// SQR with sf = 1 stores each square in IRn as it is, never clamped, and sets no IR flag.
inline void sqr_unclamped(psx_gte_state *s, uint32_t word) {
    psx_gte_command(s, word);
    if (opcode(word) != PSX_GTE_OP_SQR || (word & PSX_GTE_SF_MASK) == 0)
        return;
    for (int n = 0; n < 3; ++n)
        s->data[PSX_GTE_IR1 + n] = static_cast<int16_t>(s->data[PSX_GTE_MAC1 + n]);
    change_flag(s, PSX_GTE_FLAG_IR1_SAT | PSX_GTE_FLAG_IR2_SAT | PSX_GTE_FLAG_IR3_SAT, 0);
}

// The interpolation toward the far colour raises no MACn_POS flag when
// FCn * 0x1000 - Pn passes 2^43 - 1. INTPL, DCPL, DPCS and DPCT have no other
// step that could raise one; CDP, NCDS and NCDT keep those of their light
// steps, found by running the same steps as MVMVA on a copy of the record.
inline void interpolation_without_mac_pos(psx_gte_state *s, uint32_t word) {
    constexpr uint32_t MAC_POS = PSX_GTE_FLAG_MAC1_POS | PSX_GTE_FLAG_MAC2_POS | PSX_GTE_FLAG_MAC3_POS;
    const uint32_t op = opcode(word);
    const uint32_t sf = (word & PSX_GTE_SF_MASK) >> PSX_GTE_SF_SHIFT, lm = (word & PSX_GTE_LM_MASK) >> PSX_GTE_LM_SHIFT;
    uint32_t kept = 0;
    auto light_steps = [&](psx_gte_state copy, int vertex) {
        if (vertex >= 0) { // step 1: LLM x V, no translation
            psx_gte_command(&copy, PSX_GTE_COMMAND_WORD(PSX_GTE_OP_MVMVA, sf, lm, PSX_GTE_MX_LLM,
                                                        static_cast<uint32_t>(vertex), PSX_GTE_CV_NONE));
            kept |= static_cast<uint32_t>(copy.ctrl[PSX_GTE_FLAG]) & MAC_POS;
        }
        // step 2: BK + LCM x IR
        psx_gte_command(&copy, PSX_GTE_COMMAND_WORD(PSX_GTE_OP_MVMVA, sf, lm, PSX_GTE_MX_LCM, PSX_GTE_V_IR, PSX_GTE_CV_BK));
        kept |= static_cast<uint32_t>(copy.ctrl[PSX_GTE_FLAG]) & MAC_POS;
    };
    switch (op) {
    case PSX_GTE_OP_CDP: light_steps(*s, -1); break;
    case PSX_GTE_OP_NCDS: light_steps(*s, 0); break;
    case PSX_GTE_OP_NCDT:
        for (int v = 0; v < 3; ++v)
            light_steps(*s, v);
        break;
    case PSX_GTE_OP_INTPL:
    case PSX_GTE_OP_DCPL:
    case PSX_GTE_OP_DPCS:
    case PSX_GTE_OP_DPCT: break;
    default: psx_gte_command(s, word); return;
    }
    psx_gte_command(s, word);
    change_flag(s, MAC_POS, kept);
}

} // namespace blind

#endif
