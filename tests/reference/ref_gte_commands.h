// Frozen reference copy of the module, for the differential test and the
// benchmarks: do not optimise or change. Entry points are ref_gte_*.
// The command word's fields and the commands that the dispatch table reaches.
#ifndef REF_GTE_COMMANDS_H
#define REF_GTE_COMMANDS_H

#include "ref_gte_internal.h"

#include <array>

namespace gte_reference {

// Command word fields; every other bit is ignored.
constexpr uint32_t cmd_opcode(uint32_t c) { return c & 0x3F; }        // bits 0-5
constexpr int cmd_lm(uint32_t c) { return (c >> 10) & 1; }            // bit 10
constexpr int cmd_cv(uint32_t c) { return (c >> 13) & 3; }            // bits 13-14, MVMVA translation
constexpr int cmd_v(uint32_t c) { return (c >> 15) & 3; }             // bits 15-16, MVMVA vector
constexpr int cmd_mx(uint32_t c) { return (c >> 17) & 3; }            // bits 17-18, MVMVA matrix
constexpr int cmd_sf(uint32_t c) { return (c >> 19) & 1; }            // bit 19
constexpr int cmd_shift(uint32_t c) { return cmd_sf(c) * FRACTION_BITS; }

inline constexpr int OPCODE_COUNT = 64;

// Every command receives the record, the command word, the shift (0 or 12)
// and lm (0 or 1); it only ORs bits into FLAG.
using command_fn = void (*)(psx_gte_state &s, uint32_t command, int shift, int lm);

// Geometry.
void cmd_nclip(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_op(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_sqr(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_avsz3(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_avsz4(psx_gte_state &s, uint32_t command, int shift, int lm);
// Perspective transformation.
void cmd_rtps(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_rtpt(psx_gte_state &s, uint32_t command, int shift, int lm);
// Matrix-vector multiply-add.
void cmd_mvmva(psx_gte_state &s, uint32_t command, int shift, int lm);
// Lighting and colour.
void cmd_dpcs(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_intpl(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_ncds(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_cdp(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_ncdt(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_nccs(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_cc(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_ncs(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_nct(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_dcpl(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_dpct(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_gpf(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_gpl(psx_gte_state &s, uint32_t command, int shift, int lm);
void cmd_ncct(psx_gte_state &s, uint32_t command, int shift, int lm);

// Which command-word fields a command reads besides its opcode.
enum class Fields : uint8_t { none, sf_lm, mvmva };

struct Command {
    const char *mnemonic; // null: opcode not recognised
    command_fn run;
    uint8_t cycles; // CPU cycles the coprocessor is busy with it
    Fields fields;
};

// The opcode table: what each command is, runs and costs.
constexpr std::array<Command, OPCODE_COUNT> build_command_table() {
    using enum Fields;
    std::array<Command, OPCODE_COUNT> t{};
    t[0x01] = {"RTPS",  cmd_rtps,  15, sf_lm};
    t[0x06] = {"NCLIP", cmd_nclip,  8, none};
    t[0x0C] = {"OP",    cmd_op,     6, sf_lm};
    t[0x10] = {"DPCS",  cmd_dpcs,   8, sf_lm};
    t[0x11] = {"INTPL", cmd_intpl,  8, sf_lm};
    t[0x12] = {"MVMVA", cmd_mvmva,  8, mvmva};
    t[0x13] = {"NCDS",  cmd_ncds,  19, sf_lm};
    t[0x14] = {"CDP",   cmd_cdp,   13, sf_lm};
    t[0x16] = {"NCDT",  cmd_ncdt,  44, sf_lm};
    t[0x1B] = {"NCCS",  cmd_nccs,  17, sf_lm};
    t[0x1C] = {"CC",    cmd_cc,    11, sf_lm};
    t[0x1E] = {"NCS",   cmd_ncs,   14, sf_lm};
    t[0x20] = {"NCT",   cmd_nct,   30, sf_lm};
    t[0x28] = {"SQR",   cmd_sqr,    5, sf_lm};
    t[0x29] = {"DCPL",  cmd_dcpl,   8, sf_lm};
    t[0x2A] = {"DPCT",  cmd_dpct,  17, sf_lm};
    t[0x2D] = {"AVSZ3", cmd_avsz3,  5, none};
    t[0x2E] = {"AVSZ4", cmd_avsz4,  6, none};
    t[0x30] = {"RTPT",  cmd_rtpt,  23, sf_lm};
    t[0x3D] = {"GPF",   cmd_gpf,    5, sf_lm};
    t[0x3E] = {"GPL",   cmd_gpl,    5, sf_lm};
    t[0x3F] = {"NCCT",  cmd_ncct,  39, sf_lm};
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

} // namespace gte_reference

#endif // REF_GTE_COMMANDS_H
