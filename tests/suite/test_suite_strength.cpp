// How strong the suite is: faults planted in the module through one adapter,
// the fault chosen at run time, each the kind of mistake an implementation
// makes (an operand's sign, a missed clamp, a flag dropped on one side, a
// register view without its sign extension, a FIFO read once instead of per
// pass, a wrong divider table entry). Each must fail a case of every v2 file
// of a command it touches, replayed up to its first failing case; the same
// files of v1 are replayed too, and what caught what is printed.
#include "suite_replay.h"

#include "psx/gte.h"
#include "psx/private/gte_unr.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum class Fault {
    none,
    mvmva_ir_magnitude,     // MVMVA with v=IR multiplies by |IR1|..|IR3|
    sqr_sf1_unclamped,      // SQR with sf=1 stores MAC1-MAC3 into IR1-IR3 unclamped, no flag
    interpolation_no_pos,   // INTPL, DCPL, DPCS, DPCT never set MAC1-MAC3's positive overflow bits
    avsz3_zsf3_unsigned,    // AVSZ3 reads ZSF3 zero-extended
    dpct_fifo_once,         // DPCT reads RGB0 once for its three passes
    divider_entry_128,      // the divider's seed table entry 128 one less (0x53)
};

struct Planted {
    Fault fault;
    const char *name;
    std::vector<const char *> files; // the files of the commands it touches, where it can show
};

const std::vector<Planted> FAULTS = {
    {Fault::mvmva_ir_magnitude, "MVMVA v=IR uses |IR1|..|IR3|", {"MVMVA"}},
    {Fault::sqr_sf1_unclamped, "SQR sf=1 never clamps", {"SQR"}},
    {Fault::interpolation_no_pos, "interpolation never sets MAC1-MAC3_POS", {"INTPL", "DCPL"}},
    {Fault::avsz3_zsf3_unsigned, "AVSZ3 reads ZSF3 without its sign", {"AVSZ3"}},
    {Fault::dpct_fifo_once, "DPCT reads RGB0 once, not per pass", {"DPCT"}},
    {Fault::divider_entry_128, "divider seed table entry 128 is 0x53", {"divider", "RTPS", "RTPT"}},
};

int32_t low16s(int32_t w) { return static_cast<int16_t>(w); }

uint32_t flag_of(const psx_gte_state &s) { return static_cast<uint32_t>(s.ctrl[PSX_GTE_FLAG]); }

// FLAG with `clear` taken out and `set` put in, its summary bit recomputed.
void change_flag(psx_gte_state &s, uint32_t clear, uint32_t set) {
    uint32_t flag = (flag_of(s) & ~clear & ~PSX_GTE_FLAG_ERROR) | set;
    if ((flag & PSX_GTE_FLAG_ERROR_MASK) != 0)
        flag |= PSX_GTE_FLAG_ERROR;
    s.ctrl[PSX_GTE_FLAG] = static_cast<int32_t>(flag);
}

// The divider with its seed table's entry 128 one less, step for step as the module's.
uint32_t faulty_divide(uint32_t n, uint32_t d) {
    if (d == 0 || n >= 2 * d || d > 0xFFFF)
        return psx_gte_unr_divide(n, d);
    std::array<uint8_t, psx::gte::UNR_TABLE_SIZE> table = psx::gte::unr_table;
    table[128] -= 1;
    const int z = std::countl_zero(static_cast<uint16_t>(d));
    const uint32_t dn = d << z;
    const uint64_t u = table[(dn - 0x7FC0u) >> 7] + 0x101u;
    const uint64_t t = (0x2000080u - dn * u) >> 8;
    const uint64_t r = static_cast<uint32_t>((t * u + 0x80u) >> 8);
    const uint64_t q = (r * (static_cast<uint64_t>(n) << z) + 0x8000u) >> 16;
    return q > psx::gte::UNR_SATURATED ? psx::gte::UNR_SATURATED : static_cast<uint32_t>(q);
}

// One vertex of RTPS or RTPT as stored: what the screen point and depth cue take.
struct Projected {
    int32_t ir1, ir2;
    uint32_t sz3, quotient;
};

