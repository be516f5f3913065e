#include "generate.h"

#include <algorithm>
#include <iterator>

namespace psx::gte_check {

using psx_gte_tools::EdgeRandom;
using psx_gte_tools::MOVES_GROUP;
using psx_gte_tools::DIVIDER;
using psx_gte_tools::OPCODES;
using psx_gte_tools::RECOGNISED_OPCODES;

namespace {

using psx_gte_tools::LM;
using psx_gte_tools::MVMVA_FIELDS;
using psx_gte_tools::OPCODE;
using psx_gte_tools::SF;

constexpr uint32_t MVMVA = 0x12;

bool recognised(uint32_t op) {
    return std::find(std::begin(RECOGNISED_OPCODES), std::end(RECOGNISED_OPCODES), op) != std::end(RECOGNISED_OPCODES);
}

// The bits of a command word that this opcode ignores.
uint32_t ignored_bits(uint32_t op) {
    const uint32_t used = OPCODE.mask | SF.mask | LM.mask | (op == MVMVA ? MVMVA_FIELDS : 0);
    return ~used;
}

uint32_t pack(int32_t lo, int32_t hi) { return static_cast<uint32_t>(hi) << 16 | (static_cast<uint32_t>(lo) & 0xFFFF); }
int32_t in(EdgeRandom &rng, int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(rng.below(static_cast<uint32_t>(hi - lo + 1)));
}

// cos and sin of k * 22.5 degrees in 4.12 fixed point, k = 0..15.
constexpr int32_t COS16[16] = {4096, 3784, 2896, 1567, 0, -1567, -2896, -3784,
                               -4096, -3784, -2896, -1567, 0, 1567, 2896, 3784};
int32_t sin16(int k) { return COS16[(k + 12) & 15]; }

// A record as a game leaves it: a rotation about two axes in 4.12, modest
// vertices and normals, depths in range, colours in bytes.
psx_gte_state game_record(EdgeRandom &rng) {
    psx_gte_state s{};
    const int a = static_cast<int>(rng.below(16)), b = static_cast<int>(rng.below(16));
    const int64_t ca = COS16[a], sa = sin16(a), cb = COS16[b], sb = sin16(b);
    // Rotation about Y by a, then about X by b.
    const int64_t m[3][3] = {{ca, 0, sa}, {sb * sa >> 12, cb, -(sb * ca >> 12)}, {-(cb * sa >> 12), sb, cb * ca >> 12}};
    s.ctrl[PSX_GTE_RT11RT12] = static_cast<int32_t>(pack(static_cast<int32_t>(m[0][0]), static_cast<int32_t>(m[0][1])));
    s.ctrl[PSX_GTE_RT13RT21] = static_cast<int32_t>(pack(static_cast<int32_t>(m[0][2]), static_cast<int32_t>(m[1][0])));
    s.ctrl[PSX_GTE_RT22RT23] = static_cast<int32_t>(pack(static_cast<int32_t>(m[1][1]), static_cast<int32_t>(m[1][2])));
    s.ctrl[PSX_GTE_RT31RT32] = static_cast<int32_t>(pack(static_cast<int32_t>(m[2][0]), static_cast<int32_t>(m[2][1])));
    s.ctrl[PSX_GTE_RT33] = static_cast<int32_t>(m[2][2]);
    s.ctrl[PSX_GTE_TRX] = in(rng, -500, 500);
    s.ctrl[PSX_GTE_TRY] = in(rng, -500, 500);
    s.ctrl[PSX_GTE_TRZ] = in(rng, 800, 4000);
    for (int r = PSX_GTE_L11L12; r <= PSX_GTE_L33; ++r)
        s.ctrl[r] = static_cast<int32_t>(pack(in(rng, -2896, 2896), in(rng, -2896, 2896)));
    for (int r = PSX_GTE_RBK; r <= PSX_GTE_BBK; ++r)
        s.ctrl[r] = in(rng, 0, 400);
    for (int r = PSX_GTE_LR1LR2; r <= PSX_GTE_LB3; ++r)
        s.ctrl[r] = static_cast<int32_t>(pack(in(rng, 0, 4096), in(rng, 0, 4096)));
    for (int r = PSX_GTE_RFC; r <= PSX_GTE_BFC; ++r)
        s.ctrl[r] = in(rng, 0, 255) * 16;
    s.ctrl[PSX_GTE_OFX] = in(rng, 0, 320) << 16;
    s.ctrl[PSX_GTE_OFY] = in(rng, 0, 240) << 16;
    s.ctrl[PSX_GTE_H] = in(rng, 150, 1000);
    s.ctrl[PSX_GTE_DQA] = in(rng, -200, 0);
    s.ctrl[PSX_GTE_DQB] = in(rng, 0x1000000, 0x1600000);
    s.ctrl[PSX_GTE_ZSF3] = 0x155;
    s.ctrl[PSX_GTE_ZSF4] = 0x100;
    for (int v = 0; v < 3; ++v) {
        s.data[2 * v] = static_cast<int32_t>(pack(in(rng, -600, 600), in(rng, -600, 600)));
        s.data[2 * v + 1] = in(rng, -600, 600);
    }
    s.data[PSX_GTE_RGBC] = static_cast<int32_t>(0x30000000u | rng.below(0x1000000));
    s.data[PSX_GTE_OTZ] = in(rng, 0, 0x3FFF);
    s.data[PSX_GTE_IR0] = in(rng, 0, 4096);
    for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
        s.data[r] = in(rng, -4096, 4096);
    for (int r = PSX_GTE_SXY0; r <= PSX_GTE_SXYP; ++r)
        s.data[r] = static_cast<int32_t>(pack(in(rng, -300, 300), in(rng, -200, 200)));
    for (int r = PSX_GTE_SZ0; r <= PSX_GTE_SZ3; ++r)
        s.data[r] = in(rng, 100, 8000);
    for (int r = PSX_GTE_RGB0; r <= PSX_GTE_RGB2; ++r)
        s.data[r] = static_cast<int32_t>(rng.below(0x1000000));
    for (int r = PSX_GTE_MAC0; r <= PSX_GTE_MAC3; ++r)
        s.data[r] = in(rng, -4096, 4096);
    s.data[PSX_GTE_IRGB] = static_cast<int32_t>(rng.below(0x8000));
    s.data[PSX_GTE_LZCS] = static_cast<int32_t>(rng.next());
    s.ctrl[PSX_GTE_FLAG] = 0;
    return s;
}

// A value at or beside one of `bounds`.
int32_t near(EdgeRandom &rng, std::initializer_list<int64_t> bounds) {
    const int64_t b = *(bounds.begin() + rng.below(static_cast<uint32_t>(bounds.size())));
    return static_cast<int32_t>(static_cast<uint32_t>(b + in(rng, -2, 2)));
}

// A record whose results land at clamp bounds: identity-like matrices, so that
// a result is a translation plus a vector, with the two chosen to meet a bound
// of IR (16 bits), the colours (0..255 after the shift by 4), SZ3, IR0, SX2/SY2,
// MAC0 (32 bits) or the 44-bit accumulator; and H beside 2 * SZ3, where the
// divider overflows.
psx_gte_state bound_record(EdgeRandom &rng) {
    psx_gte_state s{};
    auto matrix = [&](int first) {
        const int32_t one = rng.below(4) == 0 ? -0x1000 : 0x1000;
        if (rng.below(4) == 0) {
            for (int r = first; r < first + 5; ++r)
                s.ctrl[r] = static_cast<int32_t>(rng.word());
        } else {
            s.ctrl[first] = static_cast<int32_t>(pack(one, 0));         // M11 M12
            s.ctrl[first + 1] = 0;                                      // M13 M21
            s.ctrl[first + 2] = static_cast<int32_t>(pack(one, 0));     // M22 M23
            s.ctrl[first + 3] = 0;                                      // M31 M32
            s.ctrl[first + 4] = one;                                    // M33
        }
    };
    matrix(PSX_GTE_RT11RT12);
    matrix(PSX_GTE_L11L12);
    matrix(PSX_GTE_LR1LR2);
    int32_t v[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k)
            v[i][k] = in(rng, -64, 64);
        s.data[2 * i] = static_cast<int32_t>(pack(v[i][0], v[i][1]));
        s.data[2 * i + 1] = v[i][2];
    }
    // Translations meet a bound after V0 is added; 44-bit ones come from the 32-bit ends.
    for (int k = 0; k < 3; ++k) {
        const int32_t target = near(rng, {0x7FFF, -0x8000, 0, 0xFF0, 0x1000, 0xFFFF, 0x10000, INT32_MAX, INT32_MIN});
        s.ctrl[PSX_GTE_TRX + k] = static_cast<int32_t>(static_cast<uint32_t>(target) - static_cast<uint32_t>(v[0][k]));
        s.ctrl[PSX_GTE_RBK + k] = near(rng, {0x7FFF, -0x8000, 0xFF0, 0, INT32_MAX, INT32_MIN});
        s.ctrl[PSX_GTE_RFC + k] = near(rng, {0x7FFF, -0x8000, 0xFF0, 0, INT32_MAX, INT32_MIN});
    }
    if (rng.below(2) == 0) {
        // Row 3 of RT zero: SZ3 is TRZ itself, and H sits beside twice it.
        s.ctrl[PSX_GTE_RT31RT32] = 0;
        s.ctrl[PSX_GTE_RT33] = 0;
        const int32_t z = in(rng, 1, 0x7FFF);
        s.ctrl[PSX_GTE_TRZ] = z;
        s.ctrl[PSX_GTE_H] = std::clamp(2 * z + in(rng, -1, 1), 0, 0xFFFF);
    } else {
        s.ctrl[PSX_GTE_H] = near(rng, {0, 0xFFFF, 0x8000, 0x7FFF});
    }
    s.ctrl[PSX_GTE_OFX] = near(rng, {0x3FF0000, -0x4000000, 0, INT32_MAX, INT32_MIN});
    s.ctrl[PSX_GTE_OFY] = near(rng, {0x3FF0000, -0x4000000, 0, INT32_MAX, INT32_MIN});
    s.ctrl[PSX_GTE_DQA] = near(rng, {0, 1, -1, 0x7FFF, -0x8000});
    s.ctrl[PSX_GTE_DQB] = near(rng, {0x1000000, 0, INT32_MAX, INT32_MIN});
    s.ctrl[PSX_GTE_ZSF3] = near(rng, {0x1000, 0x7FFF, -0x8000, 0x155});
    s.ctrl[PSX_GTE_ZSF4] = near(rng, {0x1000, 0x7FFF, -0x8000, 0x100});
    s.data[PSX_GTE_RGBC] = static_cast<int32_t>(rng.word());
    s.data[PSX_GTE_IR0] = near(rng, {0, 0x1000, 0x7FFF, -0x8000});
    for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
        s.data[r] = near(rng, {0x7FFF, -0x8000, 0, 0xFF0, 0x1000});
    for (int r = PSX_GTE_SXY0; r <= PSX_GTE_SXYP; ++r)
        s.data[r] = static_cast<int32_t>(pack(near(rng, {0x3FF, -0x400, 0x7FFF, -0x8000}), near(rng, {0x3FF, -0x400, 0})));
    for (int r = PSX_GTE_SZ0; r <= PSX_GTE_SZ3; ++r)
        s.data[r] = near(rng, {0, 0xFFFF, 0x7FFF, 0x8000});
    for (int r = PSX_GTE_RGB0; r <= PSX_GTE_RGB2; ++r)
        s.data[r] = static_cast<int32_t>(rng.word());
    for (int r = PSX_GTE_MAC0; r <= PSX_GTE_MAC3; ++r)
        s.data[r] = near(rng, {0x7FFF, -0x8000, INT32_MAX, INT32_MIN, 0xFF0});
    s.data[PSX_GTE_IRGB] = static_cast<int32_t>(rng.word());
    s.data[PSX_GTE_LZCS] = static_cast<int32_t>(rng.word());
    return s;
}

// Registers whose writes and reads do more than store and load a word.
constexpr int SPECIAL_DATA[] = {PSX_GTE_SXYP, PSX_GTE_IRGB, PSX_GTE_ORGB, PSX_GTE_LZCS, PSX_GTE_LZCR,
                                PSX_GTE_VZ0,  PSX_GTE_IR0,  PSX_GTE_OTZ,  PSX_GTE_SZ0,  PSX_GTE_SXY2};
constexpr int SPECIAL_CTRL[] = {PSX_GTE_FLAG, PSX_GTE_H, PSX_GTE_RT33, PSX_GTE_DQA, PSX_GTE_ZSF4, PSX_GTE_LB3};

} // namespace

