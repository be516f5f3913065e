// The benchmark workload, shared by the timed benchmarks and the instruction
// counter: game-like and overflow-heavy records, the command words games issue,
// and one polygon of a 3-D frame.
#ifndef PSX_GTE_BENCH_WORKLOAD_H
#define PSX_GTE_BENCH_WORKLOAD_H

#include "psx/gte.h"
#include "ref_gte.h"
#include "support/command_names.h"
#include "support/edge_random.h"
#include "support/records.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#if defined(__GNUC__)
#define PSX_GTE_BENCH_INLINE inline __attribute__((always_inline))
#else
#define PSX_GTE_BENCH_INLINE inline
#endif

namespace psx_gte_bench {

inline constexpr double CPU_HZ = 33868800.0;
inline double console_ns(uint32_t cycles) { return cycles * 1e9 / CPU_HZ; }

// The two implementations behind one interface, so both get direct calls.
struct Module {
    static void command(psx_gte_state *s, uint32_t c) { psx_gte_command(s, c); }
    static uint32_t read_data(const psx_gte_state *s, int r) { return psx_gte_read_data(s, r); }
    static void write_data(psx_gte_state *s, int r, uint32_t v) { psx_gte_write_data(s, r, v); }
    static uint32_t read_ctrl(const psx_gte_state *s, int r) { return psx_gte_read_ctrl(s, r); }
    static void write_ctrl(psx_gte_state *s, int r, uint32_t v) { psx_gte_write_ctrl(s, r, v); }
    static uint32_t divide(uint32_t n, uint32_t d) { return psx_gte_unr_divide(n, d); }
    static uint32_t cycles(uint32_t c) { return psx_gte_command_cycles(c); }
    static psx_gte_command_fn entry(uint32_t c) { return psx_gte_command_entry(c); }
};
struct Reference {
    static void command(psx_gte_state *s, uint32_t c) { ref_gte_command(s, c); }
    static uint32_t read_data(const psx_gte_state *s, int r) { return ref_gte_read_data(s, r); }
    static void write_data(psx_gte_state *s, int r, uint32_t v) { ref_gte_write_data(s, r, v); }
    static uint32_t read_ctrl(const psx_gte_state *s, int r) { return ref_gte_read_ctrl(s, r); }
    static void write_ctrl(psx_gte_state *s, int r, uint32_t v) { ref_gte_write_ctrl(s, r, v); }
    static uint32_t divide(uint32_t n, uint32_t d) { return ref_gte_unr_divide(n, d); }
    static uint32_t cycles(uint32_t c) { return psx_gte_command_cycles(c); }
};

// Records cycled through, so no single input dominates; few enough to stay in
// the first-level cache, as an emulator's one record does.
inline constexpr size_t POOL = 16;

using psx::gte_support::EdgeRandom;

// The three input distributions every command row runs on.
enum class Inputs { game, overflow, varied };
inline constexpr Inputs all_inputs[] = {Inputs::game, Inputs::overflow, Inputs::varied};
// The row name's suffix for each: "RTPS", "RTPS/overflow", "RTPS/varied".
inline const char *suffix(Inputs inputs) {
    return inputs == Inputs::game ? "" : inputs == Inputs::overflow ? "/overflow" : "/varied";
}

// A branch predictor learns which clamps fire on 16 records taken in turn (and
// on far more, and even a random order of them replayed a few times), which no
// host's stream of vertices allows; so varied lighting has more records and
// takes them in an order that never repeats within a run.
inline constexpr size_t VARIED_POOL = 64; // 16 KB: still in the first-level cache
inline constexpr int VARIED_POOL_BITS = std::countr_zero(VARIED_POOL);

// xorshift32: the next number of the draw, a few instructions that do not
// wait on the command. Every loop goes on from where the last one stopped.
inline uint32_t draw_state = 0x9E3779B9u;
PSX_GTE_BENCH_INLINE uint32_t next_draw(uint32_t &x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

inline psx_gte_state record(Inputs inputs, EdgeRandom &rng) {
    switch (inputs) {
    case Inputs::game: return psx::gte_support::game_record(rng);
    case Inputs::overflow: return rng.record(); // edge-biased: overflows everywhere
    case Inputs::varied: break;
    }
    return psx::gte_support::varied_record(rng);
}

inline std::vector<psx_gte_state> pool(Inputs inputs, uint64_t seed) {
    EdgeRandom rng(seed);
    std::vector<psx_gte_state> p(inputs == Inputs::varied ? VARIED_POOL : POOL);
    for (psx_gte_state &s : p)
        s = record(inputs, rng);
    return p;
}

// The share of channels whose clamp fired, read from FLAG after commands:
// IR1-IR3, the colour's R, G and B, and MAC1-MAC3 (either bound); a channel
// counts once per command however often it clamped.
struct ClampShares {
    double ir = 0, color = 0, mac = 0;
};
struct ClampTally {
    int64_t ir = 0, color = 0, mac = 0, commands = 0;
    void add(uint32_t flag) {
        ir += std::popcount(flag & (PSX_GTE_FLAG_IR1_SAT | PSX_GTE_FLAG_IR2_SAT | PSX_GTE_FLAG_IR3_SAT));
        color += std::popcount(flag & (PSX_GTE_FLAG_COLOR_R_SAT | PSX_GTE_FLAG_COLOR_G_SAT | PSX_GTE_FLAG_COLOR_B_SAT));
        // MACn's NEG bit sits three below its POS bit.
        mac += std::popcount((flag | flag << 3) & (PSX_GTE_FLAG_MAC1_POS | PSX_GTE_FLAG_MAC2_POS | PSX_GTE_FLAG_MAC3_POS));
        ++commands;
    }
    ClampShares shares() const {
        const double channels = 3.0 * static_cast<double>(commands > 0 ? commands : 1);
        return {static_cast<double>(ir) / channels, static_cast<double>(color) / channels,
                static_cast<double>(mac) / channels};
    }
};

// One run of `word` on each record of a pool.
inline ClampShares clamp_shares(const std::vector<psx_gte_state> &records, uint32_t word) {
    ClampTally tally;
    for (psx_gte_state s : records) {
        psx_gte_command(&s, word);
        tally.add(static_cast<uint32_t>(s.ctrl[PSX_GTE_FLAG]));
    }
    return tally.shares();
}

// Commands that read their own results (IR1-IR3, and MAC1-MAC3 for GPL) would
// drift on repeated runs in place, GPL's MAC growing into overflow; for them
// the loop puts those six words back first, in both implementations alike.
PSX_GTE_BENCH_INLINE void restore_mac_ir(psx_gte_state &s, const psx_gte_state &from) {
    for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
        s.data[r] = from.data[r];
    for (int r = PSX_GTE_MAC1; r <= PSX_GTE_MAC3; ++r)
        s.data[r] = from.data[r];
}

inline bool reads_own_results(uint32_t word) {
    constexpr uint32_t mac_ir = 1u << PSX_GTE_IR1 | 1u << PSX_GTE_IR2 | 1u << PSX_GTE_IR3 | 1u << PSX_GTE_MAC1 |
                                1u << PSX_GTE_MAC2 | 1u << PSX_GTE_MAC3;
    psx_gte_command_info info;
    psx_gte_describe_command(word, &info);
    return (info.data_reads & info.data_writes & mac_ir) != 0;
}

// The loop every command row times and counts: n runs of `word`, record after
// record of the pool (drawn at random from a varied pool), putting back the
// inputs first when `restore` (reads_own_results(word), asked before timing).
template <class Impl>
PSX_GTE_BENCH_INLINE void run_commands(std::vector<psx_gte_state> &records, const std::vector<psx_gte_state> &pristine,
                                       uint32_t word, bool restore, int64_t n) {
    auto run = [&](size_t k) {
        if (restore)
            restore_mac_ir(records[k], pristine[k]);
        Impl::command(&records[k], word);
    };
    if (records.size() == VARIED_POOL) {
        uint32_t x = draw_state;
        for (int64_t i = 0; i < n; ++i)
            run(next_draw(x) >> (32 - VARIED_POOL_BITS));
        draw_state = x;
    } else {
        for (int64_t i = 0; i < n; ++i)
            run(static_cast<size_t>(i) % POOL);
    }
}

// Command words as games issue them, a row each (named by the word's
// mnemonic): sf set where the command reads it, lm for lighting and SQR;
// MVMVA multiplies V0 by RT and adds TR. Each word also seeds its row's records.
#define PSX_GTE_BENCH_WORD_(op, sf, lm) PSX_GTE_COMMAND_WORD(PSX_GTE_OP_##op, sf, lm, 0, 0, 0)
inline constexpr uint32_t commands[] = {
    PSX_GTE_BENCH_WORD_(RTPS, 1, 0),  PSX_GTE_BENCH_WORD_(NCLIP, 0, 0), PSX_GTE_BENCH_WORD_(OP, 1, 0),
    PSX_GTE_BENCH_WORD_(DPCS, 1, 0),  PSX_GTE_BENCH_WORD_(INTPL, 1, 0), PSX_GTE_BENCH_WORD_(MVMVA, 1, 0),
    PSX_GTE_BENCH_WORD_(NCDS, 1, 1),  PSX_GTE_BENCH_WORD_(CDP, 1, 1),   PSX_GTE_BENCH_WORD_(NCDT, 1, 1),
    PSX_GTE_BENCH_WORD_(NCCS, 1, 1),  PSX_GTE_BENCH_WORD_(CC, 1, 1),    PSX_GTE_BENCH_WORD_(NCS, 1, 1),
    PSX_GTE_BENCH_WORD_(NCT, 1, 1),   PSX_GTE_BENCH_WORD_(SQR, 1, 1),   PSX_GTE_BENCH_WORD_(DCPL, 1, 0),
    PSX_GTE_BENCH_WORD_(DPCT, 1, 0),  PSX_GTE_BENCH_WORD_(AVSZ3, 0, 0), PSX_GTE_BENCH_WORD_(AVSZ4, 0, 0),
    PSX_GTE_BENCH_WORD_(RTPT, 1, 0),  PSX_GTE_BENCH_WORD_(GPF, 1, 0),   PSX_GTE_BENCH_WORD_(GPL, 1, 0),
    PSX_GTE_BENCH_WORD_(NCCT, 1, 1),
};
#undef PSX_GTE_BENCH_WORD_

// One polygon of a 3-D frame, as a game's inner loop issues it: load three
// vertices, RTPT, NCLIP, and for a front face AVSZ3, three normals and NCCT or
// NCDT, then store the screen points, depth and colours; every eighth polygon
// also an MVMVA and an RTPS. Adds the commands run and their console cycles to `cost`.
struct Cost {
    uint64_t commands = 0, cycles = 0;
};
// Its command words, as a game's code holds them (some with ignored bits set).
inline constexpr uint32_t FRAME_RTPT = PSX_GTE_COMMAND_WORD(PSX_GTE_OP_RTPT, 1, 0, 0, 0, 0),
                          FRAME_NCLIP = PSX_GTE_COMMAND_WORD(PSX_GTE_OP_NCLIP, 0, 0, 0, 0, 0) | 0x1400000u,
                          FRAME_AVSZ3 = PSX_GTE_COMMAND_WORD(PSX_GTE_OP_AVSZ3, 0, 0, 0, 0, 0) | 0x1580000u,
                          FRAME_NCCT = PSX_GTE_COMMAND_WORD(PSX_GTE_OP_NCCT, 1, 1, 0, 0, 0) | 0x1000000u,
                          FRAME_NCDT = PSX_GTE_COMMAND_WORD(PSX_GTE_OP_NCDT, 1, 1, 0, 0, 0) | 0x0F00000u,
                          FRAME_MVMVA = PSX_GTE_COMMAND_WORD(PSX_GTE_OP_MVMVA, 1, 0, PSX_GTE_MX_LLM, PSX_GTE_V_V0,
                                                             PSX_GTE_CV_NONE) | 0x400000u,
                          FRAME_RTPS = PSX_GTE_COMMAND_WORD(PSX_GTE_OP_RTPS, 1, 0, 0, 0, 0) | 0x100000u;
// One command of the polygon, inlined where its word is a constant (as a
// lambda, GCC -O2 calls it, and a recompiling host's slot is looked up at run time).
template <class Impl>
PSX_GTE_BENCH_INLINE void frame_command(psx_gte_state &s, uint32_t word, Cost &cost) {
    Impl::command(&s, word);
    cost.cycles += Impl::cycles(word);
    ++cost.commands;
}
template <class Impl>
PSX_GTE_BENCH_INLINE void polygon(psx_gte_state &s, const uint32_t *mesh, uint32_t index, uint32_t *out, Cost &cost) {
    for (int r = 0; r < 6; ++r)
        Impl::write_data(&s, r, mesh[r]);
    frame_command<Impl>(s, FRAME_RTPT, cost);
    frame_command<Impl>(s, FRAME_NCLIP, cost);
    if (static_cast<int32_t>(Impl::read_data(&s, PSX_GTE_MAC0)) > 0 || (index & 1) != 0) {
        frame_command<Impl>(s, FRAME_AVSZ3, cost);
        out[0] = Impl::read_data(&s, PSX_GTE_OTZ);
        for (int r = 0; r < 6; ++r)
            Impl::write_data(&s, r, mesh[6 + r]);
        Impl::write_data(&s, PSX_GTE_RGBC, mesh[12]);
        if ((index & 2) != 0)
            frame_command<Impl>(s, FRAME_NCCT, cost);
        else
            frame_command<Impl>(s, FRAME_NCDT, cost);
        for (int r = 0; r < 3; ++r)
            out[1 + r] = Impl::read_data(&s, PSX_GTE_RGB0 + r);
    }
    for (int r = 0; r < 3; ++r)
        out[4 + r] = Impl::read_data(&s, PSX_GTE_SXY0 + r);
    if ((index & 7) == 0) {
        Impl::write_data(&s, PSX_GTE_VXY0, mesh[0]);
        Impl::write_data(&s, PSX_GTE_VZ0, mesh[1]);
        frame_command<Impl>(s, FRAME_MVMVA, cost);
        frame_command<Impl>(s, FRAME_RTPS, cost);
        out[7] = Impl::read_data(&s, PSX_GTE_SXY2);
        out[8] = Impl::read_ctrl(&s, PSX_GTE_FLAG);
    }
}

inline constexpr size_t MESH = 512; // polygons

inline std::vector<uint32_t> mesh(uint64_t seed) {
    EdgeRandom rng(seed);
    std::vector<uint32_t> m;
    for (size_t p = 0; p < MESH; ++p) {
        for (int v = 0; v < 3; ++v) {
            m.push_back(psx::gte_support::drawn_halves(rng, -400, 400));
            m.push_back(static_cast<uint32_t>(rng.between(-400, 400)));
        }
        for (int v = 0; v < 3; ++v) {
            m.push_back(psx::gte_support::drawn_halves(rng, -4096, 4096));
            m.push_back(static_cast<uint32_t>(rng.between(-4096, 4096)));
        }
        m.push_back(0x30000000u | rng.below(0x1000000));
    }
    return m;
}
inline constexpr size_t MESH_STRIDE = 13;

// The loop the game-frame rows time and count: n polygons of mesh `m`, from
// its first in turn or, with `shuffled`, drawn at random, so that the normals
// and colours met, and which clamps they fire, follow no pattern a branch
// predictor could learn.
template <class Impl>
PSX_GTE_BENCH_INLINE void run_polygons(psx_gte_state &s, const std::vector<uint32_t> &m, int64_t n, bool shuffled,
                                       uint32_t *out, Cost &cost) {
    uint32_t x = draw_state;
    for (int64_t i = 0; i < n; ++i) {
        const size_t p = shuffled ? next_draw(x) % MESH : static_cast<size_t>(i) % MESH;
        polygon<Impl>(s, &m[p * MESH_STRIDE], static_cast<uint32_t>(i), out, cost);
    }
    draw_state = x;
}

// The module, tallying the clamps of a frame's lighting commands (NCCT, NCDT).
struct TallyingModule : Module {
    static inline ClampTally tally;
    static void command(psx_gte_state *s, uint32_t c) {
        psx_gte_command(s, c);
        if ((c & PSX_GTE_OPCODE_MASK) == PSX_GTE_OP_NCDT || (c & PSX_GTE_OPCODE_MASK) == PSX_GTE_OP_NCCT)
            tally.add(static_cast<uint32_t>(s->ctrl[PSX_GTE_FLAG]));
    }
};

// A build of the module (Lib: Module, or one of gte_builds' renamed builds)
// as a recompiling host drives it: each COP2 instruction's function
// (Lib::entry, psx_gte_command_entry) and cycles looked up once, when the
// code is translated, and called directly; moves of registers that are plain
// loads and stores (PSX_GTE_PLAIN_*) done in place on the record, the others
// through the library. The frame's words are its instructions.
template <class Lib>
struct RecompiledFrame {
    static constexpr uint32_t words[] = {FRAME_RTPT, FRAME_NCLIP, FRAME_AVSZ3, FRAME_NCCT, FRAME_NCDT, FRAME_MVMVA, FRAME_RTPS};
    static constexpr size_t WORDS = std::size(words);
    static inline psx_gte_command_fn entries[WORDS];
    static inline uint32_t costs[WORDS];
    static void translate() {
        for (size_t i = 0; i < WORDS; ++i) {
            entries[i] = Lib::entry(words[i]);
            costs[i] = psx_gte_command_cycles(words[i]);
        }
    }
    // The slot of a word, found while compiling where the word is a constant, as translated code has it
    // (a switch, which every optimisation level folds; GCC -O2 keeps a search of `words` as a loop).
    static constexpr size_t slot(uint32_t c) {
        switch (c) {
        case words[0]: return 0;
        case words[1]: return 1;
        case words[2]: return 2;
        case words[3]: return 3;
        case words[4]: return 4;
        case words[5]: return 5;
        case words[6]: return 6;
        default: std::abort(); // a word the frame does not issue
        }
    }
    static_assert(WORDS == 7, "a case of slot() for each word");
    static PSX_GTE_BENCH_INLINE void command(psx_gte_state *s, uint32_t c) { entries[slot(c)](s, c); }
    static PSX_GTE_BENCH_INLINE uint32_t cycles(uint32_t c) { return costs[slot(c)]; }
    static PSX_GTE_BENCH_INLINE uint32_t read_data(const psx_gte_state *s, int r) {
        return (PSX_GTE_PLAIN_DATA_READS >> r & 1) != 0 ? static_cast<uint32_t>(s->data[r]) : Lib::read_data(s, r);
    }
    static PSX_GTE_BENCH_INLINE void write_data(psx_gte_state *s, int r, uint32_t v) {
        if ((PSX_GTE_PLAIN_DATA_WRITES >> r & 1) != 0)
            s->data[r] = static_cast<int32_t>(v);
        else
            Lib::write_data(s, r, v);
    }
    static PSX_GTE_BENCH_INLINE uint32_t read_ctrl(const psx_gte_state *s, int r) {
        return (PSX_GTE_PLAIN_CTRL_READS >> r & 1) != 0 ? static_cast<uint32_t>(s->ctrl[r]) : Lib::read_ctrl(s, r);
    }
};
using Recompiled = RecompiledFrame<Module>;

// A frame's starting record: game-like, overflow-heavy or varied lighting.
// Varied lighting also draws its polygons at random.
inline psx_gte_state frame_record(Inputs inputs, uint64_t seed) {
    EdgeRandom rng(seed);
    return record(inputs, rng);
}

} // namespace psx_gte_bench

#endif // PSX_GTE_BENCH_WORKLOAD_H
