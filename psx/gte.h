/*
 * psx/gte.h - bit-exact model of the PSX geometry coprocessor (GTE, COP2).
 *
 * The whole public interface, usable from C11 and C++20. The module is a set
 * of free functions over a caller-owned register record: it allocates
 * nothing, does no I/O and keeps no per-coprocessor state of its own.
 *
 * Threads: a record must not be used by two threads at once; distinct records
 * are independent and may be driven from as many threads as the host likes.
 * The module's only shared data is read-only constant tables and the two
 * module-wide vertex hooks, which the host sets or clears while no command
 * runs; psx_gte_command_with_hooks takes hooks per call instead.
 *
 * Bad input: every function accepts any value of its arguments. Register
 * numbers are reduced to their low 5 bits (the coprocessor's register field
 * is 5 bits wide, so this is also what the hardware sees): 32 means 0, -1
 * means 31. Every 32-bit command word is valid input.
 */
#ifndef PSX_GTE_H_INCLUDED
#define PSX_GTE_H_INCLUDED

#include <stddef.h>
#include <stdint.h>

/* Version of this interface; the build reads it from here too. */
#define PSX_GTE_VERSION_MAJOR 2
#define PSX_GTE_VERSION_MINOR 1
#define PSX_GTE_VERSION_PATCH 0

/* Marks the exported symbols; everything else in the library is hidden. */
#if defined(_WIN32) && defined(PSX_GTE_SHARED)
#if defined(PSX_GTE_BUILDING)
#define PSX_GTE_API __declspec(dllexport)
#else
#define PSX_GTE_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define PSX_GTE_API __attribute__((visibility("default")))
#else
#define PSX_GTE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The complete state of one GTE: data registers 0-31 then control registers
 * 0-31, nothing else. A plain value: hosts may copy it whole. The layout is
 * fixed for hosts that address registers directly (recompilers): `data` is at
 * byte offset 0, `ctrl` at byte offset 128, 256 bytes in all, each register
 * one native-endian 32-bit word indexed by its register number.
 */
typedef struct psx_gte_state {
    int32_t data[32];
    int32_t ctrl[32];
} psx_gte_state;

#ifdef __cplusplus
static_assert(sizeof(psx_gte_state) == 256, "psx_gte_state is 64 words");
#else
_Static_assert(sizeof(psx_gte_state) == 256, "psx_gte_state is 64 words");
#endif

/* Data register mnemonics in register-number order (0-31). */
#define PSX_GTE_DATA_REGISTERS(X)                                            \
    X(VXY0) X(VZ0) X(VXY1) X(VZ1) X(VXY2) X(VZ2) X(RGBC) X(OTZ)              \
    X(IR0) X(IR1) X(IR2) X(IR3) X(SXY0) X(SXY1) X(SXY2) X(SXYP)              \
    X(SZ0) X(SZ1) X(SZ2) X(SZ3) X(RGB0) X(RGB1) X(RGB2) X(RES1)              \
    X(MAC0) X(MAC1) X(MAC2) X(MAC3) X(IRGB) X(ORGB) X(LZCS) X(LZCR)

/* Control register mnemonics in register-number order (0-31). */
#define PSX_GTE_CONTROL_REGISTERS(X)                                         \
    X(RT11RT12) X(RT13RT21) X(RT22RT23) X(RT31RT32) X(RT33)                  \
    X(TRX) X(TRY) X(TRZ)                                                     \
    X(L11L12) X(L13L21) X(L22L23) X(L31L32) X(L33)                           \
    X(RBK) X(GBK) X(BBK)                                                     \
    X(LR1LR2) X(LR3LG1) X(LG2LG3) X(LB1LB2) X(LB3)                           \
    X(RFC) X(GFC) X(BFC) X(OFX) X(OFY) X(H) X(DQA) X(DQB)                    \
    X(ZSF3) X(ZSF4) X(FLAG)

