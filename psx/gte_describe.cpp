// What a command word does, the clamps it applies, and FLAG's bits by name:
// the command table and the FLAG bits offered to hosts, tools and other languages.
#include "psx/private/gte_clamps.h"
#include "psx/private/gte_commands.h"

namespace psx::gte {
namespace {

// FLAG's bits by name, without the PSX_GTE_FLAG_ prefix.
#define PSX_GTE_FLAG_NAME_(name) FlagName{PSX_GTE_FLAG_##name, #name}
// Here bit is a one-bit mask within FLAG, not a bit number; the table built below converts it to
// an index.
struct FlagName {
    uint32_t bit;
    const char *name;
};
inline constexpr FlagName flag_names[] = {
    PSX_GTE_FLAG_NAME_(ERROR),       PSX_GTE_FLAG_NAME_(MAC1_POS),    PSX_GTE_FLAG_NAME_(MAC2_POS),
    PSX_GTE_FLAG_NAME_(MAC3_POS),    PSX_GTE_FLAG_NAME_(MAC1_NEG),    PSX_GTE_FLAG_NAME_(MAC2_NEG),
    PSX_GTE_FLAG_NAME_(MAC3_NEG),    PSX_GTE_FLAG_NAME_(IR1_SAT),     PSX_GTE_FLAG_NAME_(IR2_SAT),
    PSX_GTE_FLAG_NAME_(IR3_SAT),     PSX_GTE_FLAG_NAME_(COLOR_R_SAT), PSX_GTE_FLAG_NAME_(COLOR_G_SAT),
    PSX_GTE_FLAG_NAME_(COLOR_B_SAT), PSX_GTE_FLAG_NAME_(SZ_OTZ_SAT),  PSX_GTE_FLAG_NAME_(DIV_OVERFLOW),
    PSX_GTE_FLAG_NAME_(MAC0_POS),    PSX_GTE_FLAG_NAME_(MAC0_NEG),    PSX_GTE_FLAG_NAME_(SX2_SAT),
    PSX_GTE_FLAG_NAME_(SY2_SAT),     PSX_GTE_FLAG_NAME_(IR0_SAT),
};
#undef PSX_GTE_FLAG_NAME_

// Indexed by bit number. Bits 0-11 have no entry in flag_names, so their slots stay null.
constexpr std::array<const char *, 32> build_flag_bit_names() {
    std::array<const char *, 32> t{};
    // Counting trailing zeros turns a mask into its index: 1 << 12 lands in slot 12. A zero mask
    // would give 32, past the end of the array.
    for (const FlagName &f : flag_names)
        t[static_cast<size_t>(std::countr_zero(f.bit))] = f.name;
    return t;
}
inline constexpr std::array<const char *, 32> flag_bit_names = build_flag_bit_names();

constexpr bool every_flag_bit_named_once() {
    uint32_t seen = 0;
    for (const FlagName &f : flag_names) {
        // A mask of zero or several bits has no single slot, and a repeated one would let the
        // later name replace the earlier.
        if (std::popcount(f.bit) != 1 || (seen & f.bit) != 0)
            return false;
        seen |= f.bit;
    }
    // Equality catches both a FLAG bit left without a name and a name for a bit outside FLAG.
    return seen == (FLAG_WRITE_MASK | FLAG_ERROR);
}
static_assert(every_flag_bit_named_once(), "every FLAG bit 12-31 has one name");

} // namespace
} // namespace psx::gte

using namespace psx::gte;

// Returns 1 for a recognised opcode and 0 otherwise; a null info asks only that question.
extern "C" int psx_gte_describe_command(uint32_t command, psx_gte_command_info *info) {
    const uint32_t op = cmd_opcode(command);
    const Command &c = command_table[op];
    const bool recognised = c.cycles != 0;
    if (info == nullptr)
        return recognised ? 1 : 0;
    // Built locally and copied out whole, so nothing the caller had in info survives. Fields not
    // set below stay zero, as mx, v and cv do for commands other than MVMVA.
    psx_gte_command_info d{};
    d.opcode = op;
    d.ctrl_writes = FLAG_REG; // every word clears FLAG, an unrecognised one too
    if (recognised) {
        const bool mvmva = op == PSX_GTE_OP_MVMVA;
        // MVMVA's operands are chosen by the word itself, so its register masks are worked out per
        // word; other commands have fixed ones in the table.
        const RegisterMasks m = mvmva ? mvmva_masks(cmd_mx(command), cmd_v(command), cmd_cv(command)) : c.masks;
        d.mnemonic = mnemonics[op];
        d.cycles = c.cycles;
        d.fields = c.fields;
        d.data_reads = m.data_reads;
        d.data_writes = m.data_writes;
        d.ctrl_reads = m.ctrl_reads;
        // Replaces the FLAG-only default instead of adding to it.
        d.ctrl_writes = m.ctrl_writes;
        if (mvmva) {
            d.mx = matrix_names[cmd_mx(command)];
            d.v = vector_names[cmd_v(command)];
            d.cv = translation_names[cmd_cv(command)];
        }
    }
    *info = d;
    return recognised ? 1 : 0;
}

extern "C" const char *psx_gte_flag_bit_name(unsigned bit) { return bit < 32 ? flag_bit_names[bit] : nullptr; }

// Returns how many clamps apply, even when that exceeds max: with five matches and max 2, two are
// written and 5 is returned. A null out therefore gives the size to allocate.
extern "C" size_t psx_gte_command_clamps(uint32_t command, psx_gte_clamp_info *out, size_t max) {
    const uint32_t op = cmd_opcode(command);
    size_t n = 0;
    for (const ClampFact &c : clamp_facts) {
        if (!applies(op, c))
            continue;
        // The low and high pairs are indexed by lm; the upper bound is repeated because lm changes
        // only the lower one.
        if (out != nullptr && n < max)
            out[n] = {c.name,
                      c.reg,
                      c.shift,
                      c.bits,
                      c.is_signed ? 1 : 0,
                      {c.low, c.low_lm},
                      {c.high, c.high},
                      c.flag,
                      c.before_wrap ? 1 : 0,
                      unreachable_sides(op)};
        ++n;
    }
    return n;
}
