/* The public header as a strict C11 translation unit: every function is called. */
#include "psx/gte.h"

#include "consumers/rtps_check.h"

#include <stdio.h>
#include <string.h>

/* The plain-move masks are integer constant expressions in C11 too. */
_Static_assert((PSX_GTE_PLAIN_CTRL_WRITES >> PSX_GTE_FLAG & 1u) == 0, "FLAG writes are not plain");
_Static_assert((PSX_GTE_PLAIN_DATA_READS >> PSX_GTE_MAC0 & 1u) == 1, "MAC0 reads are plain");
/* So are command words built from opcodes and fields. */
_Static_assert(PSX_GTE_COMMAND_WORD(PSX_GTE_OP_RTPS, 1, 0, 0, 0, 0) == 0x80001u, "RTPS sf=1");
_Static_assert(PSX_GTE_COMMAND_WORD(PSX_GTE_OP_MVMVA, 1, 0, PSX_GTE_MX_LLM, PSX_GTE_V_IR, PSX_GTE_CV_BK) == 0xBA012u,
               "MVMVA sf=1 mx=LLM v=IR cv=BK");

static int hook_calls;
static int precise_calls;

static void on_vertex(int32_t vx, int32_t vy, int32_t vz, int32_t sx2, int32_t sy2) {
    (void)vx, (void)vy, (void)vz, (void)sx2, (void)sy2;
    ++hook_calls;
}

static void on_precise_vertex(const psx_gte_precise_vertex *v, void *user) {
    if (v->sx2 == 100 && user == &precise_calls)
        ++precise_calls;
}

static void on_given_vertex(int32_t vx, int32_t vy, int32_t vz, int32_t sx2, int32_t sy2, void *user) {
    (void)vx, (void)vy, (void)vz, (void)sy2;
    if (sx2 == 100)
        ++*(int *)user;
}

/* Hooks given with the call, and what psx_gte_describe_command and psx_gte_command_clamps say of the word. */
static int given_hooks_and_facts(void) {
    int calls = 0;
    const psx_gte_hooks hooks = {on_given_vertex, NULL, &calls};
    psx_gte_command_info info;
    psx_gte_clamp_info clamps[PSX_GTE_COMMAND_CLAMPS_MAX];
    psx_gte_state s;
    if (psx_gte_command_clamps(0x80001, clamps, PSX_GTE_COMMAND_CLAMPS_MAX) != 7 || strcmp(clamps[0].name, "IR0") != 0 ||
        clamps[1].low[1] != 0 || clamps[6].flag != PSX_GTE_FLAG_SZ_OTZ_SAT || psx_gte_command_clamps(0x06, NULL, 0) != 0)
        return 1;
    rtps_record(&s);
    psx_gte_command_with_hooks(&s, PSX_GTE_COMMAND_WORD(PSX_GTE_OP_RTPT, 1, 0, 0, 0, 0), &hooks);
    if (!psx_gte_describe_command(0x80001, &info) || strcmp(info.mnemonic, "RTPS") != 0 || info.cycles != 15 ||
        (info.ctrl_reads >> PSX_GTE_H & 1u) == 0 || info.mx != NULL ||
        strcmp(psx_gte_flag_bit_name(31), "ERROR") != 0 || psx_gte_flag_bit_name(0) != NULL)
        return 1;
    return calls == 1 ? 0 : 1; /* only V0 lies at x = 100 */
}

int main(void) {
    char text[64];
    psx_gte_state s;
    int failed;

    psx_gte_vertex_hook = on_vertex;
    psx_gte_set_precise_vertex_hook(on_precise_vertex, &precise_calls);
    failed = rtps_check(); /* reset, register writes, RTPS, SXY2 */
    failed |= given_hooks_and_facts(); /* with the module-wide hooks installed, which it must not call */
    psx_gte_vertex_hook = NULL;
    psx_gte_set_precise_vertex_hook(NULL, NULL);

    psx_gte_reset(&s);
    psx_gte_write_ctrl(&s, PSX_GTE_H, 0x8000);
    psx_gte_disassemble(0x80001, text, sizeof text);
    {
        psx_gte_state t = s;
        const psx_gte_command_fn rtps = psx_gte_command_entry(0x80001);
        psx_gte_command(&t, 0x80001);
        rtps(&s, 0x80001);
        failed |= memcmp(&s, &t, sizeof s) != 0;
        if (PSX_GTE_PLAIN_DATA_READS >> PSX_GTE_SXY2 & 1u) /* a recompiler's inlined MFC2 */
            failed |= (uint32_t)s.data[PSX_GTE_SXY2] != psx_gte_read_data(&s, PSX_GTE_SXY2);
    }
    if (failed || hook_calls != 1 || precise_calls != 1 || psx_gte_read_ctrl(&s, PSX_GTE_H) != 0xFFFF8000u ||
        strcmp(text, "RTPS sf=1 lm=0") != 0 || psx_gte_command_cycles(0x80001) != 15 ||
        strcmp(psx_gte_data_register_name(PSX_GTE_SXY2), "SXY2") != 0 ||
        strcmp(psx_gte_control_register_name(PSX_GTE_FLAG), "FLAG") != 0 ||
        psx_gte_unr_divide(1000, 1000) != 0x10000u) {
        printf("C host: %d hook calls, %d precise calls, \"%s\"\n", hook_calls, precise_calls, text);
        return 1;
    }
    return 0;
}