void take_projected(const psx_gte_precise_vertex *v, void *user) {
    auto &[s, out] = *static_cast<std::pair<psx_gte_state *, std::vector<Projected>> *>(user);
    out.push_back({low16s(s->data[PSX_GTE_IR1]), low16s(s->data[PSX_GTE_IR2]), v->sz3, v->quotient});
}

// RTPS or RTPT again from each vertex's IR1, IR2 and SZ3 on, with the faulty divider.
void reproject(psx_gte_state &s, const std::vector<Projected> &vertices) {
    const uint32_t h = static_cast<uint32_t>(s.ctrl[PSX_GTE_H]) & 0xFFFF;
    uint32_t flag = 0, q = 0;
    const auto mac0 = [&](int64_t v) { flag |= v > INT32_MAX ? PSX_GTE_FLAG_MAC0_POS : v < INT32_MIN ? PSX_GTE_FLAG_MAC0_NEG : 0; };
    const auto screen = [&](int64_t sum, uint32_t sat) {
        const int64_t c = sum >> 16;
        if (c >= -0x400 && c <= 0x3FF)
            return static_cast<uint32_t>(c) & 0xFFFF;
        mac0(sum);
        flag |= sat;
        return static_cast<uint32_t>(c < 0 ? -0x400 : 0x3FF) & 0xFFFF;
    };
    const size_t first = vertices.size() == 1 ? 2 : 0; // RTPS stores SXY2 only
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Projected &v = vertices[i];
        q = h < 2 * v.sz3 ? faulty_divide(h, v.sz3) : v.quotient;
        const uint32_t sx = screen(int64_t{v.ir1} * q + s.ctrl[PSX_GTE_OFX], PSX_GTE_FLAG_SX2_SAT);
        const uint32_t sy = screen(int64_t{v.ir2} * q + s.ctrl[PSX_GTE_OFY], PSX_GTE_FLAG_SY2_SAT);
        s.data[PSX_GTE_SXY0 + first + i] = static_cast<int32_t>(sy << 16 | sx);
    }
    const int64_t d = int64_t{low16s(s.ctrl[PSX_GTE_DQA])} * q + s.ctrl[PSX_GTE_DQB];
    mac0(d);
    s.data[PSX_GTE_MAC0] = static_cast<int32_t>(d);
    const int64_t ir0 = d >> 12;
    flag |= ir0 < 0 || ir0 > 0x1000 ? PSX_GTE_FLAG_IR0_SAT : 0;
    s.data[PSX_GTE_IR0] = static_cast<int32_t>(ir0 < 0 ? 0 : ir0 > 0x1000 ? 0x1000 : ir0);
    change_flag(s, PSX_GTE_FLAG_SX2_SAT | PSX_GTE_FLAG_SY2_SAT | PSX_GTE_FLAG_MAC0_POS | PSX_GTE_FLAG_MAC0_NEG | PSX_GTE_FLAG_IR0_SAT, flag);
}

// AVSZ3 with ZSF3 read as 0..0xFFFF.
void avsz3_unsigned(psx_gte_state &s) {
    int64_t sum = 0;
    for (int r = PSX_GTE_SZ1; r <= PSX_GTE_SZ3; ++r)
        sum += static_cast<uint32_t>(s.data[r]) & 0xFFFF;
    const int64_t v = (static_cast<uint32_t>(s.ctrl[PSX_GTE_ZSF3]) & 0xFFFF) * sum;
    uint32_t flag = v > INT32_MAX ? PSX_GTE_FLAG_MAC0_POS : 0;
    s.data[PSX_GTE_MAC0] = static_cast<int32_t>(v);
    const int32_t otz = s.data[PSX_GTE_MAC0] >> 12;
    flag |= otz < 0 || otz > 0xFFFF ? PSX_GTE_FLAG_SZ_OTZ_SAT : 0;
    s.data[PSX_GTE_OTZ] = otz < 0 ? 0 : otz > 0xFFFF ? 0xFFFF : otz;
    change_flag(s, ~0u, flag);
}

