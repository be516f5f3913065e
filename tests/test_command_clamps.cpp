// The clamps the module publishes (psx_gte_command_clamps) against what the
// commands do. Each command runs, with every sf and lm, first on records of
// every kind, which push its results past their bounds, and then on records
// that leave FLAG clear and every result inside (the same kinds, their values
// halved until they do), each again with one register it reads changed. A
// result (a half or a colour byte of a register it writes) is clamped when
// such changes move it to an extreme of the values it takes while raising
// one FLAG bit; its bounds are those extremes, and the runs also show the
// sides it reaches and whether it is clamped from MAC0's sum before MAC0
// keeps its low 32 bits.
#include "support/edge_random.h"
#include "support/evidence.h"
#include "support/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace psx::gte_support;

constexpr long RECORDS_PER_FORM = 1200; // per sf and lm (MVMVA: 4 times as many, over its 64 combinations)

// Registers at the 16- and 32-bit extremes, which push nearly every result past a bound.
psx_gte_state extreme_record(EdgeRandom &rng) {
    static constexpr uint32_t ENDS[] = {0x7FFF, 0x8000, 0xFFFF, 0, 1, 0x1000, 0xF000};
    psx_gte_state s;
    for (int r = 0; r < 64; ++r) {
        const uint32_t w = rng.below(2) == 0 ? rng.edge() : ENDS[rng.below(std::size(ENDS))] << 16 | ENDS[rng.below(std::size(ENDS))];
        (r < 32 ? s.data[r] : s.ctrl[r - 32]) = static_cast<int32_t>(w);
    }
    return s;
}

// Small registers, which keep most results inside their bounds.
psx_gte_state small_record(EdgeRandom &rng) {
    psx_gte_state s = rng.record();
    for (int r = 0; r < 32; ++r) {
        s.data[r] &= 0x03FF03FF;
        s.ctrl[r] &= 0x1FFF1FFF;
    }
    return s;
}

psx_gte_state any_record(EdgeRandom &rng, long k) {
    switch (k % 6) {
    case 0: return extreme_record(rng);
    case 1: return rng.record();
    case 2: return small_record(rng);
    case 3: return bound_record(rng);
    case 4: return game_record(rng);
    default: return varied_record(rng);
    }
}

// A register of a record changed: a new word, or one half moved a little.
void change(EdgeRandom &rng, psx_gte_state &s, int r) {
    int32_t &w = (r < 32 ? s.data : s.ctrl)[r & 31];
    if (rng.below(2) == 0) {
        w = static_cast<int32_t>(rng.word());
        return;
    }
    const uint32_t step = (1u + rng.below(rng.below(2) == 0 ? 16 : 0x400)) << (rng.below(2) == 0 ? 0 : 16);
    w = static_cast<int32_t>(rng.below(2) == 0 ? static_cast<uint32_t>(w) + step : static_cast<uint32_t>(w) - step);
}

// A clamp as the runs show it, or as the module publishes it.
struct Clamp {
    int reg = 0, shift = 0, bits = 0;
    bool is_signed = false;
    int32_t low[2] = {0, 0}, high[2] = {0, 0};
    uint32_t flag = 0;
    bool before_wrap = false;
    uint32_t unreachable = 0;
};

std::string text_of(const Clamp &c) {
    char text[200];
    std::snprintf(text, sizeof text, "%s bits %d-%d %s, %d..%d (lm=1: %d..%d), %s%s%s%s", psx_gte_data_register_name(c.reg),
                  c.shift, c.shift + c.bits - 1, c.is_signed ? "signed" : "unsigned", c.low[0], c.high[0], c.low[1],
                  c.high[1], c.flag != 0 ? psx_gte_flag_bit_name(static_cast<unsigned>(std::countr_zero(c.flag))) : "no bit",
                  c.before_wrap ? ", before MAC0's wrap" : "", (c.unreachable & PSX_GTE_CLAMP_LOW) != 0 ? ", never low" : "",
                  (c.unreachable & PSX_GTE_CLAMP_HIGH) != 0 ? ", never high" : "");
    return text;
}

