// The frozen reference: the straightforward module as it stood, verified,
// before any optimisation. Same behaviour as psx/gte.h, entry points ref_gte_*.
#ifndef REF_GTE_H
#define REF_GTE_H

#include "psx/gte.h"

void ref_gte_reset(psx_gte_state *s);
uint32_t ref_gte_read_data(const psx_gte_state *s, int reg);
void ref_gte_write_data(psx_gte_state *s, int reg, uint32_t value);
uint32_t ref_gte_read_ctrl(const psx_gte_state *s, int reg);
void ref_gte_write_ctrl(psx_gte_state *s, int reg, uint32_t value);
void ref_gte_command(psx_gte_state *s, uint32_t command);
uint32_t ref_gte_command_cycles(uint32_t command);
uint32_t ref_gte_unr_divide(uint32_t n, uint32_t d);
extern psx_gte_vertex_hook_fn ref_gte_vertex_hook;
void ref_gte_set_precise_vertex_hook(psx_gte_precise_vertex_hook_fn fn, void *user);

#endif