#define PSX_GTE_ENUMERATOR_(name) PSX_GTE_##name,
/* Data register numbers: PSX_GTE_VXY0 (0) ... PSX_GTE_LZCR (31). */
enum psx_gte_data_register { PSX_GTE_DATA_REGISTERS(PSX_GTE_ENUMERATOR_) };
/* Control register numbers: PSX_GTE_RT11RT12 (0) ... PSX_GTE_FLAG (31). */
enum psx_gte_control_register { PSX_GTE_CONTROL_REGISTERS(PSX_GTE_ENUMERATOR_) };
#undef PSX_GTE_ENUMERATOR_

/* FLAG (control register 31) bits. Bits 0-11 are always 0. */
#define PSX_GTE_FLAG_ERROR        0x80000000u /* summary: FLAG & ERROR_MASK */
#define PSX_GTE_FLAG_MAC1_POS     0x40000000u /* MAC1 sum above 2^43 - 1 */
#define PSX_GTE_FLAG_MAC2_POS     0x20000000u
#define PSX_GTE_FLAG_MAC3_POS     0x10000000u
#define PSX_GTE_FLAG_MAC1_NEG     0x08000000u /* MAC1 sum below -2^43 */
#define PSX_GTE_FLAG_MAC2_NEG     0x04000000u
#define PSX_GTE_FLAG_MAC3_NEG     0x02000000u
#define PSX_GTE_FLAG_IR1_SAT      0x01000000u /* IR1 clamped */
#define PSX_GTE_FLAG_IR2_SAT      0x00800000u
#define PSX_GTE_FLAG_IR3_SAT      0x00400000u
#define PSX_GTE_FLAG_COLOR_R_SAT  0x00200000u /* pushed red clamped to 0..255 */
#define PSX_GTE_FLAG_COLOR_G_SAT  0x00100000u
#define PSX_GTE_FLAG_COLOR_B_SAT  0x00080000u
#define PSX_GTE_FLAG_SZ_OTZ_SAT   0x00040000u /* SZ3 or OTZ clamped */
#define PSX_GTE_FLAG_DIV_OVERFLOW 0x00020000u /* perspective quotient clamped */
#define PSX_GTE_FLAG_MAC0_POS     0x00010000u /* MAC0 result above 2^31 - 1 */
#define PSX_GTE_FLAG_MAC0_NEG     0x00008000u /* MAC0 result below -2^31 */
#define PSX_GTE_FLAG_SX2_SAT      0x00004000u /* SX2 clamped to -0x400..0x3FF */
#define PSX_GTE_FLAG_SY2_SAT      0x00002000u
#define PSX_GTE_FLAG_IR0_SAT      0x00001000u /* IR0 clamped to 0..0x1000 */
/* The bits that set PSX_GTE_FLAG_ERROR: 30-23 and 18-13. */
#define PSX_GTE_FLAG_ERROR_MASK   0x7F87E000u
/* The bits a FLAG write keeps as written (bit 31 is recomputed). */
#define PSX_GTE_FLAG_WRITE_MASK   0x7FFFF000u

/*
 * The register moves that are plain loads and stores, for recompilers that
 * inline them: bit r of a mask is set when reading (or writing) register r
 * does nothing but load (or store) its own word of the record, data[r] or
 * ctrl[r], whole: no 16-bit view, no side effect, no other word touched.
 * Moves of the other registers go through the functions below.
 */
#define PSX_GTE_PLAIN_DATA_READS   UINT32_C(0xCFF07055) /* VXY0-2, RGBC, SXY0-2, RGB0-2, RES1, MAC0-3, LZCS, LZCR */
#define PSX_GTE_PLAIN_DATA_WRITES  UINT32_C(0x0FFF7FFF) /* all but SXYP, IRGB, ORGB, LZCS, LZCR */
#define PSX_GTE_PLAIN_CTRL_READS   UINT32_C(0x93EFEFEF) /* all but RT33, L33, LB3, H, DQA, ZSF3, ZSF4 */
#define PSX_GTE_PLAIN_CTRL_WRITES  UINT32_C(0x7FFFFFFF) /* all but FLAG */