std::string text_of(const std::vector<Clamp> &clamps) {
    std::string out;
    for (const Clamp &c : clamps)
        out += "\n  " + text_of(c);
    return out.empty() ? " none" : out;
}

Clamp published(const psx_gte_clamp_info &c) {
    Clamp p;
    p.reg = c.reg;
    p.shift = c.shift;
    p.bits = c.bits;
    p.is_signed = c.is_signed != 0;
    p.low[0] = c.low[0];
    p.low[1] = c.low[1];
    p.high[0] = c.high[0];
    p.high[1] = c.high[1];
    p.flag = c.flag;
    p.before_wrap = c.before_wrap != 0;
    p.unreachable = c.unreachable;
    return p;
}

// A result the runs may show clamped: an element of a register the command
// writes, whether it is an older entry of a FIFO the command pushes, and its
// value after each run.
struct Candidate {
    Element element;
    bool older = false;
    std::vector<int32_t> values;
};

// One run: FLAG and MAC0 after it, its lm, and the run it changed one register of (itself if none).
struct Run {
    uint32_t flag;
    int32_t mac0;
    int lm;
    size_t base;
};

struct Runs {
    std::vector<Candidate> cands;
    std::vector<Run> runs;
    std::vector<int32_t> lo[2], hi[2]; // each candidate's extremes, by lm

    void find_extremes() {
        for (int lm = 0; lm < 2; ++lm) {
            lo[lm].assign(cands.size(), INT32_MAX);
            hi[lm].assign(cands.size(), INT32_MIN);
        }
        for (size_t c = 0; c < cands.size(); ++c)
            for (size_t i = 0; i < runs.size(); ++i) {
                lo[runs[i].lm][c] = std::min(lo[runs[i].lm][c], cands[c].values[i]);
                hi[runs[i].lm][c] = std::max(hi[runs[i].lm][c], cands[c].values[i]);
            }
    }
    // Where candidate c lies after run i: at its least value (0), its greatest (1), between (2).
    int side(size_t c, size_t i) const {
        const int32_t v = cands[c].values[i];
        const int lm = runs[i].lm;
        return v == lo[lm][c] ? 0 : v == hi[lm][c] ? 1 : 2;
    }
    bool moved(size_t c, size_t i) const { return (side(c, i) == 2) != (side(c, runs[i].base) == 2); }
    uint32_t raised(size_t i) const { return runs[i].flag & ~runs[runs[i].base].flag & PSX_GTE_FLAG_WRITE_MASK; }
};

// The FLAG bit of each result, by peeling: a changed run where one result
// alone moved to or from an extreme and one bit alone was raised ties the
// bit to the result, and so does one where the other results that moved are
// those already tied, less their bits (a clamp of IRn clamps the colour from
// MACn too). A result is tied to a bit once five such runs or more tie it to
// that bit and four times as many as to any other. Older FIFO entries are
// left to clamped_alike.
std::vector<int> flag_bits(const Runs &r) {
    std::vector<int> bit_of(r.cands.size(), -1);
    for (bool found = true; found;) {
        found = false;
        std::vector<std::array<long, 32>> ties(r.cands.size());
        for (size_t i = 0; i < r.runs.size(); ++i) {
            if (r.runs[i].base == i)
                continue;
            uint32_t raised = r.raised(i);
            std::vector<size_t> unknown;
            for (size_t c = 0; c < r.cands.size(); ++c) {
                if (!r.moved(c, i) || r.cands[c].older)
                    continue;
                if (bit_of[c] >= 0)
                    raised &= ~(uint32_t{1} << bit_of[c]);
                else
                    unknown.push_back(c);
            }
            if (std::popcount(raised) != 1)
                continue;
            if (unknown.size() == 1)
                ties[unknown[0]][static_cast<size_t>(std::countr_zero(raised))] += 1;
        }
        for (size_t c = 0; c < r.cands.size(); ++c) {
            long second = 0;
            size_t bit = 0;
            for (size_t b = 0; b < 32; ++b)
                bit = ties[c][b] > ties[c][bit] ? b : bit;
            for (size_t b = 0; b < 32; ++b)
                second = b != bit ? std::max(second, ties[c][b]) : second;
            if (bit_of[c] < 0 && ties[c][bit] >= 5 && ties[c][bit] >= 4 * second) {
                bit_of[c] = static_cast<int>(bit);
                found = true;
            }
        }
    }
    return bit_of;
}

