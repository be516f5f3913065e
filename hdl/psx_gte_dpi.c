/*
 * hdl/psx_gte_dpi.c - the model behind SystemVerilog's DPI-C (hdl/psx_gte_dpi.sv):
 * one allocated record per chandle, over psx/gte.h's C interface alone.
 * Compiles as C11 and as C++ (Verilator compiles it with its C++ compiler).
 * A simulator that loads a shared object (-sv_lib) takes it with the model's
 * position-independent copy: docs/hdl.md.
 */
#include "psx_gte_dpi.h"

#include "psx/gte.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Verilator's own declarations of the imports, when its build names them, are
 * checked against these definitions by the compiler. */
#ifdef PSX_GTE_DPI_SIMULATOR_HEADER
#include PSX_GTE_DPI_SIMULATOR_HEADER
#endif

enum {
    REGISTERS = 32,
    ALL_REGISTERS = 2 * REGISTERS,
    FLAG_R = REGISTERS + PSX_GTE_FLAG,
    /* The longest line, every register differing, is 2,772 characters (a test
     * builds it): 63 registers at 44 at most, FLAG with its 20 names, "0-11", both words. */
    TEXT_SIZE = 4096
};

typedef struct dpi_gte {
    psx_gte_state state;
    char text[TEXT_SIZE];
} dpi_gte;

static dpi_gte *record(void *gte) { return (dpi_gte *)gte; }

/* Appends to text, never past its end (which the sizes above keep it from reaching). */
static void append(char *text, const char *format, ...) {
    const size_t used = strlen(text);
    va_list values;
    va_start(values, format);
    vsnprintf(text + used, TEXT_SIZE - used, format, values);
    va_end(values);
}

#ifdef __cplusplus
extern "C" {
#endif

void *psx_gte_dpi_new(void) {
    dpi_gte *g = (dpi_gte *)malloc(sizeof *g);
    if (g != NULL) {
        psx_gte_reset(&g->state);
        g->text[0] = '\0';
    }
    return g;
}

void psx_gte_dpi_free(void *gte) { free(gte); }

void psx_gte_dpi_reset(void *gte) { psx_gte_reset(&record(gte)->state); }

void psx_gte_dpi_write(void *gte, int r, unsigned int value) {
    const int n = r & (ALL_REGISTERS - 1);
    if (n < REGISTERS)
        psx_gte_write_data(&record(gte)->state, n, value);
    else
        psx_gte_write_ctrl(&record(gte)->state, n - REGISTERS, value);
}

unsigned int psx_gte_dpi_read(void *gte, int r) {
    const int n = r & (ALL_REGISTERS - 1);
    return n < REGISTERS ? psx_gte_read_data(&record(gte)->state, n)
                         : psx_gte_read_ctrl(&record(gte)->state, n - REGISTERS);
}

void psx_gte_dpi_command(void *gte, unsigned int word) { psx_gte_command(&record(gte)->state, word); }

unsigned int psx_gte_dpi_cycles(unsigned int word) { return psx_gte_command_cycles(word); }

const char *psx_gte_dpi_version(void) { return psx_gte_version(); }

const char *psx_gte_dpi_disassemble(void *gte, unsigned int word) {
    psx_gte_disassemble(word, record(gte)->text, TEXT_SIZE);
    return record(gte)->text;
}

const char *psx_gte_dpi_compare(void *gte, const unsigned int *theirs) {
    char *text = record(gte)->text;
    text[0] = '\0';
    for (int r = 0; r < FLAG_R; ++r) {
        const unsigned int ours = psx_gte_dpi_read(gte, r);
        if (theirs[r] != ours)
            append(text, "%s%s theirs 0x%08x ours 0x%08x", text[0] == '\0' ? "differs: " : "; ",
                   r < REGISTERS ? psx_gte_data_register_name(r) : psx_gte_control_register_name(r - REGISTERS),
                   theirs[r], ours);
    }
    const unsigned int flag_ours = psx_gte_dpi_read(gte, FLAG_R), differ = theirs[FLAG_R] ^ flag_ours;
    if (differ == 0)
        return text;
    append(text, "%sFLAG bits", text[0] == '\0' ? "differs: " : "; ");
    for (unsigned int bit = 31; bit-- > 12;) /* bit 30 down, the summary bit last */
        if ((differ >> bit & 1) != 0)
            append(text, " %s", psx_gte_flag_bit_name(bit));
    if ((differ & PSX_GTE_FLAG_ERROR) != 0)
        append(text, " %s", psx_gte_flag_bit_name(31));
    if ((differ & 0xFFFu) != 0)
        append(text, " 0-11");
    append(text, " (theirs 0x%08x ours 0x%08x)", theirs[FLAG_R], flag_ours);
    return text;
}

#ifdef __cplusplus
} /* extern "C" */
#endif
