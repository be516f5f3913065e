// The benchmark workload, shared by the timed benchmarks and the instruction
// counter: game-like and overflow-heavy records, the command words games issue,
// and one polygon of a 3-D frame.
#ifndef PSX_GTE_BENCH_WORKLOAD_H
#define PSX_GTE_BENCH_WORKLOAD_H

#include "psx/gte.h"
#include "ref_gte.h"
#include "tools/edge_random.h"

#include <bit>
#include <cmath>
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

inline int32_t in(psx_gte_tools::EdgeRandom &rng, int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(rng.below(static_cast<uint32_t>(hi - lo + 1)));
}
inline uint32_t pack(int32_t lo, int32_t hi) { return static_cast<uint32_t>(hi) << 16 | (static_cast<uint32_t>(lo) & 0xFFFF); }

// A record as a game leaves it: rotations and lights in 4.12 fixed point,
// vertices and normals of modest size, depths in range, colours in bytes.
inline psx_gte_state game_record(psx_gte_tools::EdgeRandom &rng) {
    psx_gte_state s;
    psx_gte_reset(&s);
    const double a = in(rng, 0, 4095) * 2 * 3.141592653589793 / 4096;
    const int32_t c = static_cast<int32_t>(std::lround(4096 * std::cos(a)));
    const int32_t n = static_cast<int32_t>(std::lround(4096 * std::sin(a)));
    psx_gte_write_ctrl(&s, PSX_GTE_RT11RT12, pack(c, 0));
    psx_gte_write_ctrl(&s, PSX_GTE_RT13RT21, pack(n, 0));
    psx_gte_write_ctrl(&s, PSX_GTE_RT22RT23, pack(4096, 0));
    psx_gte_write_ctrl(&s, PSX_GTE_RT31RT32, pack(-n, 0));
    psx_gte_write_ctrl(&s, PSX_GTE_RT33, static_cast<uint32_t>(c));
    psx_gte_write_ctrl(&s, PSX_GTE_TRX, static_cast<uint32_t>(in(rng, -500, 500)));
    psx_gte_write_ctrl(&s, PSX_GTE_TRY, static_cast<uint32_t>(in(rng, -500, 500)));
    psx_gte_write_ctrl(&s, PSX_GTE_TRZ, static_cast<uint32_t>(in(rng, 800, 4000)));
    for (int r = PSX_GTE_L11L12; r <= PSX_GTE_L33; ++r)
        psx_gte_write_ctrl(&s, r, pack(in(rng, -2896, 2896), in(rng, -2896, 2896)));
    for (int r = PSX_GTE_RBK; r <= PSX_GTE_BBK; ++r)
        psx_gte_write_ctrl(&s, r, static_cast<uint32_t>(in(rng, 0, 400)));
    for (int r = PSX_GTE_LR1LR2; r <= PSX_GTE_LB3; ++r)
        psx_gte_write_ctrl(&s, r, pack(in(rng, 0, 4096), in(rng, 0, 4096)));
    for (int r = PSX_GTE_RFC; r <= PSX_GTE_BFC; ++r)
        psx_gte_write_ctrl(&s, r, static_cast<uint32_t>(in(rng, 0, 255) * 16));
    psx_gte_write_ctrl(&s, PSX_GTE_OFX, 160u << 16);
    psx_gte_write_ctrl(&s, PSX_GTE_OFY, 120u << 16);
    psx_gte_write_ctrl(&s, PSX_GTE_H, 300);
    psx_gte_write_ctrl(&s, PSX_GTE_DQA, static_cast<uint32_t>(-100));
    psx_gte_write_ctrl(&s, PSX_GTE_DQB, 0x1400000);
    psx_gte_write_ctrl(&s, PSX_GTE_ZSF3, 0x155);
    psx_gte_write_ctrl(&s, PSX_GTE_ZSF4, 0x100);
    for (int v = 0; v < 3; ++v) {
        psx_gte_write_data(&s, 2 * v, pack(in(rng, -600, 600), in(rng, -600, 600)));
        psx_gte_write_data(&s, 2 * v + 1, static_cast<uint32_t>(in(rng, -600, 600)));
    }
    psx_gte_write_data(&s, PSX_GTE_RGBC, 0x30000000u | rng.below(0x1000000));
    psx_gte_write_data(&s, PSX_GTE_IR0, static_cast<uint32_t>(in(rng, 0, 4096)));
    for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
        psx_gte_write_data(&s, r, static_cast<uint32_t>(in(rng, -4096, 4096)));
    for (int r = PSX_GTE_SXY0; r <= PSX_GTE_SXY2; ++r)
        psx_gte_write_data(&s, r, pack(in(rng, -300, 300), in(rng, -200, 200)));
    for (int r = PSX_GTE_SZ0; r <= PSX_GTE_SZ3; ++r)
        psx_gte_write_data(&s, r, static_cast<uint32_t>(in(rng, 100, 8000)));
    for (int r = PSX_GTE_RGB0; r <= PSX_GTE_RGB2; ++r)
        psx_gte_write_data(&s, r, rng.below(0x1000000));
    for (int r = PSX_GTE_MAC1; r <= PSX_GTE_MAC3; ++r)
        psx_gte_write_data(&s, r, static_cast<uint32_t>(in(rng, -4096, 4096)));
    return s;
}

