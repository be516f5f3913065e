// The clamps the commands store results through, with the bounds of
// gte_internal.h: what psx_gte_command_clamps offers. A command applies each
// one whose register it writes, so the command table's write masks decide.
#ifndef PSX_GTE_CLAMPS_H
#define PSX_GTE_CLAMPS_H

#include "psx/private/gte_commands.h"

#include <array>

namespace psx::gte {

struct ClampFact {
    const char *name;
    int reg, shift, bits;
    bool is_signed;
    int32_t low, low_lm, high;
    uint32_t flag;
    bool before_wrap;
};

// In register order, then bit order.
inline constexpr ClampFact clamp_facts[] = {
    // OTZ and IR0 clamp the sum whose low 32 bits MAC0 keeps.
    {"OTZ", OTZ, 0, 16, false, DEPTH_MIN, DEPTH_MIN, DEPTH_MAX, FLAG_SZ_OTZ_SAT, true},
    {"IR0", IR0, 0, 16, true, IR0_MIN, IR0_MIN, IR0_MAX, FLAG_IR0_SAT, true},
    {"IR1", IR1, 0, 16, true, ir_lower(0), ir_lower(1), IR_MAX, FLAG_IR1_SAT, false},
    {"IR2", IR2, 0, 16, true, ir_lower(0), ir_lower(1), IR_MAX, FLAG_IR2_SAT, false},
    {"IR3", IR3, 0, 16, true, ir_lower(0), ir_lower(1), IR_MAX, FLAG_IR3_SAT, false},
    {"SX2", SXY2, 0, 16, true, SXY_MIN, SXY_MIN, SXY_MAX, FLAG_SX2_SAT, false},
    {"SY2", SXY2, 16, 16, true, SXY_MIN, SXY_MIN, SXY_MAX, FLAG_SY2_SAT, false},
    {"SZ3", SZ3, 0, 16, false, DEPTH_MIN, DEPTH_MIN, DEPTH_MAX, FLAG_SZ_OTZ_SAT, false},
    {"R", RGB2, 0, 8, false, COLOR_MIN, COLOR_MIN, COLOR_MAX, FLAG_COLOR_R_SAT, false},
    {"G", RGB2, 8, 8, false, COLOR_MIN, COLOR_MIN, COLOR_MAX, FLAG_COLOR_G_SAT, false},
    {"B", RGB2, 16, 8, false, COLOR_MIN, COLOR_MIN, COLOR_MAX, FLAG_COLOR_B_SAT, false},
};

// The sides no input makes an opcode's clamps reach: SQR's squares (its
// IR1-IR3) are never negative.
constexpr uint32_t unreachable_sides(uint32_t opcode) { return opcode == PSX_GTE_OP_SQR ? PSX_GTE_CLAMP_LOW : 0; }

constexpr bool applies(uint32_t opcode, const ClampFact &c) {
    return command_table[opcode].cycles != 0 && (command_table[opcode].masks.data_writes >> c.reg & 1) != 0;
}

constexpr size_t clamp_count(uint32_t opcode) {
    size_t n = 0;
    for (const ClampFact &c : clamp_facts)
        n += applies(opcode, c) ? 1 : 0;
    return n;
}

constexpr bool clamp_facts_consistent() {
    for (size_t k = 0; k < std::size(clamp_facts); ++k) {
        const ClampFact &c = clamp_facts[k];
        // Every bound fits the result's field, and every clamp has a FLAG bit of its own kind.
        const int64_t least = c.is_signed ? -(int64_t{1} << (c.bits - 1)) : 0;
        const int64_t most = c.is_signed ? (int64_t{1} << (c.bits - 1)) - 1 : (int64_t{1} << c.bits) - 1;
        if (c.low < least || c.low_lm < least || c.high > most || c.low > c.high || c.low_lm > c.high ||
            c.shift + c.bits > 32 || std::popcount(c.flag) != 1 || (c.flag & FLAG_WRITE_MASK) == 0)
            return false;
        if (k > 0 && (clamp_facts[k - 1].reg > c.reg || (clamp_facts[k - 1].reg == c.reg && clamp_facts[k - 1].shift >= c.shift)))
            return false;
    }
    size_t most = 0;
    for (uint32_t op = 0; op < OPCODE_COUNT; ++op)
        most = clamp_count(op) > most ? clamp_count(op) : most;
    return most == PSX_GTE_COMMAND_CLAMPS_MAX;
}
static_assert(clamp_facts_consistent(), "the clamps are in register order, each bound fits its result");
static_assert(clamp_count(PSX_GTE_OP_RTPS) == 7 && clamp_count(PSX_GTE_OP_NCLIP) == 0 && clamp_count(PSX_GTE_OP_NCDS) == 6 &&
              clamp_count(PSX_GTE_OP_SQR) == 3);

} // namespace psx::gte

#endif // PSX_GTE_CLAMPS_H
