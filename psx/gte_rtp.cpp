// RTPS and RTPT: rotation, translation and perspective projection of vertices.
#include "psx/private/gte_arith.h"
#include "psx/private/gte_entries.h"
#include "psx/private/gte_unr.h"

extern "C" {
psx_gte_vertex_hook_fn psx_gte_vertex_hook = nullptr;
}

namespace psx::gte {
namespace {

// The precise hook and its host context; set together, read once per vertex.
psx_gte_precise_vertex_hook_fn precise_hook = nullptr;
void *precise_user = nullptr;

// Screen sums carry 16 fraction bits (OFX/OFY are 16.16 fixed point).
inline constexpr int SCREEN_FRACTION_BITS = 16;

// What one vertex produces, before any of it is stored.
struct Vertex {
    int32_t vx, vy, vz;
    MacIr r; // MAC1-MAC3 and IR1-IR3
    int64_t z; // the depth before its clamp
    uint32_t sz3, q;
    int64_t x, y; // screen sums, 16 fraction bits
    int32_t sx2, sy2;
};

// SZ3 from the depth, with IR3's flag (depth outside -0x8000..0x7FFF) and the
// depth's (outside 0..0xFFFF): one test covers both for a depth in front.
PSX_GTE_INLINE uint32_t clamp_depth(int64_t z, uint32_t &flag) {
    if (in_range(z, 0, IR_MAX)) [[likely]]
        return static_cast<uint32_t>(z);
    flag |= in_range(z, IR_MIN, IR_MAX) ? 0 : FLAG_IR3_SAT;
    return static_cast<uint32_t>(clamp_bit(z, DEPTH_MIN, DEPTH_MAX, FLAG_SZ_OTZ_SAT, flag));
}

// SX2 or SY2 from a screen sum, with MAC0's flags for the sum: a sum whose
// coordinate is in range fits 32 bits, so one test covers both on screen.
PSX_GTE_INLINE int32_t clamp_screen(int64_t sum, uint32_t sat, uint32_t &flag) {
    const int64_t c = sum >> SCREEN_FRACTION_BITS;
    if (in_range(c, SXY_MIN, SXY_MAX)) [[likely]]
        return static_cast<int32_t>(c);
    flag |= mac0_flags(sum) | sat;
    return c < SXY_MIN ? SXY_MIN : SXY_MAX;
}

// Rotation, translation and projection of vertex n, computed in registers.
// Control registers are read where they are used: no command writes them,
// and loads from the record cost less than spilled copies of them. With
// Checked false the caller has proved every translation a safe row base.
template <int Shift, int Lm, bool Checked = true>
PSX_GTE_INLINE Vertex project(const psx_gte_state &s, int n, uint32_t &flag) {
    Vertex v;
    v.vx = load_low16s(s.data[VXY0 + 2 * n]);
    v.vy = load_high16s(s.data[VXY0 + 2 * n]);
    v.vz = load_low16s(s.data[VZ0 + 2 * n]);
    const int64_t row3 = matrix_macs<Checked>(v.r, MatrixView{&s.ctrl[RT11RT12]}, &s.ctrl[TRX], v.vx, v.vy, v.vz, Shift, flag);
    v.r.ir[0] = clamp_ir(1, v.r.mac[0], Lm, flag);
    v.r.ir[1] = clamp_ir(2, v.r.mac[1], Lm, flag);
    // IR3 is clamped without a flag; the flag follows the depth instead,
    // always taken with 12 fraction bits whatever sf says.
    uint32_t no_flag = 0;
    v.r.ir[2] = clamp_ir(3, v.r.mac[2], Lm, no_flag);
    v.z = row3 >> FRACTION_BITS;
    v.sz3 = clamp_depth(v.z, flag);

    v.q = UNR_SATURATED;
    const uint32_t h = low16u(s.ctrl[H]); // H reads sign-extended but divides unsigned
    if (h < 2 * v.sz3) [[likely]]
        v.q = unr_core(h, v.sz3);
    else
        flag |= FLAG_DIV_OVERFLOW;

    // Screen point from the unwrapped sums: SX2/SY2 never see MAC0's wrap.
    v.x = int64_t{v.r.ir[0]} * v.q + s.ctrl[OFX];
    v.y = int64_t{v.r.ir[1]} * v.q + s.ctrl[OFY];
    v.sx2 = clamp_screen(v.x, FLAG_SX2_SAT, flag);
    v.sy2 = clamp_screen(v.y, FLAG_SY2_SAT, flag);
    return v;
}

// A screen point as SXY packs it: SX in the low half, SY in the high.
PSX_GTE_INLINE int32_t sxy(const Vertex &v) { return pack16(v.sx2, v.sy2); }

// Stores a vertex's results and pushes the SZ and SXY FIFOs.
PSX_GTE_INLINE void store(psx_gte_state &s, const Vertex &v) {
    store(s, v.r);
    s.data[SZ0] = s.data[SZ1];
    s.data[SZ1] = s.data[SZ2];
    s.data[SZ2] = s.data[SZ3];
    s.data[SZ3] = static_cast<int32_t>(v.sz3);
    s.data[MAC0] = wrap32(v.y);
    s.data[SXY0] = s.data[SXY1];
    s.data[SXY1] = s.data[SXY2];
    s.data[SXY2] = sxy(v);
}

// RTPT with no hook: the three independent projections run side by side in
// registers and the record gets what three stores in turn would leave (MAC0
// is left to the depth cue, which writes it last).
template <int Shift, int Lm, bool Checked>
PSX_GTE_INLINE uint32_t project_three(psx_gte_state &s, uint32_t &flag) {
    const Vertex v0 = project<Shift, Lm, Checked>(s, 0, flag);
    const Vertex v1 = project<Shift, Lm, Checked>(s, 1, flag);
    const Vertex v2 = project<Shift, Lm, Checked>(s, 2, flag);
    store(s, v2.r);
    s.data[SZ0] = s.data[SZ3];
    s.data[SZ1] = static_cast<int32_t>(v0.sz3);
    s.data[SZ2] = static_cast<int32_t>(v1.sz3);
    s.data[SZ3] = static_cast<int32_t>(v2.sz3);
    s.data[SXY0] = sxy(v0);
    s.data[SXY1] = sxy(v1);
    s.data[SXY2] = sxy(v2);
    return v2.q;
}

// Where a command finds the hooks it calls after each vertex, with the record
// holding the vertex's results: the module-wide pointers (psx_gte_command),
// or the ones given with the call (psx_gte_command_with_hooks).
struct ModuleHooks {
    PSX_GTE_INLINE bool no_vertex() const { return psx_gte_vertex_hook == nullptr; }
    PSX_GTE_INLINE bool no_precise() const { return precise_hook == nullptr; }
    PSX_GTE_INLINE void call(const Vertex &v, int n) const {
        if (const psx_gte_vertex_hook_fn hook = psx_gte_vertex_hook) [[unlikely]]
            hook(v.vx, v.vy, v.vz, v.sx2, v.sy2);
        if (const psx_gte_precise_vertex_hook_fn precise = precise_hook) [[unlikely]] {
            const psx_gte_precise_vertex pv{n, v.vx, v.vy, v.vz, v.x, v.y, v.z, v.q, v.sx2, v.sy2, v.sz3};
            precise(&pv, precise_user);
        }
    }
};

struct GivenHooks {
    const psx_gte_hooks *hooks; // null: none
    PSX_GTE_INLINE bool no_vertex() const { return hooks == nullptr || hooks->vertex == nullptr; }
    PSX_GTE_INLINE bool no_precise() const { return hooks == nullptr || hooks->precise == nullptr; }
    PSX_GTE_INLINE void call(const Vertex &v, int n) const {
        if (hooks == nullptr)
            return;
        if (hooks->vertex != nullptr)
            hooks->vertex(v.vx, v.vy, v.vz, v.sx2, v.sy2, hooks->user);
        if (hooks->precise != nullptr) {
            const psx_gte_precise_vertex pv{n, v.vx, v.vy, v.vz, v.x, v.y, v.z, v.q, v.sx2, v.sy2, v.sz3};
            hooks->precise(&pv, hooks->user);
        }
    }
};

// The depth cue of the last vertex: IR0 clamps the full-width sum, as the
// hardware does, while MAC0 keeps its low 32 bits.
PSX_GTE_INLINE void depth_cue(psx_gte_state &s, uint32_t q, uint32_t &flag) {
    const int64_t d = int64_t{load_low16s(s.ctrl[DQA])} * q + s.ctrl[DQB];
    flag |= mac0_flags(d);
    s.data[MAC0] = wrap32(d);
    s.data[IR0] = static_cast<int32_t>(clamp_bit(d >> FRACTION_BITS, IR0_MIN, IR0_MAX, FLAG_IR0_SAT, flag));
}

// RTPS and RTPT clear FLAG before a hook runs, as it may read it; the other
// commands only store it at their end.
template <int Shift, int Lm, class Hooks>
PSX_GTE_INLINE uint32_t rtps(psx_gte_state &s, Hooks hooks) {
    s.ctrl[FLAG] = 0;
    uint32_t flag = 0;
    const Vertex v = project<Shift, Lm>(s, 0, flag);
    store(s, v);
    hooks.call(v, 0);
    depth_cue(s, v.q, flag);
    return flag;
}

template <int Shift, int Lm, class Hooks>
PSX_GTE_INLINE uint32_t rtpt(psx_gte_state &s, Hooks hooks) {
    uint32_t flag = 0;
    if (hooks.no_vertex() && hooks.no_precise()) [[likely]] {
        // No hook sees the record between vertices. Translations this far
        // inside 44 bits (all but the extremes) spare every row its test.
        const bool safe = components_safe(&s.ctrl[TRX]);
        const uint32_t q = safe ? project_three<Shift, Lm, false>(s, flag) : project_three<Shift, Lm, true>(s, flag);
        depth_cue(s, q, flag);
        return flag;
    }
    s.ctrl[FLAG] = 0;
    Vertex v{};
    for (int n = 0; n < 3; ++n) {
        v = project<Shift, Lm>(s, n, flag);
        store(s, v);
        hooks.call(v, n);
    }
    depth_cue(s, v.q, flag);
    return flag;
}

} // namespace

// RTPS (one vertex) and RTPT (three), with the module-wide hooks or those given.
template <int Vertices>
struct Perspective {
    template <int Shift, int Lm, class Hooks>
    static PSX_GTE_INLINE uint32_t with(psx_gte_state &s, Hooks hooks) {
        if constexpr (Vertices == 1)
            return rtps<Shift, Lm>(s, hooks);
        else
            return rtpt<Shift, Lm>(s, hooks);
    }
    template <int Shift, int Lm>
    static PSX_GTE_INLINE uint32_t run(psx_gte_state &s, uint32_t) { return with<Shift, Lm>(s, ModuleHooks{}); }
    template <int Shift, int Lm>
    static PSX_GTE_INLINE uint32_t run(psx_gte_state &s, uint32_t, const psx_gte_hooks *hooks) {
        return with<Shift, Lm>(s, GivenHooks{hooks});
    }
};
struct Rtps : Perspective<1> {};
struct Rtpt : Perspective<3> {};

template struct Entries<Rtps>;
template struct Entries<Rtpt>;
template struct HookedEntries<Rtps>;
template struct HookedEntries<Rtpt>;

} // namespace psx::gte

extern "C" void psx_gte_set_precise_vertex_hook(psx_gte_precise_vertex_hook_fn fn, void *user) {
    psx::gte::precise_hook = fn;
    psx::gte::precise_user = user;
}
