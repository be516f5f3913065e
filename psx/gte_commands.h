// The command word's fields and the commands that the dispatch table reaches.
#ifndef PSX_GTE_COMMANDS_H
#define PSX_GTE_COMMANDS_H

#include "psx/gte_internal.h"

namespace psx::gte {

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

} // namespace psx::gte

#endif // PSX_GTE_COMMANDS_H