/*
 * The command word. Bits 0-5 are the opcode; the fields below are what a
 * command may read besides it, and every other bit is ignored.
 */
#define PSX_GTE_OPCODE_SHIFT 0
#define PSX_GTE_OPCODE_MASK  0x0000003Fu
#define PSX_GTE_LM_SHIFT     10          /* lm: clamp IR results at 0 instead of -0x8000 */
#define PSX_GTE_LM_MASK      0x00000400u
#define PSX_GTE_CV_SHIFT     13          /* cv: MVMVA's translation */
#define PSX_GTE_CV_MASK      0x00006000u
#define PSX_GTE_V_SHIFT      15          /* v: MVMVA's vector */
#define PSX_GTE_V_MASK       0x00018000u
#define PSX_GTE_MX_SHIFT     17          /* mx: MVMVA's matrix */
#define PSX_GTE_MX_MASK      0x00060000u
#define PSX_GTE_SF_SHIFT     19          /* sf: shift results right by 12 */
#define PSX_GTE_SF_MASK      0x00080000u

/* The fields by their lower-case name and prefix, in the order a disassembly shows them. */
#define PSX_GTE_COMMAND_FIELDS(X) X(sf, SF) X(lm, LM) X(mx, MX) X(v, V) X(cv, CV)

/* A command word from its opcode and fields (0 for the fields a command does not read). */
#define PSX_GTE_COMMAND_WORD(op, sf, lm, mx, v, cv)                                    \
    ((((uint32_t)(op) << PSX_GTE_OPCODE_SHIFT) & PSX_GTE_OPCODE_MASK) |                  \
     (((uint32_t)(sf) << PSX_GTE_SF_SHIFT) & PSX_GTE_SF_MASK) |                          \
     (((uint32_t)(lm) << PSX_GTE_LM_SHIFT) & PSX_GTE_LM_MASK) |                          \
     (((uint32_t)(mx) << PSX_GTE_MX_SHIFT) & PSX_GTE_MX_MASK) |                          \
     (((uint32_t)(v) << PSX_GTE_V_SHIFT) & PSX_GTE_V_MASK) |                             \
     (((uint32_t)(cv) << PSX_GTE_CV_SHIFT) & PSX_GTE_CV_MASK))

/* The 22 commands the hardware recognises, by mnemonic and opcode; the other 42 opcodes only clear FLAG. */
#define PSX_GTE_COMMANDS(X)                                                                \
    X(RTPS, 0x01) X(NCLIP, 0x06) X(OP, 0x0C) X(DPCS, 0x10) X(INTPL, 0x11) X(MVMVA, 0x12)    \
    X(NCDS, 0x13) X(CDP, 0x14) X(NCDT, 0x16) X(NCCS, 0x1B) X(CC, 0x1C) X(NCS, 0x1E)         \
    X(NCT, 0x20) X(SQR, 0x28) X(DCPL, 0x29) X(DPCT, 0x2A) X(AVSZ3, 0x2D) X(AVSZ4, 0x2E)     \
    X(RTPT, 0x30) X(GPF, 0x3D) X(GPL, 0x3E) X(NCCT, 0x3F)

#define PSX_GTE_OPCODE_ENUMERATOR_(name, opcode) PSX_GTE_OP_##name = opcode,
/* Opcodes: PSX_GTE_OP_RTPS (0x01) ... PSX_GTE_OP_NCCT (0x3F). */
enum psx_gte_opcode { PSX_GTE_COMMANDS(PSX_GTE_OPCODE_ENUMERATOR_) };
#undef PSX_GTE_OPCODE_ENUMERATOR_

/* MVMVA's operands, by the value of their field. The fourth matrix is no stored matrix:
 * the hardware multiplies by a mix of RGBC's red, IR0, RT13 and RT22. */
