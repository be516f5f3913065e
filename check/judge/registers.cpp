/*
 * Sorts registers into groups by a table of number ranges, folds a register mask into a mask of
 * groups, and spells FLAG bits as text. A group's number is its row in the table, so the row order
 * fixes both the bits groups_of sets and the names group_name returns. Nothing here keeps state.
 */
#include "judge/registers.h"

#include "cases/program.h"

#include "psx/gte.h"

namespace psx::gte_check {
namespace {

struct Group {
    const char *name;
    int first, last; // capture-format register numbers
};

// In register order; IRGB and ORGB are views of IR1-IR3 and join them below.
constexpr Group groups[] = {
    {"V0", PSX_GTE_VXY0, PSX_GTE_VZ0},   {"V1", PSX_GTE_VXY1, PSX_GTE_VZ1},
    {"V2", PSX_GTE_VXY2, PSX_GTE_VZ2},   {"RGBC", PSX_GTE_RGBC, PSX_GTE_RGBC},
    {"OTZ", PSX_GTE_OTZ, PSX_GTE_OTZ}, {"IR0", PSX_GTE_IR0, PSX_GTE_IR0},
    {"IR1-IR3", PSX_GTE_IR1, PSX_GTE_IR3}, {"SXY0-SXY2", PSX_GTE_SXY0, PSX_GTE_SXYP},
    {"SZ0-SZ3", PSX_GTE_SZ0, PSX_GTE_SZ3},
    {"RGB0-RGB2", PSX_GTE_RGB0, PSX_GTE_RGB2},
    {"RES1", PSX_GTE_RES1, PSX_GTE_RES1}, {"MAC0", PSX_GTE_MAC0, PSX_GTE_MAC0},
    {"MAC1-MAC3", PSX_GTE_MAC1, PSX_GTE_MAC3}, {"LZCS/LZCR", PSX_GTE_LZCS, PSX_GTE_LZCR},
    {"RT", REGISTERS + PSX_GTE_RT11RT12, REGISTERS + PSX_GTE_RT33},
    {"TR", REGISTERS + PSX_GTE_TRX, REGISTERS + PSX_GTE_TRZ},
    {"LLM", REGISTERS + PSX_GTE_L11L12, REGISTERS + PSX_GTE_L33},
    {"BK", REGISTERS + PSX_GTE_RBK, REGISTERS + PSX_GTE_BBK},
    {"LCM", REGISTERS + PSX_GTE_LR1LR2, REGISTERS + PSX_GTE_LB3},
    {"FC", REGISTERS + PSX_GTE_RFC, REGISTERS + PSX_GTE_BFC},
    {"OFX/OFY", REGISTERS + PSX_GTE_OFX, REGISTERS + PSX_GTE_OFY},
    {"H", REGISTERS + PSX_GTE_H, REGISTERS + PSX_GTE_H},
    {"DQA/DQB", REGISTERS + PSX_GTE_DQA, REGISTERS + PSX_GTE_DQB},
    {"ZSF3/ZSF4", REGISTERS + PSX_GTE_ZSF3, REGISTERS + PSX_GTE_ZSF4},
    {"IRGB/ORGB", PSX_GTE_IRGB, PSX_GTE_ORGB}, // folded into IR1-IR3 by register_group
    {"FLAG", REGISTERS + PSX_GTE_FLAG, REGISTERS + PSX_GTE_FLAG},
};
// FLAG has to be the last row, since register_group scans up to FLAG_GROUP and falls back to it.
// IR_GROUP and IRGB_GROUP are row numbers too: a row put in above them shifts both.
static_assert(sizeof groups / sizeof groups[0] == FLAG_GROUP + 1 && groups[FLAG_GROUP].first == 63);
constexpr int IR_GROUP = 6, IRGB_GROUP = 24;

} // namespace

// IRGB, register 28, lies in row 24 but comes back as 6, the group of IR1-IR3.
int register_group(int r) {
    for (int g = 0; g <= FLAG_GROUP; ++g)
        if (r >= groups[g].first && r <= groups[g].last)
            return g == IRGB_GROUP ? IR_GROUP : g;
    return FLAG_GROUP;
}

// Registers of one group set the same bit: 9 (IR1) and 28 (IRGB) together give 0x40.
uint64_t groups_of(uint64_t registers) {
    uint64_t groups = 0;
    for (int r = 0; r < SNAPSHOT_VALUES; ++r)
        if ((registers >> r & 1) != 0)
            groups |= uint64_t{1} << register_group(r);
    return groups;
}

const char *group_name(int group) { return groups[group].name; }

std::string flag_bit_names(uint32_t bits) {
    std::string text;
    auto add = [&](unsigned bit) {
        const char *name = psx_gte_flag_bit_name(bit);
        if ((bits >> bit & 1) == 0 || name == nullptr)
            return;
        if (!text.empty())
            text += ' ';
        text += name;
    };
    // The unsigned bit is tested before it is decremented, so the body sees 30 down to 0.
    for (unsigned bit = 31; bit-- > 0;) // bit 30 down, the summary bit last
        add(bit);
    add(31);
    if ((bits & 0xFFF) != 0)
        text += text.empty() ? "bits 0-11" : " bits 0-11";
    return text;
}

} // namespace psx::gte_check