int row_of(uint32_t word) {
    const uint32_t op = OPCODE.of(word);
    return recognised(op) ? static_cast<int>(op) : ROW_UNRECOGNISED;
}

psx_gte_state make_record(EdgeRandom &rng, int kind) {
    switch (kind) {
    case GAME_RECORD: return game_record(rng);
    case BOUND_RECORD: return bound_record(rng);
    default: return rng.record();
    }
}

void append_record_writes(std::vector<Op> &ops, const psx_gte_state &s) {
    for (int r = 0; r < REGISTERS; ++r)
        ops.push_back(write_data(r, static_cast<uint32_t>(s.data[r])));
    for (int r = 0; r < REGISTERS; ++r)
        ops.push_back(write_ctrl(r, static_cast<uint32_t>(s.ctrl[r])));
}

Generator::Generator(uint64_t seed, const Selection &selection, bool divider) : rng_(seed) {
    const bool all = selection.none();
    for (uint32_t op = 0; op < static_cast<uint32_t>(OPCODES); ++op)
        if (all || selection.test(op)) {
            opcodes_.push_back(op);
            (recognised(op) ? recognised_ : unrecognised_).push_back(op);
        }
    moves_ = all || selection.test(MOVES_GROUP);
    divider_ = divider && (all || selection.test(DIVIDER));
}

