/*
 * How an emulated CPU core drives the GTE: the coprocessor-2 instructions
 * map one to one onto the interface.
 *
 *   MTC2 rt, rd   psx_gte_write_data(&gte, rd, cpu.r[rt])
 *   MFC2 rt, rd   cpu.r[rt] = psx_gte_read_data(&gte, rd)
 *   CTC2 rt, rd   psx_gte_write_ctrl(&gte, rd, cpu.r[rt])
 *   CFC2 rt, rd   cpu.r[rt] = psx_gte_read_ctrl(&gte, rd)
 *   LWC2 rt, imm  psx_gte_write_data(&gte, rt, load32(addr))
 *   SWC2 rt, imm  store32(addr, psx_gte_read_data(&gte, rt))
 *   COP2 imm25    psx_gte_command(&gte, imm25), and the CPU stalls for
 *                 psx_gte_command_cycles(imm25) cycles before its next
 *                 GTE access
 *
 * This program plays a few such instructions: it loads a vertex, projects
 * it with RTPS and reads the screen point and FLAG back. Given a file name,
 * it also records every coprocessor access there, one per line, as the trace
 * that `gte-check --trace FILE ADAPTER` replays through another GTE.
 */
#include "psx/gte.h"

#include <stdint.h>
#include <stdio.h>

/* A toy CPU: registers, a little memory and a cycle counter. */
struct cpu {
    uint32_t r[32];
    uint32_t memory[16];
    uint64_t cycles;
    uint64_t gte_busy_until; /* the cycle at which the last command finishes */
};

/* Where the coprocessor traffic is recorded, when it is. */
static FILE *trace;

/* A GTE access waits until the running command has finished. */
static void stall_for_gte(struct cpu *cpu) {
    if (cpu->cycles < cpu->gte_busy_until)
        cpu->cycles = cpu->gte_busy_until;
}

static void mtc2(struct cpu *cpu, psx_gte_state *gte, int rt, int rd) {
    stall_for_gte(cpu);
    psx_gte_write_data(gte, rd, cpu->r[rt]);
    if (trace)
        fprintf(trace, "mtc2 %d 0x%08x\n", rd, (unsigned)cpu->r[rt]);
}
static void ctc2(struct cpu *cpu, psx_gte_state *gte, int rt, int rd) {
    stall_for_gte(cpu);
    psx_gte_write_ctrl(gte, rd, cpu->r[rt]);
    if (trace)
        fprintf(trace, "ctc2 %d 0x%08x\n", rd, (unsigned)cpu->r[rt]);
}
static void mfc2(struct cpu *cpu, const psx_gte_state *gte, int rt, int rd) {
    stall_for_gte(cpu);
    cpu->r[rt] = psx_gte_read_data(gte, rd);
    if (trace)
        fprintf(trace, "mfc2 %d\n", rd);
}
static void cfc2(struct cpu *cpu, const psx_gte_state *gte, int rt, int rd) {
    stall_for_gte(cpu);
    cpu->r[rt] = psx_gte_read_ctrl(gte, rd);
    if (trace)
        fprintf(trace, "cfc2 %d\n", rd);
}
static void lwc2(struct cpu *cpu, psx_gte_state *gte, int rt, int word) {
    stall_for_gte(cpu);
    psx_gte_write_data(gte, rt, cpu->memory[word]);
    if (trace)
        fprintf(trace, "mtc2 %d 0x%08x\n", rt, (unsigned)cpu->memory[word]);
}
static void swc2(struct cpu *cpu, const psx_gte_state *gte, int rt, int word) {
    stall_for_gte(cpu);
    cpu->memory[word] = psx_gte_read_data(gte, rt);
    if (trace)
        fprintf(trace, "mfc2 %d\n", rt);
}
static void cop2(struct cpu *cpu, psx_gte_state *gte, uint32_t command) {
    char text[64];
    stall_for_gte(cpu);
    psx_gte_command(gte, command);
    if (trace)
        fprintf(trace, "cop2 0x%08x\n", (unsigned)command);
    cpu->gte_busy_until = cpu->cycles + psx_gte_command_cycles(command);
    psx_gte_disassemble(command, text, sizeof text);
    printf("cycle %3llu: %s, busy for %u cycles\n", (unsigned long long)cpu->cycles, text,
           (unsigned)psx_gte_command_cycles(command));
}

int main(int argc, char **argv) {
    struct cpu cpu = {{0}, {0}, 0, 0};
    psx_gte_state gte;
    int32_t sx, sy;
    if (argc > 1 && (trace = fopen(argv[1], "w")) == NULL) {
        fprintf(stderr, "gte_example_host: cannot write %s\n", argv[1]);
        return 2;
    }
    psx_gte_reset(&gte);

    /* Identity rotation, projection distance 1000 (CTC2). */
    cpu.r[8] = 0x1000;
    ctc2(&cpu, &gte, 8, PSX_GTE_RT11RT12);
    ctc2(&cpu, &gte, 8, PSX_GTE_RT22RT23);
    ctc2(&cpu, &gte, 8, PSX_GTE_RT33);
    cpu.r[8] = 1000;
    ctc2(&cpu, &gte, 8, PSX_GTE_H);
    cpu.r[8] = 160u << 16; /* screen centre x = 160, 16 fraction bits */
    ctc2(&cpu, &gte, 8, PSX_GTE_OFX);

    /* The vertex (100, 50, 1000) from memory (LWC2), z through a register (MTC2). */
    cpu.memory[0] = 0x00320064;
    lwc2(&cpu, &gte, PSX_GTE_VXY0, 0);
    cpu.r[9] = 1000;
    mtc2(&cpu, &gte, 9, PSX_GTE_VZ0);

    cop2(&cpu, &gte, 0x80001); /* RTPS, sf=1 */
    cpu.cycles += 2;           /* two unrelated CPU instructions */

    swc2(&cpu, &gte, PSX_GTE_SXY2, 1); /* stalls until RTPS is done */
    cfc2(&cpu, &gte, 10, PSX_GTE_FLAG);
    mfc2(&cpu, &gte, 11, PSX_GTE_SZ3);

    sx = (int16_t)(cpu.memory[1] & 0xFFFF);
    sy = (int16_t)(cpu.memory[1] >> 16);
    printf("cycle %3llu: screen (%d, %d), depth %u, FLAG %08x\n", (unsigned long long)cpu.cycles, (int)sx,
           (int)sy, (unsigned)cpu.r[11], (unsigned)cpu.r[10]);
    if (trace && fclose(trace) != 0)
        return 2;
    return sx == 260 && sy == 50 && cpu.r[10] == 0 && cpu.cycles == 15 ? 0 : 1;
}