// The sides a result is seen at with its bit set.
uint32_t sides_reached(const Runs &r, int bit, size_t c) {
    uint32_t reached = 0;
    for (size_t i = 0; i < r.runs.size(); ++i)
        if ((r.runs[i].flag >> bit & 1) != 0 && r.side(c, i) < 2)
            reached |= r.side(c, i) == 0 ? PSX_GTE_CLAMP_LOW : PSX_GTE_CLAMP_HIGH;
    return reached;
}

// Clamped from MAC0's sum before its wrap: MAC0 clamped (12 fraction bits)
// gives the result whenever MAC0 holds the whole sum, and another only when
// a MAC0 flag says it wrapped.
bool before_wrap(const Runs &r, size_t c) {
    bool differs = false;
    for (size_t i = 0; i < r.runs.size(); ++i) {
        const int lm = r.runs[i].lm;
        if (r.cands[c].values[i] == std::clamp(r.runs[i].mac0 >> 12, r.lo[lm][c], r.hi[lm][c]))
            continue;
        if ((r.runs[i].flag & (PSX_GTE_FLAG_MAC0_POS | PSX_GTE_FLAG_MAC0_NEG)) == 0)
            return false;
        differs = true;
    }
    return differs;
}

// Whether older FIFO entry c is clamped as the newest entry's element n is:
// its bit raised in three in four of the changed runs (five or more) that
// move c to an extreme, and the same extremes. -1: c is not clamped at all.
int clamped_alike(const Runs &r, int bit, size_t c, size_t n) {
    long moves = 0, with_bit = 0;
    for (size_t i = 0; i < r.runs.size(); ++i)
        if (r.runs[i].base != i && r.moved(c, i) && r.side(c, i) < 2) {
            ++moves;
            with_bit += bit >= 0 && (r.raised(i) >> bit & 1) != 0 ? 1 : 0;
        }
    if (moves < 5 || 4 * with_bit < 3 * moves)
        return -1;
    return r.lo[0][c] == r.lo[0][n] && r.hi[0][c] == r.hi[0][n] && r.lo[1][c] == r.lo[1][n] && r.hi[1][c] == r.hi[1][n];
}

// The result's place in its register word, from the view the commands read it with.
void place(const Element &e, Clamp &c) {
    c.reg = e.reg;
    c.shift = e.view == View::high_signed ? 16 : e.view == View::byte ? 8 * e.byte : 0;
    c.bits = e.view == View::byte ? 8 : 16;
    c.is_signed = e.view == View::low_signed || e.view == View::high_signed;
}

// The register a FIFO entry moves on to at each push, or -1.
int next_entry(int reg) {
    const int fifos[][2] = {{PSX_GTE_SXY0, PSX_GTE_SXY2}, {PSX_GTE_SZ0, PSX_GTE_SZ3}, {PSX_GTE_RGB0, PSX_GTE_RGB2}};
    for (const auto &f : fifos)
        if (reg >= f[0] && reg < f[1])
            return reg + 1;
    return -1;
}