#define PSX_GTE_MVMVA_MATRICES(X) X(RT) X(LLM) X(LCM) X(RESERVED)
#define PSX_GTE_MVMVA_VECTORS(X) X(V0) X(V1) X(V2) X(IR)
#define PSX_GTE_MVMVA_TRANSLATIONS(X) X(TR) X(BK) X(FC) X(NONE)

#define PSX_GTE_MX_ENUMERATOR_(name) PSX_GTE_MX_##name,
#define PSX_GTE_V_ENUMERATOR_(name) PSX_GTE_V_##name,
#define PSX_GTE_CV_ENUMERATOR_(name) PSX_GTE_CV_##name,
/* mx: PSX_GTE_MX_RT (0) ... PSX_GTE_MX_RESERVED (3). */
enum psx_gte_mvmva_matrix { PSX_GTE_MVMVA_MATRICES(PSX_GTE_MX_ENUMERATOR_) };
/* v: PSX_GTE_V_V0 (0) ... PSX_GTE_V_IR (3, IR1-IR3). */
enum psx_gte_mvmva_vector { PSX_GTE_MVMVA_VECTORS(PSX_GTE_V_ENUMERATOR_) };
/* cv: PSX_GTE_CV_TR (0) ... PSX_GTE_CV_NONE (3). */
enum psx_gte_mvmva_translation { PSX_GTE_MVMVA_TRANSLATIONS(PSX_GTE_CV_ENUMERATOR_) };
#undef PSX_GTE_MX_ENUMERATOR_
#undef PSX_GTE_V_ENUMERATOR_
#undef PSX_GTE_CV_ENUMERATOR_

/*
 * What one command word does, as psx_gte_describe_command fills it in. The
 * register masks have bit r for register r. A register outside the read
 * masks never changes any result or hook call of the command; every register
 * inside them changes some result on some record. A register outside the
 * write masks never changes. Recompilers may keep the other registers in
 * host registers across the command; debuggers may show what it touched.
 */
typedef struct psx_gte_command_info {
    const char *mnemonic;   /* "RTPS" ... "NCCT"; null for an unrecognised opcode */
    uint32_t opcode;        /* bits 0-5 of the word */
    uint32_t cycles;        /* as psx_gte_command_cycles: 0 for an unrecognised opcode */
    uint32_t fields;        /* the fields it reads, as PSX_GTE_SF_MASK | PSX_GTE_LM_MASK | ... */
    uint32_t data_reads;    /* data registers it reads */
    uint32_t data_writes;   /* data registers it may write */
    uint32_t ctrl_reads;    /* control registers it reads (never FLAG: it is cleared first) */
    uint32_t ctrl_writes;   /* control registers it may write: FLAG, for every word */
    const char *mx, *v, *cv; /* MVMVA's operands by name ("RT", "V0", "TR"); null for other words */
} psx_gte_command_info;

/*
 * Fills *info (when not null) for exactly this word: MVMVA's masks follow its
 * mx, v and cv. Returns nonzero when the opcode is recognised; for one that
 * is not, *info holds only its opcode and FLAG in ctrl_writes (such a word
 * only clears FLAG).
 */
PSX_GTE_API int psx_gte_describe_command(uint32_t command, psx_gte_command_info *info);

/*
 * A clamp a command stores a result through, as psx_gte_command_clamps fills
 * it in. A result beyond a bound is stored as that bound and sets `flag`.
 * The result is bits shift .. shift + bits - 1 of data register `reg`, as the
 * CPU reads the register; a command that pushes three results (RTPT, NCDT,
 * NCCT, NCT, DPCT) clamps the older two alike into the FIFO entries below
 * `reg` (SXY0-SXY1, SZ1-SZ2, RGB0-RGB1), and FLAG gathers all three's bits.
 */
