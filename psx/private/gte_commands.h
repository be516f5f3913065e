// The command word's fields, the commands, and the one table of what each
// command is: its cycles, the fields and registers it reads, the registers it
// writes and the functions that run it.
#ifndef PSX_GTE_COMMANDS_H
#define PSX_GTE_COMMANDS_H

#include "psx/private/gte_internal.h"

#include <array>
#include <bit>

namespace psx::gte {

// Command word fields; every other bit is ignored.
constexpr uint32_t cmd_opcode(uint32_t c) { return (c & PSX_GTE_OPCODE_MASK) >> PSX_GTE_OPCODE_SHIFT; } // bits 0-5
constexpr int cmd_lm(uint32_t c) { return static_cast<int>((c & PSX_GTE_LM_MASK) >> PSX_GTE_LM_SHIFT); } // bit 10
constexpr int cmd_cv(uint32_t c) { return static_cast<int>((c & PSX_GTE_CV_MASK) >> PSX_GTE_CV_SHIFT); } // bits 13-14
constexpr int cmd_v(uint32_t c) { return static_cast<int>((c & PSX_GTE_V_MASK) >> PSX_GTE_V_SHIFT); }    // bits 15-16
constexpr int cmd_mx(uint32_t c) { return static_cast<int>((c & PSX_GTE_MX_MASK) >> PSX_GTE_MX_SHIFT); } // bits 17-18
constexpr int cmd_sf(uint32_t c) { return static_cast<int>((c & PSX_GTE_SF_MASK) >> PSX_GTE_SF_SHIFT); } // bit 19

// Each field's mask is a run of bits starting at its shift, and no two overlap.
constexpr bool field_is(uint32_t mask, int shift, int width) {
    return mask == ((uint32_t{1} << width) - 1) << shift;
}
static_assert(field_is(PSX_GTE_OPCODE_MASK, PSX_GTE_OPCODE_SHIFT, 6) && field_is(PSX_GTE_LM_MASK, PSX_GTE_LM_SHIFT, 1) &&
              field_is(PSX_GTE_CV_MASK, PSX_GTE_CV_SHIFT, 2) && field_is(PSX_GTE_V_MASK, PSX_GTE_V_SHIFT, 2) &&
              field_is(PSX_GTE_MX_MASK, PSX_GTE_MX_SHIFT, 2) && field_is(PSX_GTE_SF_MASK, PSX_GTE_SF_SHIFT, 1));
inline constexpr uint32_t SF_LM = PSX_GTE_SF_MASK | PSX_GTE_LM_MASK;
inline constexpr uint32_t MVMVA_FIELDS = PSX_GTE_MX_MASK | PSX_GTE_V_MASK | PSX_GTE_CV_MASK;
static_assert(std::popcount(PSX_GTE_OPCODE_MASK | SF_LM | MVMVA_FIELDS) == 6 + 2 + 6, "the fields overlap");
static_assert(PSX_GTE_COMMAND_WORD(PSX_GTE_OP_MVMVA, 1, 1, 3, 3, 3) == 0xFE412);

inline constexpr int OPCODE_COUNT = 64;

using command_fn = psx_gte_command_fn;
// The form of RTPS and RTPT that calls the hooks it is given.
using hooked_command_fn = void (*)(psx_gte_state *s, uint32_t command, const psx_gte_hooks *hooks);

// A command is a class with a static member template run<Shift, Lm>(s, word)
// that runs it on the record and returns the FLAG bits it raised (without the
// summary bit). Entries<C> are its four compiled forms, one per shift (0, 12)
// and lm (0, 1), each storing FLAG: what psx_gte_command runs for its words
// and psx_gte_command_entry returns. The file that defines C instantiates
// them (psx/private/gte_entries.h), with C::run inlined into each.
template <class C>
struct Entries {
    static void sf0_lm0(psx_gte_state *s, uint32_t command);
    static void sf0_lm1(psx_gte_state *s, uint32_t command);
    static void sf1_lm0(psx_gte_state *s, uint32_t command);
    static void sf1_lm1(psx_gte_state *s, uint32_t command);
};

// The forms of a command that calls hooks, given per call instead of read
// from the module-wide pointers: C::run<Shift, Lm>(s, word, hooks).
template <class C>
struct HookedEntries {
    static void sf0_lm0(psx_gte_state *s, uint32_t command, const psx_gte_hooks *hooks);
    static void sf0_lm1(psx_gte_state *s, uint32_t command, const psx_gte_hooks *hooks);
    static void sf1_lm0(psx_gte_state *s, uint32_t command, const psx_gte_hooks *hooks);
    static void sf1_lm1(psx_gte_state *s, uint32_t command, const psx_gte_hooks *hooks);
};

// The four forms of a command, indexed by sf * 2 + lm.
using Variants = std::array<command_fn, 4>;
using HookedVariants = std::array<hooked_command_fn, 4>;
template <class C>
constexpr Variants variants_of() {
    return {&Entries<C>::sf0_lm0, &Entries<C>::sf0_lm1, &Entries<C>::sf1_lm0, &Entries<C>::sf1_lm1};
}
template <class C>
constexpr HookedVariants hooked_variants_of() {
    return {&HookedEntries<C>::sf0_lm0, &HookedEntries<C>::sf0_lm1, &HookedEntries<C>::sf1_lm0,
            &HookedEntries<C>::sf1_lm1};
}

// The commands, each defined in the file of its subsystem.
struct Nclip;  // gte_geometry.cpp
struct Op;
struct Sqr;
struct Avsz3;
struct Avsz4;
struct Rtps;   // gte_rtp.cpp
struct Rtpt;
struct Mvmva;  // gte_mvmva.cpp
struct Dpcs;   // gte_color.cpp
struct Intpl;
struct Ncds;
struct Cdp;
struct Ncdt;
struct Nccs;
struct Cc;
struct Ncs;
struct Nct;
struct Dcpl;
struct Dpct;
struct Gpf;
struct Gpl;
struct Ncct;

// Every file that defines commands instantiates their entries there.
extern template struct Entries<Nclip>;
extern template struct Entries<Op>;
extern template struct Entries<Sqr>;
extern template struct Entries<Avsz3>;
extern template struct Entries<Avsz4>;
extern template struct Entries<Rtps>;
extern template struct Entries<Rtpt>;
extern template struct HookedEntries<Rtps>;
extern template struct HookedEntries<Rtpt>;
extern template struct Entries<Mvmva>;
extern template struct Entries<Dpcs>;
extern template struct Entries<Intpl>;
extern template struct Entries<Ncds>;
extern template struct Entries<Cdp>;
extern template struct Entries<Ncdt>;
extern template struct Entries<Nccs>;
extern template struct Entries<Cc>;
extern template struct Entries<Ncs>;
extern template struct Entries<Nct>;
extern template struct Entries<Dcpl>;
extern template struct Entries<Dpct>;
extern template struct Entries<Gpf>;
extern template struct Entries<Gpl>;
extern template struct Entries<Ncct>;

// The registers a command reads and may write, bit r for register r.
struct RegisterMasks {
    uint32_t data_reads = 0, data_writes = 0, ctrl_reads = 0, ctrl_writes = 0;
};

constexpr uint32_t regs(std::initializer_list<int> list) {
    uint32_t m = 0;
    for (const int r : list)
        m |= uint32_t{1} << r;
    return m;
}
// Inclusive runs of registers: a vector, a matrix, a FIFO.
constexpr uint32_t reg_range(int first, int last) { return ((uint32_t{2} << last) - 1) & ~((uint32_t{1} << first) - 1); }

inline constexpr uint32_t V0_REGS = reg_range(VXY0, VZ0);
inline constexpr uint32_t V012_REGS = reg_range(VXY0, VZ2);
inline constexpr uint32_t IR123_REGS = reg_range(IR1, IR3);
inline constexpr uint32_t MAC123_REGS = reg_range(MAC1, MAC3);
inline constexpr uint32_t RGB_FIFO_REGS = reg_range(RGB0, RGB2);
// What a push of the colour FIFO reads (the older entries it moves on) and writes.
inline constexpr uint32_t RGB_PUSH_READS = regs({RGB1, RGB2});
// MAC1-MAC3 and IR1-IR3: what most commands leave.
inline constexpr uint32_t MAC_IR_REGS = MAC123_REGS | IR123_REGS;
inline constexpr uint32_t RT_REGS = reg_range(RT11RT12, RT33);
inline constexpr uint32_t TR_REGS = reg_range(TRX, TRZ);
inline constexpr uint32_t LLM_REGS = reg_range(L11L12, L33);
inline constexpr uint32_t BK_REGS = reg_range(RBK, BBK);
inline constexpr uint32_t LCM_REGS = reg_range(LR1LR2, LB3);
inline constexpr uint32_t FC_REGS = reg_range(RFC, BFC);
inline constexpr uint32_t FLAG_REG = regs({FLAG});
static_assert(reg_range(0, 31) == ~0u && reg_range(LR1LR2, LB3) == 0x1F0000u);

// The perspective transformation's registers, with the data registers it
// reads: its vertices, and the FIFO entries its pushes move on (RTPS pushes
// once, moving on SXY1-SXY2 and SZ1-SZ3; RTPT three times, moving on SZ3 alone).
constexpr RegisterMasks rtp_masks(uint32_t data_reads) {
    return {data_reads, reg_range(SXY0, SXY2) | reg_range(SZ0, SZ3) | regs({MAC0, IR0}) | MAC_IR_REGS,
            RT_REGS | TR_REGS | regs({OFX, OFY, H, DQA, DQB}), FLAG_REG};
}
// The lighting steps' control registers: the light matrix, the background and the light colours.
inline constexpr uint32_t LIGHT_CTRL = LLM_REGS | BK_REGS | LCM_REGS;
// A command that leaves MAC1-MAC3 and IR1-IR3 and pushes a colour.
constexpr RegisterMasks color_masks(uint32_t data_reads, uint32_t ctrl_reads, bool pushes_one = true) {
    return {data_reads | regs({RGBC}) | (pushes_one ? RGB_PUSH_READS : 0), MAC_IR_REGS | RGB_FIFO_REGS, ctrl_reads,
            FLAG_REG};
}

struct Command {
    uint8_t cycles = 0;          // CPU cycles the coprocessor is busy with it; 0: opcode not recognised
    uint32_t fields = 0;         // the command word's fields it reads
    RegisterMasks masks;         // MVMVA's own depend on its fields: see mvmva_masks
    Variants run{};
    HookedVariants hooked{};     // RTPS and RTPT: the forms with hooks given per call; null for the others
};

// The opcode table: what each command is, reads, writes, costs and runs.
constexpr std::array<Command, OPCODE_COUNT> build_command_table() {
    std::array<Command, OPCODE_COUNT> t{};
    // clang-format off
    t[PSX_GTE_OP_RTPS]  = {15, SF_LM, rtp_masks(V0_REGS | regs({SXY1, SXY2, SZ1, SZ2, SZ3})), variants_of<Rtps>(), hooked_variants_of<Rtps>()};
    t[PSX_GTE_OP_RTPT]  = {23, SF_LM, rtp_masks(V012_REGS | regs({SZ3})), variants_of<Rtpt>(), hooked_variants_of<Rtpt>()};
    t[PSX_GTE_OP_NCLIP] = { 8, 0,     {reg_range(SXY0, SXY2), regs({MAC0}), 0, FLAG_REG}, variants_of<Nclip>()};
    t[PSX_GTE_OP_OP]    = { 6, SF_LM, {IR123_REGS, MAC_IR_REGS, regs({RT11RT12, RT22RT23, RT33}), FLAG_REG}, variants_of<Op>()};
    t[PSX_GTE_OP_SQR]   = { 5, SF_LM, {IR123_REGS, MAC_IR_REGS, 0, FLAG_REG}, variants_of<Sqr>()};
    t[PSX_GTE_OP_AVSZ3] = { 5, 0,     {reg_range(SZ1, SZ3), regs({OTZ, MAC0}), regs({ZSF3}), FLAG_REG}, variants_of<Avsz3>()};
    t[PSX_GTE_OP_AVSZ4] = { 6, 0,     {reg_range(SZ0, SZ3), regs({OTZ, MAC0}), regs({ZSF4}), FLAG_REG}, variants_of<Avsz4>()};
    t[PSX_GTE_OP_MVMVA] = { 8, SF_LM | MVMVA_FIELDS, {0, MAC_IR_REGS, 0, FLAG_REG}, variants_of<Mvmva>()};
    // Colour: depth cue toward the far colour by IR0 (DPCS, DPCT, INTPL, DCPL), lighting (NC*), products.
    t[PSX_GTE_OP_DPCS]  = { 8, SF_LM, color_masks(regs({IR0}), FC_REGS), variants_of<Dpcs>()};
    t[PSX_GTE_OP_DPCT]  = {17, SF_LM, color_masks(regs({IR0}) | RGB_FIFO_REGS, FC_REGS), variants_of<Dpct>()};
    t[PSX_GTE_OP_INTPL] = { 8, SF_LM, color_masks(regs({IR0}) | IR123_REGS, FC_REGS), variants_of<Intpl>()};
    t[PSX_GTE_OP_DCPL]  = { 8, SF_LM, color_masks(regs({IR0}) | IR123_REGS, FC_REGS), variants_of<Dcpl>()};
    t[PSX_GTE_OP_NCDS]  = {19, SF_LM, color_masks(V0_REGS | regs({IR0}), LIGHT_CTRL | FC_REGS), variants_of<Ncds>()};
    t[PSX_GTE_OP_NCDT]  = {44, SF_LM, color_masks(V012_REGS | regs({IR0}), LIGHT_CTRL | FC_REGS, false), variants_of<Ncdt>()};
    t[PSX_GTE_OP_NCCS]  = {17, SF_LM, color_masks(V0_REGS, LIGHT_CTRL), variants_of<Nccs>()};
    t[PSX_GTE_OP_NCCT]  = {39, SF_LM, color_masks(V012_REGS, LIGHT_CTRL, false), variants_of<Ncct>()};
    t[PSX_GTE_OP_NCS]   = {14, SF_LM, color_masks(V0_REGS, LIGHT_CTRL), variants_of<Ncs>()};
    t[PSX_GTE_OP_NCT]   = {30, SF_LM, color_masks(V012_REGS, LIGHT_CTRL, false), variants_of<Nct>()};
    t[PSX_GTE_OP_CDP]   = {13, SF_LM, color_masks(IR123_REGS | regs({IR0}), BK_REGS | LCM_REGS | FC_REGS), variants_of<Cdp>()};
    t[PSX_GTE_OP_CC]    = {11, SF_LM, color_masks(IR123_REGS, BK_REGS | LCM_REGS), variants_of<Cc>()};
    t[PSX_GTE_OP_GPF]   = { 5, SF_LM, color_masks(IR123_REGS | regs({IR0}), 0), variants_of<Gpf>()};
    t[PSX_GTE_OP_GPL]   = { 5, SF_LM, color_masks(IR123_REGS | regs({IR0}) | MAC123_REGS, 0), variants_of<Gpl>()};
    // clang-format on
    return t;
}

inline constexpr std::array<Command, OPCODE_COUNT> command_table = build_command_table();

// The mnemonics, from the public list of commands; null for the other opcodes.
constexpr std::array<const char *, OPCODE_COUNT> build_mnemonics() {
    std::array<const char *, OPCODE_COUNT> t{};
#define PSX_GTE_MNEMONIC_(name, opcode) t[opcode] = #name;
    PSX_GTE_COMMANDS(PSX_GTE_MNEMONIC_)
#undef PSX_GTE_MNEMONIC_
    return t;
}
inline constexpr std::array<const char *, OPCODE_COUNT> mnemonics = build_mnemonics();

// The table has a row for exactly the commands the public list names.
constexpr bool table_matches_mnemonics() {
    int n = 0;
    for (int op = 0; op < OPCODE_COUNT; ++op) {
        if ((command_table[op].cycles != 0) != (mnemonics[op] != nullptr))
            return false;
        n += command_table[op].cycles != 0 ? 1 : 0;
    }
    return n == 22;
}
static_assert(table_matches_mnemonics(), "the GTE has 22 commands, each with a row of the table");

// MVMVA's registers for its matrix, vector and translation.
constexpr RegisterMasks mvmva_masks(int mx, int v, int cv) {
    RegisterMasks m = command_table[PSX_GTE_OP_MVMVA].masks;
    constexpr uint32_t matrix[3] = {RT_REGS, LLM_REGS, LCM_REGS};
    constexpr uint32_t translation[3] = {TR_REGS, BK_REGS, FC_REGS};
    if (mx == PSX_GTE_MX_RESERVED) {
        // Entries from RGBC's red, IR0, RT13 (bits 0-15 of RT13RT21) and RT22 (of RT22RT23).
        m.data_reads |= regs({RGBC, IR0});
        m.ctrl_reads |= regs({RT13RT21, RT22RT23});
    } else {
        m.ctrl_reads |= matrix[mx];
    }
    m.data_reads |= v == PSX_GTE_V_IR ? IR123_REGS : reg_range(VXY0 + 2 * v, VZ0 + 2 * v);
    m.ctrl_reads |= cv == PSX_GTE_CV_NONE ? 0 : translation[cv];
    return m;
}

// MVMVA's operands by the value of their field, as a disassembly names them.
#define PSX_GTE_OPERAND_NAME_(name) #name,
inline constexpr const char *matrix_names[4] = {PSX_GTE_MVMVA_MATRICES(PSX_GTE_OPERAND_NAME_)};
inline constexpr const char *vector_names[4] = {PSX_GTE_MVMVA_VECTORS(PSX_GTE_OPERAND_NAME_)};
inline constexpr const char *translation_names[4] = {PSX_GTE_MVMVA_TRANSLATIONS(PSX_GTE_OPERAND_NAME_)};
#undef PSX_GTE_OPERAND_NAME_

// The command word's fields as a disassembly shows them, in its order: name,
// mask, shift, and the names of its values (null: shown as a number).
struct Field {
    const char *name;
    uint32_t mask;
    int shift;
    const char *const *value_names;
    constexpr uint32_t of(uint32_t word) const { return (word & mask) >> shift; }
};
namespace field_values {
inline constexpr const char *const *sf = nullptr, *const *lm = nullptr;
inline constexpr const char *const *mx = matrix_names, *const *v = vector_names, *const *cv = translation_names;
} // namespace field_values
#define PSX_GTE_FIELD_(name, NAME) Field{#name, PSX_GTE_##NAME##_MASK, PSX_GTE_##NAME##_SHIFT, field_values::name},
inline constexpr Field fields[] = {PSX_GTE_COMMAND_FIELDS(PSX_GTE_FIELD_)};
#undef PSX_GTE_FIELD_
static_assert((fields[0].mask | fields[1].mask | fields[2].mask | fields[3].mask | fields[4].mask) ==
                  (SF_LM | MVMVA_FIELDS),
              "the public list names every field");

// The dispatch index of a command word: its opcode, lm and sf (bits 0-5, 10
// and 19) mapped to 0..255 by one multiplication, where gathering the bits
// with shifts and masks takes eight instructions. The factor was found by
// search; the assertion below checks that no two of the 256 collide.
inline constexpr uint32_t DISPATCH_FIELDS = PSX_GTE_OPCODE_MASK | SF_LM;
static_assert(DISPATCH_FIELDS == 0x8043F);
inline constexpr uint32_t DISPATCH_FACTOR = 0x74014155;
constexpr uint32_t dispatch_index(uint32_t c) { return ((c & DISPATCH_FIELDS) * DISPATCH_FACTOR) >> 24; }
inline constexpr int DISPATCH_SIZE = 256;

constexpr bool dispatch_indices_distinct() {
    std::array<bool, DISPATCH_SIZE> used{};
    for (uint32_t op = 0; op < OPCODE_COUNT; ++op)
        for (uint32_t sf_lm : {0u, PSX_GTE_LM_MASK, PSX_GTE_SF_MASK, SF_LM}) {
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