Runs run_command(uint32_t op) {
    psx_gte_command_info info;
    psx_gte_describe_command(op, &info);
    const bool mvmva = op == PSX_GTE_OP_MVMVA;
    Runs r;
    for (int reg = 0; reg < 32; ++reg)
        if ((info.data_writes >> reg & 1) != 0 && (reg < PSX_GTE_MAC0 || reg > PSX_GTE_MAC3)) // MAC0-MAC3 wrap
            for (const Element &e : register_elements(reg))
                if (e.view != View::word && !(e.view == View::byte && e.byte == 3)) // RGBC's code byte, copied
                    r.cands.push_back({e, next_entry(reg) >= 0 && (info.data_writes >> next_entry(reg) & 1) != 0, {}});
    if (r.cands.empty())
        return r;
    const uint64_t reads = info.data_reads | uint64_t{info.ctrl_reads} << 32;
    EdgeRandom rng(0xC1A3 + op);
    const long forms = mvmva ? 4 * 64 : 4, records = RECORDS_PER_FORM * (mvmva ? 16 : 4);
    const auto word_of = [&](long k) {
        const auto form = static_cast<uint32_t>(k % forms);
        return PSX_GTE_COMMAND_WORD(op, form >> 1 & 1, form & 1, form >> 6 & 3, form >> 4 & 3, form >> 2 & 3);
    };
    const auto run = [&](const psx_gte_state &before, uint32_t word, size_t base) {
        psx_gte_state s = before;
        psx_gte_command(&s, word);
        r.runs.push_back({static_cast<uint32_t>(s.ctrl[PSX_GTE_FLAG]), s.data[PSX_GTE_MAC0], (word & PSX_GTE_LM_MASK) != 0 ? 1 : 0, base});
        for (Candidate &c : r.cands)
            c.values.push_back(c.element.value(s));
    };
    const auto drop_last = [&] {
        r.runs.pop_back();
        for (Candidate &c : r.cands)
            c.values.pop_back();
    };
    for (long k = 0; k < records; ++k)
        run(any_record(rng, k / forms), word_of(k), r.runs.size());
    r.find_extremes();
    for (long k = 0; k < records; ++k)
        for (int tries = 0; tries < 64; ++tries) {
            // A record of any kind with every half of every register halved `tries / 4` times.
            const size_t at = r.runs.size();
            psx_gte_state base = any_record(rng, k / forms + tries);
            for (int32_t &w : base.data)
                w = static_cast<int32_t>(pack(static_cast<int16_t>(w) >> tries / 4, (w >> 16) >> tries / 4));
            for (int32_t &w : base.ctrl)
                w = static_cast<int32_t>(pack(static_cast<int16_t>(w) >> tries / 4, (w >> 16) >> tries / 4));
            run(base, word_of(k), at);
            bool inside = r.runs[at].flag == 0;
            for (size_t c = 0; c < r.cands.size() && inside; ++c)
                inside = r.side(c, at) == 2;
            if (!inside) {
                drop_last();
                continue;
            }
            for (int reg = 0; reg < 64; ++reg)
                if ((reads >> reg & 1) != 0 || mvmva)
                    for (int n = 0; n < 2; ++n) {
                        psx_gte_state changed = base;
                        change(rng, changed, reg);
                        run(changed, word_of(k), at);
                    }
            break;
        }
    r.find_extremes();
    return r;
}

struct Derived {
    std::vector<Clamp> clamps;  // of the newest FIFO entries and the other results
    bool older_alike = true;    // each clamped older FIFO entry clamped as the newest
    bool older_clamped = false; // some older entry is
};

Derived derive(uint32_t op) {
    const Runs r = run_command(op);
    const std::vector<int> bit_of = flag_bits(r);
    psx_gte_command_info info;
    psx_gte_describe_command(op, &info);
    Derived d;
    for (size_t c = 0; c < r.cands.size(); ++c) {
        if (r.cands[c].older) {
            // The same element of the FIFO's newest entry.
            int newest = r.cands[c].element.reg;
            while (next_entry(newest) >= 0)
                newest = next_entry(newest);
            for (size_t n = 0; n < r.cands.size(); ++n)
                if (r.cands[n].element.reg == newest && r.cands[n].element.view == r.cands[c].element.view &&
                    r.cands[n].element.byte == r.cands[c].element.byte) {
                    const int alike = clamped_alike(r, bit_of[n], c, n);
                    d.older_clamped |= alike >= 0;
                    d.older_alike &= alike != 0;
                }
            continue;
        }
        if (bit_of[c] < 0)
            continue;
        Clamp k;
        place(r.cands[c].element, k);
        k.flag = uint32_t{1} << bit_of[c];
        for (int lm = 0; lm < 2; ++lm) {
            k.low[lm] = r.lo[lm][c];
            k.high[lm] = r.hi[lm][c];
        }
        k.unreachable = ~sides_reached(r, bit_of[c], c) & (PSX_GTE_CLAMP_LOW | PSX_GTE_CLAMP_HIGH);
        k.before_wrap = (info.data_writes >> PSX_GTE_MAC0 & 1) != 0 && before_wrap(r, c);
        d.clamps.push_back(k);
    }
    return d;
}