#define PSX_GTE_CLAMP_LOW  1u /* the side below the lower bound */
#define PSX_GTE_CLAMP_HIGH 2u /* the side above the upper bound */
typedef struct psx_gte_clamp_info {
    const char *name;     /* "OTZ", "IR0", "IR1", "IR2", "IR3", "SX2", "SY2", "SZ3", "R", "G", "B" */
    int32_t reg;          /* the data register holding it: PSX_GTE_OTZ ... PSX_GTE_RGB2 */
    int32_t shift;        /* its lowest bit in the register's word: 0; 16 for SY2; 8 and 16 for G and B */
    int32_t bits;         /* its width: 16, or 8 for a colour channel */
    int32_t is_signed;    /* 1: the CPU reads it sign-extended (IR0-IR3, SX2, SY2); 0: unsigned */
    int32_t low[2];       /* the lower bound with lm = 0 and with lm = 1: IR1-IR3 -0x8000 and 0, the others one bound */
    int32_t high[2];      /* the upper bound with lm = 0 and with lm = 1 */
    uint32_t flag;        /* the FLAG bit a clamp sets: PSX_GTE_FLAG_IR1_SAT ...; RTPS and RTPT set IR3_SAT
                             from the depth (outside -0x8000..0x7FFF) instead of from IR3's clamp */
    int32_t before_wrap;  /* 1: clamped from the full-width sum that MAC0 keeps the low 32 bits of, not
                             from MAC0 (IR0 of RTPS and RTPT, OTZ of AVSZ3 and AVSZ4); 0 for the others */
    uint32_t unreachable; /* the sides no input makes this command clamp: PSX_GTE_CLAMP_LOW for SQR's
                             IR1-IR3 (squares), else 0 */
} psx_gte_clamp_info;

/* The most clamps one command applies (RTPS and RTPT: IR0, IR1-IR3, SX2, SY2, SZ3). */
#define PSX_GTE_COMMAND_CLAMPS_MAX 7

/*
 * The clamps the command word's opcode (bits 0-5) applies, in register order
 * then bit order; the same for every sf, lm and MVMVA field. Writes the
 * first min(count, max) of them to out[] (nothing when out is null) and
 * returns count: 7 for RTPS, 6 for a colour command (IR1-IR3, R, G, B), 0 for
 * NCLIP and for an unrecognised opcode. psx_gte_command_clamps(word, NULL, 0)
 * counts them; an array of PSX_GTE_COMMAND_CLAMPS_MAX holds any command's.
 */
PSX_GTE_API size_t psx_gte_command_clamps(uint32_t command, psx_gte_clamp_info *out, size_t max);

/*
 * The name of FLAG bit `bit` (12-31) as the PSX_GTE_FLAG_ macros give it
 * without their prefix: "ERROR" (31), "MAC1_POS" (30) ... "IR0_SAT" (12).
 * Null for bits 0-11, which are always 0, and for bit numbers above 31.
 */
PSX_GTE_API const char *psx_gte_flag_bit_name(unsigned bit);

/*
 * Clears all 64 registers of *s to 0. The vertex hook stays installed.
 */
PSX_GTE_API void psx_gte_reset(psx_gte_state *s);

/*
 * Reads data register `reg` (0-31) as the CPU sees it: VZ0-VZ2 and IR0-IR3
 * sign-extended from 16 bits, OTZ and SZ0-SZ3 zero-extended, SXYP returns
 * SXY2, IRGB and ORGB return the 15-bit colour packed from IR1-IR3, all others
 * the stored word. No side effect. `reg` is taken modulo 32.
 */
PSX_GTE_API uint32_t psx_gte_read_data(const psx_gte_state *s, int reg);

/*
 * Writes data register `reg` (0-31): the word is stored whole, except that
 * SXYP pushes the screen XY FIFO, IRGB also sets IR1-IR3 from its 5-bit
 * fields, LZCS also sets LZCR to its leading-bit count, and ORGB and LZCR
 * ignore the write. Never touches FLAG. `reg` is taken modulo 32.
 */