// The module with one fault planted around its commands and divider.
class Faulty : public suite::Coprocessor {
  public:
    explicit Faulty(Fault fault) : fault_(fault) {}
    void fresh() override { psx_gte_reset(&s_); }
    uint32_t read_data(int reg) override { return psx_gte_read_data(&s_, reg); }
    void write_data(int reg, uint32_t value) override { psx_gte_write_data(&s_, reg, value); }
    uint32_t read_ctrl(int reg) override { return psx_gte_read_ctrl(&s_, reg); }
    void write_ctrl(int reg, uint32_t value) override { psx_gte_write_ctrl(&s_, reg, value); }
    int64_t cycles(uint32_t word) override { return psx_gte_command_cycles(word); }
    int64_t divide(uint32_t n, uint32_t d) override {
        return fault_ == Fault::divider_entry_128 ? faulty_divide(n, d) : psx_gte_unr_divide(n, d);
    }

    bool command(uint32_t word, std::vector<suite::Vertex> &) override {
        const uint32_t op = word & PSX_GTE_OPCODE_MASK;
        const bool sf = (word & PSX_GTE_SF_MASK) != 0;
        const bool v_ir = ((word & PSX_GTE_V_MASK) >> PSX_GTE_V_SHIFT) == PSX_GTE_V_IR;
        if (fault_ == Fault::mvmva_ir_magnitude && op == PSX_GTE_OP_MVMVA && v_ir)
            for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
                s_.data[r] = std::abs(low16s(s_.data[r]));
        if (fault_ == Fault::dpct_fifo_once && op == PSX_GTE_OP_DPCT)
            s_.data[PSX_GTE_RGB1] = s_.data[PSX_GTE_RGB2] = s_.data[PSX_GTE_RGB0];

        std::pair<psx_gte_state *, std::vector<Projected>> projected{&s_, {}};
        const psx_gte_hooks hooks{nullptr, take_projected, &projected};
        psx_gte_command_with_hooks(&s_, word, &hooks);

        if (fault_ == Fault::sqr_sf1_unclamped && op == PSX_GTE_OP_SQR && sf) {
            for (int n = 0; n < 3; ++n)
                s_.data[PSX_GTE_IR1 + n] = s_.data[PSX_GTE_MAC1 + n];
            change_flag(s_, PSX_GTE_FLAG_IR1_SAT | PSX_GTE_FLAG_IR2_SAT | PSX_GTE_FLAG_IR3_SAT, 0);
        }
        if (fault_ == Fault::interpolation_no_pos &&
            (op == PSX_GTE_OP_INTPL || op == PSX_GTE_OP_DCPL || op == PSX_GTE_OP_DPCS || op == PSX_GTE_OP_DPCT))
            change_flag(s_, PSX_GTE_FLAG_MAC1_POS | PSX_GTE_FLAG_MAC2_POS | PSX_GTE_FLAG_MAC3_POS, 0);
        if (fault_ == Fault::avsz3_zsf3_unsigned && op == PSX_GTE_OP_AVSZ3 && low16s(s_.ctrl[PSX_GTE_ZSF3]) < 0)
            avsz3_unsigned(s_);
        if (fault_ == Fault::divider_entry_128 && !projected.second.empty())
            reproject(s_, projected.second);
        return false; // the hook is the adapter's own: no vertex reported
    }

  private:
    Fault fault_;
    psx_gte_state s_{};
};

std::string path_of(int version, const std::string &file) {
    return std::string(version == 1 ? SUITE_V1_DIR : SUITE_V2_DIR) + "/" + file + ".json.gz";
}

TEST(SuiteStrength, EachPlantedFaultFailsEveryV2FileOfTheCommandsItTouches) {
    for (const Planted &p : FAULTS) {
        std::string caught[3];
        for (const int version : {2, 1}) {
            for (const char *name : p.files) {
                const suite::File file = suite::load(path_of(version, name));
                Faulty faulty(p.fault);
                const suite::Result r = suite::replay(file, faulty, true);
                const std::string where = r.failed > 0 ? r.first.substr(0, r.first.find(':'))
                                                       : "passes all " + std::to_string(r.cases) + " of " + name;
                caught[version] += (caught[version].empty() ? "" : ", ") + where;
                if (version == 2) {
                    EXPECT_GT(r.failed, 0) << p.name << ": passes every case of v2's " << name;
                    // Unchanged, the adapter passes the file.
                    Faulty clean(Fault::none);
                    EXPECT_EQ(suite::replay(file, clean, true).failed, 0) << name;
                }
            }
        }
        std::printf("%s\n  v2: %s\n  v1: %s\n", p.name, caught[2].c_str(), caught[1].c_str());
    }
}

} // namespace
