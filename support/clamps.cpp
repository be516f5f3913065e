/*
 * Builds the list of distinct clamps by asking the library about each opcode in turn, and the same
 * clamps grouped by opcode. Both come from one table built on first use, so a clamp's index in an
 * opcode's list points at its entry in the full list. The remaining functions read a clamped field
 * out of a register word and choose which pair of bounds applies.
 */
#include "support/clamps.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <tuple>

namespace psx::gte_support {
namespace {

constexpr uint32_t OPCODES = PSX_GTE_OPCODE_MASK + 1;

std::vector<Clamp> of_opcode(uint32_t op) {
    psx_gte_clamp_info infos[PSX_GTE_COMMAND_CLAMPS_MAX];
    // Capped so that the loop cannot run past infos if the count returned is larger.
    const size_t n = std::min(psx_gte_command_clamps(op, infos, PSX_GTE_COMMAND_CLAMPS_MAX), size_t{PSX_GTE_COMMAND_CLAMPS_MAX});
    std::vector<Clamp> out;
    for (size_t i = 0; i < n; ++i) {
        Clamp c;
        static_cast<psx_gte_clamp_info &>(c) = infos[i];
        out.push_back(c);
    }
    return out;
}

bool same_result(const psx_gte_clamp_info &a, const psx_gte_clamp_info &b) { return a.reg == b.reg && a.shift == b.shift; }

struct Tables {
    std::vector<Clamp> all;
    std::array<std::vector<Clamp>, OPCODES> by_opcode;
};

const Tables &tables() {
    static const Tables t = [] {
        Tables t;
        for (uint32_t op = 0; op < OPCODES; ++op)
            for (const Clamp &c : of_opcode(op))
                if (std::none_of(t.all.begin(), t.all.end(), [&](const Clamp &a) { return same_result(a, c); }))
                    t.all.push_back(c);
        std::sort(t.all.begin(), t.all.end(),
                  [](const Clamp &a, const Clamp &b) { return std::tie(a.reg, a.shift) < std::tie(b.reg, b.shift); });
        if (t.all.size() > size_t{MAX_CLAMPS})
            throw std::length_error("more clamps than a 64-bit mask of their sides holds");
        // Indices wait for the sort, hence the second pass over the opcodes. Reachability differs
        // by command, so the shared entry clears it while the copies in by_opcode keep their own.
        for (size_t k = 0; k < t.all.size(); ++k) {
            t.all[k].index = static_cast<int>(k);
            t.all[k].unreachable = 0;
        }
        for (uint32_t op = 0; op < OPCODES; ++op)
            for (Clamp c : of_opcode(op))
                for (const Clamp &a : t.all)
                    if (same_result(a, c)) {
                        c.index = a.index;
                        t.by_opcode[op].push_back(c);
                    }
        return t;
    }();
    return t;
}

} // namespace

const std::vector<Clamp> &all_clamps() { return tables().all; }

const std::vector<Clamp> &command_clamps(uint32_t word) { return tables().by_opcode[word & PSX_GTE_OPCODE_MASK]; }

// Needs bits below 32, as the mask shifts by it. A signed 16-bit field of 0x8000 flips to 0, then
// loses 0x8000: -32768.
int32_t clamped_value(const psx_gte_clamp_info &c, uint32_t word) {
    const uint32_t mask = (uint32_t{1} << c.bits) - 1;
    const uint32_t v = (word >> c.shift) & mask;
    if (c.is_signed == 0)
        return static_cast<int32_t>(v);
    const uint32_t sign = (mask >> 1) + 1;
    return static_cast<int32_t>(v ^ sign) - static_cast<int32_t>(sign);
}

int bounds_of(uint32_t word) {
    psx_gte_command_info info;
    psx_gte_describe_command(word, &info);
    return (info.fields & PSX_GTE_LM_MASK) != 0 && (word & PSX_GTE_LM_MASK) != 0 ? 1 : 0;
}

} // namespace psx::gte_support
