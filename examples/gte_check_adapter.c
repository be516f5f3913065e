/*
 * An adapter that puts a GTE under gte-check: a table of functions over the
 * GTE's own API (my_gte.h here), exported from a shared library.
 *
 *   cc -std=c11 -shared -fPIC -I<psx_gte include dir> -o my_gte_adapter.so \
 *      gte_check_adapter.c my_gte.c <your GTE's sources or library>
 *   gte-check ./my_gte_adapter.so
 *
 * The checker calls it like an emulated CPU: create() for each case, register
 * moves with numbers 0-31, command words, and reads of every register to
 * compare. It compares only what the read functions return.
 */
#include "my_gte.h"

#include "psx/gte_check.h"

static void *create(void) { return my_gte_new(); }
static void destroy(void *gte) { my_gte_free(gte); }
static uint32_t read_data(void *gte, int reg) { return my_gte_mfc2(gte, (unsigned)reg); }
static void write_data(void *gte, int reg, uint32_t value) { my_gte_mtc2(gte, (unsigned)reg, value); }
static uint32_t read_ctrl(void *gte, int reg) { return my_gte_cfc2(gte, (unsigned)reg); }
static void write_ctrl(void *gte, int reg, uint32_t value) { my_gte_ctc2(gte, (unsigned)reg, value); }
static void command(void *gte, uint32_t word) { my_gte_cop2(gte, word); }

/*
 * The divider is compared over all 32-bit operands. This GTE's divider takes
 * the hardware's 16-bit operands only, so the adapter leaves it out (null);
 * RTPS and RTPT still check it inside the commands. An adapter whose divider
 * takes any operands would pass it here.
 */
static const psx_gte_check_impl impl = {
    PSX_GTE_CHECK_ABI_VERSION,
    "my_gte (example)",
    create,
    destroy,
    read_data,
    write_data,
    read_ctrl,
    write_ctrl,
    command,
    NULL,
};

PSX_GTE_CHECK_ADAPTER_EXPORT const psx_gte_check_impl *psx_gte_check_adapter(void) { return &impl; }
