// What a command case reaches, read from its registers alone: the FLAG bits
// it sets and leaves clear, the side of each clamp the command stores a
// result through, and its IR1-IR3 inputs. A v2 suite file aims cases at each
// such target the command can reach, and its coverage is measured, and held
// to floors, by the same definitions.
#ifndef PSX_GTE_SUPPORT_SUITE_REACH_H
#define PSX_GTE_SUPPORT_SUITE_REACH_H

#include "support/clamps.h"
#include "support/suite.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace psx::gte_support {

// Where a clamped result ends: at its lower bound (with lm, 0) with its flag,
// at its upper bound with its flag, or strictly between the bounds; by clamp
// (the index of all_clamps()) and side, a bit of a 64-bit mask.
enum ClampSide { saturates_low, saturates_low_lm, saturates_high, in_range, CLAMP_SIDES };
inline constexpr int SIDE_BITS = MAX_CLAMPS * CLAMP_SIDES;
static_assert(SIDE_BITS <= 64);
constexpr int side_bit(int clamp, int side) { return clamp * CLAMP_SIDES + side; }
std::string side_name(int bit); // "IR1-saturates-low", "SZ3-in-range", ...

// The divider's seed table: a divisor, shifted left until its top bit is
// bit 15, picks entry (d - 0x7FC0) >> 7 of 257 to start from.
inline constexpr int DIVIDER_ENTRIES = 257;
int divider_entry(uint32_t divisor); // divisor 1..0xFFFF

// One case: the word, the 64 reads before it (its inputs as the CPU reads
// them) and the 64 after it.
struct CaseReach {
    // RTPS, RTPT: the seed entries of their divisions with a quotient of 1.0
    // to 2.0 (SZ <= H < 2 * SZ), where an entry's error shows most
    std::bitset<DIVIDER_ENTRIES> divider_entries;
    uint32_t flag = 0;     // FLAG after the command
    uint64_t sides = 0;    // side_bit() of each clamp the command stores through
    bool reads_ir = false; // the word reads IR1-IR3
    bool negative_ir = false; // one of IR1-IR3 below 0 before the command
    bool wide_ir = false;     // one of them beyond -0x1000..0x1000
};
CaseReach case_reach(uint32_t word, const Registers &before, const Registers &after);

// Every FLAG bit and clamp side a command's cases reach, together.
struct CommandReach {
    uint32_t flags = 0;
    uint64_t sides = 0;
    void add(const CaseReach &c) {
        flags |= c.flag;
        sides |= c.sides;
    }
    bool operator==(const CommandReach &) const = default;
};

// What a command file's cases must reach, each with its floor: the share of
// the cases (of those reading IR1-IR3, for the two IR targets) that must hit it.
struct Target {
    enum Kind { flag_set, flag_clear, clamp_side, ir_negative, ir_wide, no_saturation, divider_entry } kind;
    int index; // the FLAG bit (12-31), the side_bit() or the divider's seed entry
    std::string name() const; // "MAC1_POS-set", "IR1-saturates-low", "IR-negative", "divider-entry-128", ...
    // 0.01 for bits and sides, 0.25, 0.10 and 0.10 for the IR and no-saturation
    // targets, 0.0005 (1 case in 2,000) for each seed entry of the divider
    double floor() const;
    bool hit(const CaseReach &c) const;
    bool counts(const CaseReach &c) const { return kind == ir_negative || kind == ir_wide ? c.reads_ir : true; }
};

// The targets of a command, given what its cases can reach: each FLAG bit it
// can set, set and clear; each clamp side it reaches; the IR targets when it
// reads IR1-IR3; for RTPS and RTPT no saturation at all, and every seed entry
// of the divider (every divisor 1..0xFFFF starts from one).
std::vector<Target> targets_of(uint32_t opcode, const CommandReach &reach);

// Whether any word of an opcode reads IR1-IR3 (MVMVA: with v=IR).
bool opcode_reads_ir(uint32_t opcode);

} // namespace psx::gte_support

#endif