// A record case: the record's writes, a snapshot (so that a write that goes
// wrong is told from the command), the command, a snapshot.
Case Generator::record_case(uint32_t word, int kind) {
    Case c;
    c.row = row_of(word);
    c.ops.reserve(2 * REGISTERS + 3);
    append_record_writes(c.ops, make_record(rng_, kind));
    c.ops.push_back(snapshot());
    c.ops.push_back(command(word));
    c.ops.push_back(snapshot());
    return c;
}

Case Generator::divider_case(uint32_t n, uint32_t d) {
    Case c;
    c.row = ROW_DIVIDER;
    c.ops.push_back(divide(n, d));
    return c;
}

// A selected opcode, recognised ones fifteen times in sixteen, with random fields.
uint32_t Generator::random_word() {
    const bool unrecognised = recognised_.empty() || (unrecognised_.size() != 0 && rng_.below(16) == 0);
    const std::vector<uint32_t> &from = unrecognised ? unrecognised_ : recognised_;
    const uint32_t op = from[rng_.below(static_cast<uint32_t>(from.size()))];
    uint32_t fields = static_cast<uint32_t>(rng_.next()) & (SF.mask | LM.mask | MVMVA_FIELDS);
    if (rng_.below(16) == 0)
        fields |= static_cast<uint32_t>(rng_.next()) & ignored_bits(op);
    return op | fields;
}