PSX_GTE_API void psx_gte_write_data(psx_gte_state *s, int reg, uint32_t value);

/*
 * Reads control register `reg` (0-31): RT33, L33, LB3, H, DQA, ZSF3 and ZSF4
 * sign-extended from 16 bits (H too, although the commands use it unsigned:
 * the hardware reads it that way), all others the stored word. No side
 * effect. `reg` is taken modulo 32.
 */
PSX_GTE_API uint32_t psx_gte_read_ctrl(const psx_gte_state *s, int reg);

/*
 * Writes control register `reg` (0-31), storing the word whole, except FLAG:
 * it keeps bits 12-30 of the value and recomputes bit 31 from them.
 * `reg` is taken modulo 32.
 */
PSX_GTE_API void psx_gte_write_ctrl(psx_gte_state *s, int reg, uint32_t value);

/*
 * Runs one command word, as the CPU issues it to the coprocessor: bits 0-5
 * the opcode, bit 10 lm (clamp IR results at 0), bit 19 sf (shift results by
 * 12), bits 13-18 MVMVA's translation, vector and matrix. FLAG is cleared
 * first (a vertex hook reading the record sees 0) and holds this command's
 * bits afterwards, bit 31 summarising them.
 * Any 32-bit word is valid: an unrecognised opcode only clears FLAG.
 */
PSX_GTE_API void psx_gte_command(psx_gte_state *s, uint32_t command);

/*
 * The function psx_gte_command runs for a command word, compiled for its
 * opcode, sf and lm: for hosts that translate the CPU's code before running
 * it (recompilers), which look the function up once, when they translate the
 * COP2 instruction, and call it directly each time the instruction runs.
 * fn(s, word) is identical to psx_gte_command(s, word) in every bit, FLAG
 * (cleared first, then this command's bits) and hooks included, for every
 * word with the opcode, sf and lm of the one it was looked up with; MVMVA
 * reads its mx, v and cv fields from the word it is called with. Every word
 * with the same opcode, sf and lm gives the same function; never null (an
 * unrecognised opcode's function only clears FLAG).
 */
typedef void (*psx_gte_command_fn)(psx_gte_state *s, uint32_t command);
PSX_GTE_API psx_gte_command_fn psx_gte_command_entry(uint32_t command);

/*
 * The coprocessor's reciprocal division, as the perspective transformation
 * uses it: about n * 0x10000 / d, unsigned, 16 fraction bits, within 3 units
 * of the rounded quotient, saturated at 0x1FFFF. Returns 0x1FFFF when
 * n >= 2 * d, and so for d = 0. A divisor above 0xFFFF (which the hardware
 * never sees) is handled by shifting both operands right until the divisor
 * fits 16 bits and dividing those: still about n * 0x10000 / d. Needs no
 * record and sets no FLAG bit.
 */
PSX_GTE_API uint32_t psx_gte_unr_divide(uint32_t n, uint32_t d);

/*
 * Called by RTPS and RTPT after each vertex with the vertex as read (VX, VY,
 * VZ, signed 16-bit) and the screen point just stored (SX2, SY2, each in
 * -0x400..0x3FF), on the thread running the command.
 */
typedef void (*psx_gte_vertex_hook_fn)(int32_t vx, int32_t vy, int32_t vz, int32_t sx2,
                                       int32_t sy2);

/*
 * The module-wide vertex hook: null (no call) by default, left alone by
 * psx_gte_reset. Set or clear it only while no command runs on another
 * thread; it is read once per vertex.
 */
extern PSX_GTE_API psx_gte_vertex_hook_fn psx_gte_vertex_hook;

/*
 * A vertex as RTPS and RTPT computed it, with more precision than SX2/SY2
 * keep: for hosts that render above the console's resolution.
 */
