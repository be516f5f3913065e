/*
 * An adapter for a GTE that is half written, the usual way to start: the
 * commands written so far (NCLIP here) are your code, every other command word
 * goes to psx_gte, so that gte-check checks what you have and nothing else.
 * Write the next command, hand one fewer to psx_gte, run gte-check again.
 *
 * The coprocessor's registers live in a psx_gte_state (data 0-31, control
 * 0-31, as the hardware numbers them), which your commands work on and
 * psx_gte's work on too. Moves go to psx_gte here as well: they have side
 * effects (SXYP pushes, IRGB sets IR1-IR3, FLAG's summary bit) of their own.
 *
 * An adapter is a shared library, so it links the model's position-independent
 * copy, psx_gte_pic (docs/conformance.md, "Building an adapter"):
 *   cc -std=c11 -shared -fPIC -o partial_adapter.so partial_adapter.c \
 *      $(pkg-config --cflags --libs psx_gte_pic)
 *   gte-check ./partial_adapter.so
 */
#include "psx/gte.h"
#include "psx/gte_check.h"

#include <stdint.h>
#include <stdlib.h>

static psx_gte_state *state(void *gte) { return (psx_gte_state *)gte; }

/* Your NCLIP: the screen triangle's doubled signed area into MAC0. */
static void my_nclip(psx_gte_state *s) {
    int64_t x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        const uint32_t sxy = (uint32_t)s->data[PSX_GTE_SXY0 + i];
        x[i] = (int16_t)(sxy & 0xFFFF);
        y[i] = (int16_t)(sxy >> 16);
    }
    const int64_t area = x[0] * y[1] + x[1] * y[2] + x[2] * y[0] - x[0] * y[2] - x[1] * y[0] - x[2] * y[1];
    uint32_t flag = 0; /* every command starts from a clear FLAG */
    if (area > INT32_MAX)
        flag |= PSX_GTE_FLAG_MAC0_POS;
    if (area < INT32_MIN)
        flag |= PSX_GTE_FLAG_MAC0_NEG;
    if ((flag & PSX_GTE_FLAG_ERROR_MASK) != 0)
        flag |= PSX_GTE_FLAG_ERROR;
    s->data[PSX_GTE_MAC0] = (int32_t)(uint32_t)((uint64_t)area & 0xFFFFFFFFu); /* the low 32 bits */
    s->ctrl[PSX_GTE_FLAG] = (int32_t)flag;
}

static void command(void *gte, uint32_t word) {
    switch (word & PSX_GTE_OPCODE_MASK) {
    case PSX_GTE_OP_NCLIP: my_nclip(state(gte)); break;
    default: psx_gte_command(state(gte), word); break; /* not written yet */
    }
}

static void *create(void) {
    psx_gte_state *s = malloc(sizeof *s);
    if (s != NULL)
        psx_gte_reset(s);
    return s;
}
static void destroy(void *gte) { free(gte); }
static uint32_t read_data(void *gte, int reg) { return psx_gte_read_data(state(gte), reg); }
static void write_data(void *gte, int reg, uint32_t value) { psx_gte_write_data(state(gte), reg, value); }
static uint32_t read_ctrl(void *gte, int reg) { return psx_gte_read_ctrl(state(gte), reg); }
static void write_ctrl(void *gte, int reg, uint32_t value) { psx_gte_write_ctrl(state(gte), reg, value); }

static const psx_gte_check_impl impl = {
    PSX_GTE_CHECK_ABI_VERSION, "NCLIP written, the rest psx_gte (example)",
    create, destroy, read_data, write_data, read_ctrl, write_ctrl, command,
    psx_gte_unr_divide, /* psx_gte's divider, until yours is written */
};

PSX_GTE_CHECK_ADAPTER_EXPORT const psx_gte_check_impl *psx_gte_check_adapter(void) { return &impl; }
