// The command word's fields, the commands, and the opcode table that
// dispatches them.
#ifndef PSX_GTE_COMMANDS_H
#define PSX_GTE_COMMANDS_H

#include "psx/gte_internal.h"

#include <array>

namespace psx::gte {

// Command word fields; every other bit is ignored.
constexpr uint32_t cmd_opcode(uint32_t c) { return c & 0x3F; }        // bits 0-5
constexpr int cmd_lm(uint32_t c) { return (c >> 10) & 1; }            // bit 10
constexpr int cmd_cv(uint32_t c) { return (c >> 13) & 3; }            // bits 13-14, MVMVA translation
constexpr int cmd_v(uint32_t c) { return (c >> 15) & 3; }             // bits 15-16, MVMVA vector
constexpr int cmd_mx(uint32_t c) { return (c >> 17) & 3; }            // bits 17-18, MVMVA matrix
constexpr int cmd_sf(uint32_t c) { return (c >> 19) & 1; }            // bit 19

inline constexpr int OPCODE_COUNT = 64;

// A command runs on the record and returns the FLAG bits it raised (without
// the summary bit); its entry runs it and stores FLAG. Each is compiled once
// per shift (0, 12) and lm (0, 1); an entry does all that psx_gte_command does
// for its words, and is what psx_gte_command_entry returns.
using command_fn = psx_gte_command_fn;

#define PSX_GTE_COMMAND(name)                                                                          \
    template <int Shift, int Lm> PSX_GTE_INLINE uint32_t name(psx_gte_state &s, uint32_t command);      \
    template <int Shift, int Lm> void name##_entry(psx_gte_state *s, uint32_t command)
// Geometry.
PSX_GTE_COMMAND(cmd_nclip);
PSX_GTE_COMMAND(cmd_op);
PSX_GTE_COMMAND(cmd_sqr);
PSX_GTE_COMMAND(cmd_avsz3);
PSX_GTE_COMMAND(cmd_avsz4);
// Perspective transformation.
PSX_GTE_COMMAND(cmd_rtps);
PSX_GTE_COMMAND(cmd_rtpt);
// Matrix-vector multiply-add.
PSX_GTE_COMMAND(cmd_mvmva);
// Lighting and colour.
PSX_GTE_COMMAND(cmd_dpcs);
PSX_GTE_COMMAND(cmd_intpl);
PSX_GTE_COMMAND(cmd_ncds);
PSX_GTE_COMMAND(cmd_cdp);
PSX_GTE_COMMAND(cmd_ncdt);
PSX_GTE_COMMAND(cmd_nccs);
PSX_GTE_COMMAND(cmd_cc);
PSX_GTE_COMMAND(cmd_ncs);
PSX_GTE_COMMAND(cmd_nct);
PSX_GTE_COMMAND(cmd_dcpl);
PSX_GTE_COMMAND(cmd_dpct);
PSX_GTE_COMMAND(cmd_gpf);
PSX_GTE_COMMAND(cmd_gpl);
PSX_GTE_COMMAND(cmd_ncct);
#undef PSX_GTE_COMMAND

// The four compiled forms of a command, indexed by sf * 2 + lm.
using Variants = std::array<command_fn, 4>;
#define PSX_GTE_VARIANTS(fn)                                                                            \
    Variants{&fn##_entry<0, 0>, &fn##_entry<0, 1>, &fn##_entry<FRACTION_BITS, 0>, &fn##_entry<FRACTION_BITS, 1>}
// Compiles the four entries of a command, with the command inlined into each;
// one line beside each definition.
#define PSX_GTE_INSTANTIATE(fn)                                                                         \
    template <int Shift, int Lm>                                                                        \
    void fn##_entry(psx_gte_state *s, uint32_t command) {                                               \
        s->ctrl[FLAG] = static_cast<int32_t>(with_error_summary(fn<Shift, Lm>(*s, command)));            \
    }                                                                                                   \
    template void fn##_entry<0, 0>(psx_gte_state *, uint32_t);                                          \
    template void fn##_entry<0, 1>(psx_gte_state *, uint32_t);                                          \
    template void fn##_entry<FRACTION_BITS, 0>(psx_gte_state *, uint32_t);                              \
    template void fn##_entry<FRACTION_BITS, 1>(psx_gte_state *, uint32_t)

// Which command-word fields a command reads besides its opcode.
enum class Fields : uint8_t { none, sf_lm, mvmva };

struct Command {
    const char *mnemonic; // null: opcode not recognised
    Variants run;
    uint8_t cycles; // CPU cycles the coprocessor is busy with it
    Fields fields;
};

// The opcode table: what each command is, runs and costs.
constexpr std::array<Command, OPCODE_COUNT> build_command_table() {
    using enum Fields;
    std::array<Command, OPCODE_COUNT> t{};
    t[0x01] = {"RTPS",  PSX_GTE_VARIANTS(cmd_rtps),  15, sf_lm};
    t[0x06] = {"NCLIP", PSX_GTE_VARIANTS(cmd_nclip),  8, none};
    t[0x0C] = {"OP",    PSX_GTE_VARIANTS(cmd_op),     6, sf_lm};
    t[0x10] = {"DPCS",  PSX_GTE_VARIANTS(cmd_dpcs),   8, sf_lm};
    t[0x11] = {"INTPL", PSX_GTE_VARIANTS(cmd_intpl),  8, sf_lm};
    t[0x12] = {"MVMVA", PSX_GTE_VARIANTS(cmd_mvmva),  8, mvmva};
    t[0x13] = {"NCDS",  PSX_GTE_VARIANTS(cmd_ncds),  19, sf_lm};
    t[0x14] = {"CDP",   PSX_GTE_VARIANTS(cmd_cdp),   13, sf_lm};
    t[0x16] = {"NCDT",  PSX_GTE_VARIANTS(cmd_ncdt),  44, sf_lm};
    t[0x1B] = {"NCCS",  PSX_GTE_VARIANTS(cmd_nccs),  17, sf_lm};
    t[0x1C] = {"CC",    PSX_GTE_VARIANTS(cmd_cc),    11, sf_lm};
    t[0x1E] = {"NCS",   PSX_GTE_VARIANTS(cmd_ncs),   14, sf_lm};
    t[0x20] = {"NCT",   PSX_GTE_VARIANTS(cmd_nct),   30, sf_lm};
    t[0x28] = {"SQR",   PSX_GTE_VARIANTS(cmd_sqr),    5, sf_lm};
    t[0x29] = {"DCPL",  PSX_GTE_VARIANTS(cmd_dcpl),   8, sf_lm};
    t[0x2A] = {"DPCT",  PSX_GTE_VARIANTS(cmd_dpct),  17, sf_lm};
    t[0x2D] = {"AVSZ3", PSX_GTE_VARIANTS(cmd_avsz3),  5, none};
    t[0x2E] = {"AVSZ4", PSX_GTE_VARIANTS(cmd_avsz4),  6, none};
    t[0x30] = {"RTPT",  PSX_GTE_VARIANTS(cmd_rtpt),  23, sf_lm};
    t[0x3D] = {"GPF",   PSX_GTE_VARIANTS(cmd_gpf),    5, sf_lm};
    t[0x3E] = {"GPL",   PSX_GTE_VARIANTS(cmd_gpl),    5, sf_lm};
    t[0x3F] = {"NCCT",  PSX_GTE_VARIANTS(cmd_ncct),  39, sf_lm};
    return t;
}

inline constexpr std::array<Command, OPCODE_COUNT> command_table = build_command_table();

constexpr int recognised_count() {
    int n = 0;
    for (const Command &c : command_table)
        n += c.mnemonic != nullptr ? 1 : 0;
    return n;
}
static_assert(recognised_count() == 22, "the GTE has 22 commands");

// The dispatch index of a command word: its opcode, lm and sf (bits 0-5, 10
// and 19) mapped to 0..255 by one multiplication, where gathering the bits
// with shifts and masks takes eight instructions. The factor was found by
// search; the assertion below checks that no two of the 256 collide.
inline constexpr uint32_t DISPATCH_FIELDS = 0x8043F;
inline constexpr uint32_t DISPATCH_FACTOR = 0x74014155;
constexpr uint32_t dispatch_index(uint32_t c) { return ((c & DISPATCH_FIELDS) * DISPATCH_FACTOR) >> 24; }
inline constexpr int DISPATCH_SIZE = 256;

constexpr bool dispatch_indices_distinct() {
    std::array<bool, DISPATCH_SIZE> used{};
    for (uint32_t op = 0; op < OPCODE_COUNT; ++op)
        for (uint32_t sf_lm : {0u, 1u << 10, 1u << 19, 1u << 19 | 1u << 10}) {
            const uint32_t i = dispatch_index(op | sf_lm);
            if (used[i])
                return false;
            used[i] = true;
        }
    return true;
}
static_assert(dispatch_indices_distinct(), "two command words share a dispatch index");

} // namespace psx::gte

#endif // PSX_GTE_COMMANDS_H