typedef struct psx_gte_precise_vertex {
    int32_t vertex;   /* 0-2: the vertex's number within the command (RTPS: 0) */
    int32_t vx, vy, vz; /* the vertex as read, signed 16-bit */
    int64_t screen_x; /* IR1 * quotient + OFX: 16 fraction bits, before the shift and clamp */
    int64_t screen_y; /* IR2 * quotient + OFY, likewise */
    int64_t z;        /* the depth before its clamp into SZ3 */
    uint32_t quotient; /* H / SZ3 from the divider, 16 fraction bits, 0..0x1FFFF */
    int32_t sx2, sy2; /* the stored screen point: screen_x >> 16 clamped to -0x400..0x3FF */
    uint32_t sz3;     /* the stored depth, 0..0xFFFF */
} psx_gte_precise_vertex;

typedef void (*psx_gte_precise_vertex_hook_fn)(const psx_gte_precise_vertex *vertex, void *user);

/*
 * Installs a second, optional vertex callback (null clears it), called by
 * RTPS and RTPT once per vertex right after psx_gte_vertex_hook, with `user`
 * passed back unchanged. Module-wide like the plain hook: set it only while
 * no command runs on another thread.
 */
PSX_GTE_API void psx_gte_set_precise_vertex_hook(psx_gte_precise_vertex_hook_fn fn, void *user);

/*
 * Hooks for one call of psx_gte_command_with_hooks: a host that keeps a hook
 * per coprocessor (or per thread) passes its own with each command, where the
 * module-wide hooks above would have to be swapped around it.
 */
typedef void (*psx_gte_user_vertex_hook_fn)(int32_t vx, int32_t vy, int32_t vz, int32_t sx2, int32_t sy2,
                                            void *user);
typedef struct psx_gte_hooks {
    psx_gte_user_vertex_hook_fn vertex;     /* as psx_gte_vertex_hook, with `user`; null: no call */
    psx_gte_precise_vertex_hook_fn precise; /* as the precise hook, after `vertex`; null: no call */
    void *user;                             /* passed to both */
} psx_gte_hooks;

/*
 * Runs a command word exactly as psx_gte_command does, but RTPS and RTPT call
 * the hooks in *hooks instead of the module-wide ones (a null `hooks` or
 * member: no call). Never reads the module-wide hooks, so records on several
 * threads may each run with hooks of their own at the same time.
 */
PSX_GTE_API void psx_gte_command_with_hooks(psx_gte_state *s, uint32_t command, const psx_gte_hooks *hooks);

/*
 * The number of CPU cycles (33.8688 MHz) the coprocessor is busy with this
 * command word: RTPS 15, RTPT 23, NCDT 44, ... MVMVA 8 whatever its fields;
 * 0 for an unrecognised opcode.
 */
PSX_GTE_API uint32_t psx_gte_command_cycles(uint32_t command);

/*
 * Writes a readable form of a command word into buf, snprintf-like: at most
 * `size` bytes, always terminated when size > 0; returns the length the whole
 * text needs (without the terminator). The mnemonic is followed by every field
 * the command uses, e.g. "RTPS sf=1 lm=0", "NCLIP",
 * "MVMVA sf=1 lm=0 mx=RT v=V0 cv=TR"; an unrecognised opcode reads
 * "UNRECOGNISED op=0x3c" (the hardware only clears FLAG for it).
 */
PSX_GTE_API size_t psx_gte_disassemble(uint32_t command, char *buf, size_t size);

/*
 * The mnemonic of a data register ("VXY0" ... "LZCR") or a control register
 * ("RT11RT12" ... "FLAG"); `reg` is taken modulo 32. Static strings.
 */
PSX_GTE_API const char *psx_gte_data_register_name(int reg);
PSX_GTE_API const char *psx_gte_control_register_name(int reg);

/* The library's version, "MAJOR.MINOR.PATCH", equal to the macros above. */
PSX_GTE_API const char *psx_gte_version(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* PSX_GTE_H_INCLUDED */