// A sequence on one coprocessor: perhaps a record first, then moves (the
// registers with side effects and views more often), reads and commands,
// with a snapshot at the start and after every step.
Case Generator::sequence_case() {
    Case c;
    c.row = ROW_MOVES;
    c.ops.push_back(snapshot());
    if (rng_.below(2) == 0) {
        append_record_writes(c.ops, make_record(rng_, static_cast<int>(rng_.below(RECORD_KINDS))));
        c.ops.push_back(snapshot());
    }
    const uint32_t steps = 1 + rng_.below(12);
    for (uint32_t i = 0; i < steps; ++i) {
        const uint32_t kind = rng_.below(opcodes_.empty() ? 8 : 10);
        const bool special = rng_.below(2) == 0;
        const int data_reg = special ? SPECIAL_DATA[rng_.below(std::size(SPECIAL_DATA))] : static_cast<int>(rng_.below(32));
        const int ctrl_reg = special ? SPECIAL_CTRL[rng_.below(std::size(SPECIAL_CTRL))] : static_cast<int>(rng_.below(32));
        switch (kind) {
        case 0: case 1: case 2: c.ops.push_back(write_data(data_reg, rng_.word())); break;
        case 3: case 4: c.ops.push_back(write_ctrl(ctrl_reg, rng_.word())); break;
        case 5: case 6: c.ops.push_back(read_data(data_reg)); break;
        case 7: c.ops.push_back(read_ctrl(ctrl_reg)); break;
        default: c.ops.push_back(command(random_word())); break;
        }
        c.ops.push_back(snapshot());
    }
    return c;
}