TEST(CommandClamps, AreTheOnesTheCommandsApply) {
    std::vector<std::string> three_pushes;
    for (uint32_t op = 0; op < 64; ++op) {
        Derived derived = derive(op);
        psx_gte_clamp_info infos[PSX_GTE_COMMAND_CLAMPS_MAX];
        const size_t n = psx_gte_command_clamps(op, infos, std::size(infos));
        ASSERT_LE(n, std::size(infos));
        std::vector<Clamp> listed;
        for (size_t i = 0; i < n; ++i)
            listed.push_back(published(infos[i]));
        // A side no run reaches shows no bound, only that the values keep inside the published one.
        for (Clamp &c : derived.clamps)
            for (const Clamp &l : listed)
                if (l.reg == c.reg && l.shift == c.shift && (c.unreachable & PSX_GTE_CLAMP_LOW) != 0 &&
                    l.low[0] <= c.low[0] && l.low[1] <= c.low[1]) {
                    c.low[0] = l.low[0];
                    c.low[1] = l.low[1];
                }
        char name[64];
        psx_gte_disassemble(op, name, sizeof name);
        EXPECT_EQ(text_of(derived.clamps), text_of(listed)) << name;
        EXPECT_TRUE(derived.older_alike) << name << ": an older FIFO entry is clamped otherwise than the newest";
        psx_gte_command_info info;
        psx_gte_describe_command(op, &info);
        if (derived.older_clamped)
            three_pushes.push_back(info.mnemonic);
    }
    // The commands the header names as clamping three results into each FIFO.
    EXPECT_EQ(three_pushes, (std::vector<std::string>{"NCDT", "NCT", "DPCT", "RTPT", "NCCT"}));
}

TEST(CommandClamps, CountsAndWritesAtMostMax) {
    EXPECT_EQ(psx_gte_command_clamps(PSX_GTE_OP_RTPS, nullptr, 0), 7u);
    EXPECT_EQ(psx_gte_command_clamps(PSX_GTE_OP_RTPS, nullptr, 5), 7u) << "null out: counted only";
    EXPECT_EQ(psx_gte_command_clamps(PSX_GTE_OP_NCLIP, nullptr, 0), 0u);
    EXPECT_EQ(psx_gte_command_clamps(0x3C, nullptr, 0), 0u) << "an unrecognised opcode";
    // Only the opcode counts: sf, lm, MVMVA's fields and the ignored bits change nothing.
    EXPECT_EQ(psx_gte_command_clamps(0xFFF80000u | PSX_GTE_COMMAND_WORD(PSX_GTE_OP_NCDS, 1, 1, 3, 3, 3), nullptr, 0), 6u);

    psx_gte_clamp_info out[PSX_GTE_COMMAND_CLAMPS_MAX + 1] = {};
    out[2].name = "untouched";
    EXPECT_EQ(psx_gte_command_clamps(PSX_GTE_OP_RTPS, out, 2), 7u);
    EXPECT_STREQ(out[0].name, "IR0");
    EXPECT_STREQ(out[1].name, "IR1");
    EXPECT_STREQ(out[2].name, "untouched");

    const struct {
        uint32_t op;
        std::vector<std::string> names;
    } known[] = {
        {PSX_GTE_OP_RTPT, {"IR0", "IR1", "IR2", "IR3", "SX2", "SY2", "SZ3"}},
        {PSX_GTE_OP_AVSZ4, {"OTZ"}},
        {PSX_GTE_OP_GPF, {"IR1", "IR2", "IR3", "R", "G", "B"}},
    };
    for (const auto &k : known) {
        const size_t n = psx_gte_command_clamps(k.op, out, std::size(out));
        std::vector<std::string> names;
        for (size_t i = 0; i < n; ++i)
            names.push_back(out[i].name);
        EXPECT_EQ(names, k.names) << k.op;
    }
}

} // namespace
