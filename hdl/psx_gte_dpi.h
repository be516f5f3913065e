/*
 * hdl/psx_gte_dpi.h - the model for SystemVerilog testbenches, through DPI-C.
 *
 * hdl/psx_gte_dpi.sv imports these functions (package psx_gte_dpi); this
 * header declares them for C and C++. Each SystemVerilog chandle is one
 * coprocessor of this model, made by psx_gte_dpi_new. Registers are numbered
 * r = 0-63: data registers 0-31, then control register n as 32 + n, as the
 * capture format and the memh vectors number them; r is taken modulo 64.
 * Reads and writes go through the model's own moves (psx/gte.h): the
 * hardware's 16-bit views and side effects, SXYP's push and FLAG's summary bit
 * included.
 */
#ifndef PSX_GTE_DPI_H_INCLUDED
#define PSX_GTE_DPI_H_INCLUDED

#ifdef __cplusplus
extern "C" {
#endif

/* A new coprocessor, every register 0; null when out of memory. */
void *psx_gte_dpi_new(void);
/* Frees one from psx_gte_dpi_new (null: nothing). */
void psx_gte_dpi_free(void *gte);
/* Every register 0, as after psx_gte_dpi_new. */
void psx_gte_dpi_reset(void *gte);

/* MTC2/CTC2 (r 0-31 / 32-63) and MFC2/CFC2. */
void psx_gte_dpi_write(void *gte, int r, unsigned int value);
unsigned int psx_gte_dpi_read(void *gte, int r);

/* Runs a command word (any 32 bits; bits 25-31 are ignored, as by the hardware). */
void psx_gte_dpi_command(void *gte, unsigned int word);
/* The CPU cycles the coprocessor is busy with a command word: 0 for an opcode that runs no command. */
unsigned int psx_gte_dpi_cycles(unsigned int word);
/* The model's version, "MAJOR.MINOR.PATCH", as psx_gte_pkg::VERSION. */
const char *psx_gte_dpi_version(void);
/* The word as text: "OP sf=1 lm=0", "UNRECOGNISED op=0x3c". Valid until the next call on gte. */
const char *psx_gte_dpi_disassemble(void *gte, unsigned int word);

/*
 * Compares the 64 values read from the design (theirs[r] for r = 0-63) with
 * this coprocessor's reads. Empty when all agree; otherwise one line,
 *   differs: IR1 theirs 0x00007ffe ours 0x00007fff; FLAG bits IR1_SAT ERROR (theirs 0x81000000 ours 0x00000000)
 * each differing register by name in number order (data 0-31, control 0-31),
 * FLAG last with the bits that differ between the two words (bit 30 down to
 * 12 by name, ERROR last, then "0-11" when any of the bits that are always 0
 * differs) and both words. Valid until the next call on gte.
 */
const char *psx_gte_dpi_compare(void *gte, const unsigned int *theirs);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* PSX_GTE_DPI_H_INCLUDED */