Case Generator::next() {
    // Shares: divisions 1 in 16, sequences 3 in 16, the rest records under one command.
    const uint32_t pick = rng_.below(16);
    if (divider_ && (pick == 0 || (opcodes_.empty() && !moves_))) { // the divider alone: every case
        const uint32_t kind = rng_.below(4);
        const uint32_t d = kind == 0 ? rng_.word() : rng_.below(0x10000);
        const uint32_t n = kind == 0   ? rng_.word()
                           : kind == 1 ? 2 * d + rng_.below(3) - 1 // where the quotient reaches 2.0
                                       : rng_.below(0x10000);
        return divider_case(n, d);
    }
    if (moves_ && ((pick >= 1 && pick <= 3) || opcodes_.empty()))
        return sequence_case();
    return record_case(random_word(), static_cast<int>(rng_.below(RECORD_KINDS)));
}

std::vector<Case> Generator::systematic() {
    std::vector<Case> cases;
    for (const uint32_t op : opcodes_) {
        if (!recognised(op)) {
            for (int k = 0; k < 2; ++k)
                cases.push_back(record_case(op | (static_cast<uint32_t>(rng_.next()) & ~OPCODE.mask), EDGE_RECORD));
            continue;
        }
        // Every sf and lm (and for MVMVA every mx, v and cv) on each kind of record.
        const uint32_t fields = op == MVMVA ? 64 : 1;
        for (uint32_t f = 0; f < fields; ++f)
            for (uint32_t sflm = 0; sflm < 4; ++sflm) {
                const uint32_t word = op | f << psx_gte_tools::CV.shift | ((sflm & 1) != 0 ? SF.mask : 0) | ((sflm & 2) != 0 ? LM.mask : 0);
                for (int kind = 0; kind < RECORD_KINDS; ++kind)
                    cases.push_back(record_case(word, kind));
                cases.push_back(record_case(word, EDGE_RECORD));
            }
        // The bits the opcode ignores, set.
        for (int k = 0; k < 4; ++k) {
            const uint32_t word = op | (static_cast<uint32_t>(rng_.next()) & ~OPCODE.mask);
            cases.push_back(record_case(word | (ignored_bits(op) & (k == 0 ? ~0u : static_cast<uint32_t>(rng_.next()))),
                                        static_cast<int>(k % RECORD_KINDS)));
        }
    }
    if (moves_) {
        // Every register written with each edge value, then read back whole.
        for (int r = 0; r < 2 * REGISTERS; ++r)
            for (const uint32_t v : psx_gte_tools::EDGE_VALUES) {
                Case c;
                c.row = ROW_MOVES;
                c.ops = {snapshot(), write_register(r, v), snapshot()};
                cases.push_back(std::move(c));
            }
        // LZCS at every bit position, for both signs.
        for (int bit = 0; bit < 32; ++bit)
            for (const uint32_t v : {1u << bit, ~(1u << bit), (1u << bit) - 1, ~((1u << bit) - 1)}) {
                Case c;
                c.row = ROW_MOVES;
                c.ops = {write_data(PSX_GTE_LZCS, v), snapshot()};
                cases.push_back(std::move(c));
            }
    }
    if (divider_) {
        for (uint32_t d : {0u, 1u, 2u, 0x7FFFu, 0x8000u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu})
            for (uint32_t n : {0u, 1u, d - 1, d, d + 1, 2 * d - 1, 2 * d, 0xFFFFu, 0xFFFFFFFFu})
                cases.push_back(divider_case(n, d));
        for (int shift = 0; shift < 16; ++shift)
            cases.push_back(divider_case(0x8000, 1u << shift));
    }
    return cases;
}

} // namespace psx::gte_check
