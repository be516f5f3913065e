/*
 * Records what one run of a command exercised and turns what an opcode can exercise into targets
 * to test for. case_reach compares the registers before and after a run to fill a CaseReach;
 * targets_of lists an opcode's targets from its CommandReach, and Target::hit checks one of them
 * against a CaseReach. Clamp sides travel as bit numbers, so setting, testing and naming a side
 * must share one numbering.
 */
#include "support/suite_reach.h"

#include <bit>

namespace psx::gte_support {

namespace {

// Indexed by a side's number within its clamp, so the order must match the numbering behind
// side_bit.
constexpr const char *SIDE_NAMES[CLAMP_SIDES] = {"saturates-low", "saturates-low-lm", "saturates-high", "in-range"};
constexpr uint32_t IR_REGISTERS = 1u << PSX_GTE_IR1 | 1u << PSX_GTE_IR2 | 1u << PSX_GTE_IR3;
constexpr int32_t IR_WIDE = 0x1000; // IR beyond +-1.0 in 4.12

} // namespace

// Shifts the divisor up until bit 15 is set, then rounds to an entry from 0 to 256: 3 becomes
// 0xC000, and (0xC000 - 0x7FC0) >> 7 is 128. The divisor must not be zero, or the subtraction
// wraps.
int divider_entry(uint32_t divisor) {
    const uint32_t normalised = divisor << std::countl_zero(static_cast<uint16_t>(divisor));
    return static_cast<int>((normalised - 0x7FC0) >> 7);
}

std::string side_name(int bit) {
    return std::string(all_clamps()[static_cast<size_t>(bit / CLAMP_SIDES)].name) + "-" + SIDE_NAMES[bit % CLAMP_SIDES];
}

CaseReach case_reach(uint32_t word, const Registers &before, const Registers &after) {
    psx_gte_command_info info;
    psx_gte_describe_command(word, &info);
    CaseReach r;
    r.flag = after[CAPTURE_REGISTERS - 1];
    const int lm = bounds_of(word);
    for (const Clamp &c : command_clamps(word)) {
        const int32_t v = clamped_value(c, after[static_cast<size_t>(c.reg)]);
        const int32_t low = c.low[lm], high = c.high[lm];
        // Where lm leaves the lower bound unchanged, the side counts as plain saturates_low. A
        // value on a bound whose flag is clear sets no side.
        const bool with_lm = low != c.low[0];
        const bool flagged = (r.flag & c.flag) != 0;
        if (v == low && flagged)
            r.sides |= uint64_t{1} << side_bit(c.index, with_lm ? saturates_low_lm : saturates_low);
        else if (v == high && flagged)
            r.sides |= uint64_t{1} << side_bit(c.index, saturates_high);
        else if (v > low && v < high)
            r.sides |= uint64_t{1} << side_bit(c.index, in_range);
    }
    const uint32_t op = word & PSX_GTE_OPCODE_MASK;
    if (op == PSX_GTE_OP_RTPS || op == PSX_GTE_OP_RTPT) {
        // Each vertex divides H by the SZ it pushed (RTPT's three SZ1-SZ3,
        // RTPS's SZ3); a seed's error shows most in a quotient of 1.0 to 2.0.
        const uint32_t h = before[32 + PSX_GTE_H] & 0xFFFF;
        for (int reg = op == PSX_GTE_OP_RTPS ? PSX_GTE_SZ3 : PSX_GTE_SZ1; reg <= PSX_GTE_SZ3; ++reg) {
            const uint32_t sz = after[static_cast<size_t>(reg)];
            // With H = 0x200, an SZ of 0x101 to 0x200 counts and 0x100 does not. An SZ of 0 fails
            // the second test, so divider_entry never receives it.
            if (sz <= h && h < 2 * sz) // at 2 * SZ and above the divider overflows without dividing
                r.divider_entries.set(static_cast<size_t>(divider_entry(sz)));
        }
    }
    r.reads_ir = (info.data_reads & IR_REGISTERS) == IR_REGISTERS;
    for (int reg = PSX_GTE_IR1; reg <= PSX_GTE_IR3; ++reg) {
        const auto ir = static_cast<int32_t>(before[static_cast<size_t>(reg)]); // read back sign-extended
        r.negative_ir |= ir < 0;
        r.wide_ir |= ir < -IR_WIDE || ir > IR_WIDE;
    }
    return r;
}

std::string Target::name() const {
    switch (kind) {
    case flag_set: return std::string(psx_gte_flag_bit_name(static_cast<unsigned>(index))) + "-set";
    case flag_clear: return std::string(psx_gte_flag_bit_name(static_cast<unsigned>(index))) + "-clear";
    case clamp_side: return side_name(index);
    case ir_negative: return "IR-negative";
    case ir_wide: return "IR-beyond-0x1000";
    case divider_entry: return "divider-entry-" + std::to_string(index);
    default: return "no-saturation";
    }
}

// The share of counted cases that should hit the target. The divider entries split the same cases
// between them, so each asks for little: 257 floors of 0.0005 add up to about 13 percent.
double Target::floor() const {
    switch (kind) {
    case ir_negative: return 0.25;
    case ir_wide: return 0.10;
    case no_saturation: return 0.10;
    case divider_entry: return 0.0005;
    default: return 0.01;
    }
}

bool Target::hit(const CaseReach &c) const {
    switch (kind) {
    case flag_set: return (c.flag >> index & 1) != 0;
    case flag_clear: return (c.flag >> index & 1) == 0;
    case clamp_side: return (c.sides >> index & 1) != 0;
    // A negative or wide IR counts only if the command reads all three registers; otherwise it
    // cannot affect the result.
    case ir_negative: return c.reads_ir && c.negative_ir;
    case ir_wide: return c.reads_ir && c.wide_ir;
    case divider_entry: return c.divider_entries.test(static_cast<size_t>(index));
    default: return c.flag == 0;
    }
}

// One V value that reads IR1-IR3 is enough, as MVMVA reads them as its vector only for some values
// of V.
bool opcode_reads_ir(uint32_t opcode) {
    for (uint32_t v = 0; v < 4; ++v) {
        psx_gte_command_info info;
        psx_gte_describe_command(opcode | v << PSX_GTE_V_SHIFT, &info);
        if ((info.data_reads & IR_REGISTERS) == IR_REGISTERS)
            return true;
    }
    return false;
}

std::vector<Target> targets_of(uint32_t opcode, const CommandReach &reach) {
    std::vector<Target> out;
    for (int bit = 31; bit >= 12; --bit)
        if ((reach.flags >> bit & 1) != 0) {
            out.push_back({Target::flag_set, bit});
            out.push_back({Target::flag_clear, bit});
        }
    // Each step clears the lowest set bit, so sides of 0b1010 give bit 1, then bit 3.
    for (uint64_t sides = reach.sides; sides != 0; sides &= sides - 1)
        out.push_back({Target::clamp_side, std::countr_zero(sides)});
    if (opcode_reads_ir(opcode)) {
        out.push_back({Target::ir_negative, 0});
        out.push_back({Target::ir_wide, 0});
    }
    if (opcode == PSX_GTE_OP_RTPS || opcode == PSX_GTE_OP_RTPT) {
        out.push_back({Target::no_saturation, 0});
        for (int k = 0; k < DIVIDER_ENTRIES; ++k)
            out.push_back({Target::divider_entry, k});
    }
    return out;
}

} // namespace psx::gte_support