// A game-like scene lit brightly and unevenly: normals, the light matrix, the
// light colours, the background colour, the far colour and the vertex colour
// drawn afresh for every record, so that IR and colour clamps fire on a
// sizeable share of channels and which ones do cannot be foreseen; IR0-IR3 and
// MAC1-MAC3 over the ranges such lighting leaves in them.
inline psx_gte_state varied_record(psx_gte_tools::EdgeRandom &rng) {
    psx_gte_state s = game_record(rng);
    psx_gte_write_ctrl(&s, PSX_GTE_TRZ, static_cast<uint32_t>(in(rng, 2000, 6000)));
    for (int r = PSX_GTE_L11L12; r <= PSX_GTE_L33; ++r)
        psx_gte_write_ctrl(&s, r, pack(in(rng, -4096, 4096), in(rng, -4096, 4096)));
    for (int r = PSX_GTE_RBK; r <= PSX_GTE_BBK; ++r)
        psx_gte_write_ctrl(&s, r, static_cast<uint32_t>(in(rng, 0, 4096)));
    for (int r = PSX_GTE_LR1LR2; r <= PSX_GTE_LB3; ++r)
        psx_gte_write_ctrl(&s, r, pack(in(rng, 0, 8192), in(rng, 0, 8192)));
    for (int r = PSX_GTE_RFC; r <= PSX_GTE_BFC; ++r)
        psx_gte_write_ctrl(&s, r, static_cast<uint32_t>(in(rng, 0, 255) * 16));
    for (int v = 0; v < 3; ++v) {
        psx_gte_write_data(&s, 2 * v, pack(in(rng, -4096, 4096), in(rng, -4096, 4096)));
        psx_gte_write_data(&s, 2 * v + 1, static_cast<uint32_t>(in(rng, -4096, 4096)));
    }
    psx_gte_write_data(&s, PSX_GTE_RGBC, 0x30000000u | rng.below(0x1000000));
    psx_gte_write_data(&s, PSX_GTE_IR0, static_cast<uint32_t>(in(rng, 0, 4096)));
    for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
        psx_gte_write_data(&s, r, static_cast<uint32_t>(in(rng, -12000, 12000)));
    for (int r = PSX_GTE_MAC1; r <= PSX_GTE_MAC3; ++r)
        psx_gte_write_data(&s, r, static_cast<uint32_t>(in(rng, -12000, 12000)));
    return s;
}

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

inline psx_gte_state record(Inputs inputs, psx_gte_tools::EdgeRandom &rng) {
    switch (inputs) {
    case Inputs::game: return game_record(rng);
    case Inputs::overflow: return rng.record(); // edge-biased: overflows everywhere
    case Inputs::varied: break;
    }
    return varied_record(rng);
}

inline std::vector<psx_gte_state> pool(Inputs inputs, uint64_t seed) {
    psx_gte_tools::EdgeRandom rng(seed);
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
    switch (word & 0x3F) {
    case 0x0C: case 0x11: case 0x14: case 0x1C: case 0x28: case 0x29: case 0x3D: case 0x3E:
        return true;
    default:
        return false;
    }
}

// The loop every command row times and counts: n runs of `word`, record after
// record of the pool (drawn at random from a varied pool), putting back the
// inputs of commands that read their own results.
template <class Impl>
PSX_GTE_BENCH_INLINE void run_commands(std::vector<psx_gte_state> &records, const std::vector<psx_gte_state> &pristine,
                                       uint32_t word, int64_t n) {
    const bool restore = reads_own_results(word);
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

struct Named {
    const char *name;
    uint32_t word;
};
// Command words as games issue them: sf set, lm where lighting uses it.
inline constexpr Named commands[] = {
    {"RTPS", 0x80001},  {"NCLIP", 0x06},    {"OP", 0x8000C},    {"DPCS", 0x80010},  {"INTPL", 0x80011},
    {"MVMVA", 0x80012}, {"NCDS", 0x80413},  {"CDP", 0x80414},   {"NCDT", 0x80416},  {"NCCS", 0x8041B},
    {"CC", 0x8041C},    {"NCS", 0x8041E},   {"NCT", 0x80420},   {"SQR", 0x80428},   {"DCPL", 0x80029},
    {"DPCT", 0x8002A},  {"AVSZ3", 0x2D},    {"AVSZ4", 0x2E},    {"RTPT", 0x80030},  {"GPF", 0x8003D},
    {"GPL", 0x8003E},   {"NCCT", 0x8043F},
};

// One polygon of a 3-D frame, as a game's inner loop issues it: load three
// vertices, RTPT, NCLIP, and for a front face AVSZ3, three normals and NCCT or
// NCDT, then store the screen points, depth and colours; every eighth polygon
// also an MVMVA and an RTPS. Adds the commands run and their console cycles to `cost`.
struct Cost {
    uint64_t commands = 0, cycles = 0;
};
// Its command words, as a game's code holds them (some with ignored bits set).
inline constexpr uint32_t FRAME_RTPT = 0x80030, FRAME_NCLIP = 0x1400006, FRAME_AVSZ3 = 0x158002D,
                          FRAME_NCCT = 0x108043F, FRAME_NCDT = 0x0F80416, FRAME_MVMVA = 0x4A6012, FRAME_RTPS = 0x180001;
template <class Impl>
PSX_GTE_BENCH_INLINE void polygon(psx_gte_state &s, const uint32_t *mesh, uint32_t index, uint32_t *out, Cost &cost) {
    auto run = [&](uint32_t word) {
        Impl::command(&s, word);
        cost.cycles += Impl::cycles(word);
        ++cost.commands;
    };
    for (int r = 0; r < 6; ++r)
        Impl::write_data(&s, r, mesh[r]);
    run(FRAME_RTPT);
    run(FRAME_NCLIP);
    if (static_cast<int32_t>(Impl::read_data(&s, PSX_GTE_MAC0)) > 0 || (index & 1) != 0) {
        run(FRAME_AVSZ3);
        out[0] = Impl::read_data(&s, PSX_GTE_OTZ);
        for (int r = 0; r < 6; ++r)
            Impl::write_data(&s, r, mesh[6 + r]);
        Impl::write_data(&s, PSX_GTE_RGBC, mesh[12]);
        run((index & 2) != 0 ? FRAME_NCCT : FRAME_NCDT);
        for (int r = 0; r < 3; ++r)
            out[1 + r] = Impl::read_data(&s, PSX_GTE_RGB0 + r);
    }
    for (int r = 0; r < 3; ++r)
        out[4 + r] = Impl::read_data(&s, PSX_GTE_SXY0 + r);
    if ((index & 7) == 0) {
        Impl::write_data(&s, PSX_GTE_VXY0, mesh[0]);
        Impl::write_data(&s, PSX_GTE_VZ0, mesh[1]);
        run(FRAME_MVMVA);
        run(FRAME_RTPS);
        out[7] = Impl::read_data(&s, PSX_GTE_SXY2);
        out[8] = Impl::read_ctrl(&s, PSX_GTE_FLAG);
    }
}

inline constexpr size_t MESH = 512; // polygons

inline std::vector<uint32_t> mesh(uint64_t seed) {
    psx_gte_tools::EdgeRandom rng(seed);
    std::vector<uint32_t> m;
    for (size_t p = 0; p < MESH; ++p) {
        for (int v = 0; v < 3; ++v) {
            m.push_back(pack(in(rng, -400, 400), in(rng, -400, 400)));
            m.push_back(static_cast<uint32_t>(in(rng, -400, 400)));
        }
        for (int v = 0; v < 3; ++v) {
            m.push_back(pack(in(rng, -4096, 4096), in(rng, -4096, 4096)));
            m.push_back(static_cast<uint32_t>(in(rng, -4096, 4096)));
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
        if ((c & 0x3F) == 0x16 || (c & 0x3F) == 0x3F)
            tally.add(static_cast<uint32_t>(s->ctrl[PSX_GTE_FLAG]));
    }
};

// The module as a recompiling host drives it: each COP2 instruction's
// function (psx_gte_command_entry) and cycles looked up once, when the code
// is translated, and called directly; moves of registers that are plain
// loads and stores (PSX_GTE_PLAIN_*) done in place on the record, the others
// through the library. The frame's words are its instructions.
struct Recompiled {
    static constexpr uint32_t words[] = {FRAME_RTPT, FRAME_NCLIP, FRAME_AVSZ3, FRAME_NCCT, FRAME_NCDT, FRAME_MVMVA, FRAME_RTPS};
    static constexpr size_t WORDS = std::size(words);
    static inline psx_gte_command_fn entries[WORDS];
    static inline uint32_t costs[WORDS];
    static void translate() {
        for (size_t i = 0; i < WORDS; ++i) {
            entries[i] = psx_gte_command_entry(words[i]);
            costs[i] = psx_gte_command_cycles(words[i]);
        }
    }
    // The slot of a word, found while compiling where the word is a constant, as translated code has it.
    static constexpr size_t slot(uint32_t c) {
        for (size_t i = 0; i < WORDS; ++i)
            if (words[i] == c)
                return i;
        std::abort(); // a word the frame does not issue
    }
    static PSX_GTE_BENCH_INLINE void command(psx_gte_state *s, uint32_t c) { entries[slot(c)](s, c); }
    static PSX_GTE_BENCH_INLINE uint32_t cycles(uint32_t c) { return costs[slot(c)]; }
    static PSX_GTE_BENCH_INLINE uint32_t read_data(const psx_gte_state *s, int r) {
        return (PSX_GTE_PLAIN_DATA_READS >> r & 1) != 0 ? static_cast<uint32_t>(s->data[r]) : psx_gte_read_data(s, r);
    }
    static PSX_GTE_BENCH_INLINE void write_data(psx_gte_state *s, int r, uint32_t v) {
        if ((PSX_GTE_PLAIN_DATA_WRITES >> r & 1) != 0)
            s->data[r] = static_cast<int32_t>(v);
        else
            psx_gte_write_data(s, r, v);
    }
    static PSX_GTE_BENCH_INLINE uint32_t read_ctrl(const psx_gte_state *s, int r) {
        return (PSX_GTE_PLAIN_CTRL_READS >> r & 1) != 0 ? static_cast<uint32_t>(s->ctrl[r]) : psx_gte_read_ctrl(s, r);
    }
};

// A frame's starting record: game-like, overflow-heavy or varied lighting.
// Varied lighting also draws its polygons at random.
inline psx_gte_state frame_record(Inputs inputs, uint64_t seed) {
    psx_gte_tools::EdgeRandom rng(seed);
    return record(inputs, rng);
}

} // namespace psx_gte_bench

#endif // PSX_GTE_BENCH_WORKLOAD_H
