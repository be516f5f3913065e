// The command facts the module publishes (psx_gte_describe_command) against
// what the commands do: every field and register mask is derived here by
// running the commands, and must be the published one.
#include "gte_fixture.h"
#include "support/edge_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Derives from behaviour which command fields and registers matter, and compares that with the
// masks psx_gte_describe_command publishes. The core is differential: run executes a word on a
// copy of a record and keeps the resulting registers and hook calls, and two such outcomes are
// compared after changing one field or one register. Seeded random records make the search
// repeatable, and words_for supplies the field combinations to try. The remaining tests hold the
// descriptions, cycles, disassembly and names to each other and to fixed tables.
constexpr uint32_t FIELD_MASKS[] = {PSX_GTE_SF_MASK, PSX_GTE_LM_MASK, PSX_GTE_MX_MASK, PSX_GTE_V_MASK, PSX_GTE_CV_MASK};
constexpr uint32_t ALL_FIELDS = PSX_GTE_SF_MASK | PSX_GTE_LM_MASK | PSX_GTE_MX_MASK | PSX_GTE_V_MASK | PSX_GTE_CV_MASK;

// What a command leaves: the record, and every hook call with its arguments.
struct Outcome {
    psx_gte_state after;
    // Arguments of both hooks, flattened in call order. Comparing two of these lists thus catches
    // a changed argument as well as a missing or extra call.
    std::vector<int64_t> calls;
};

void on_vertex(int32_t vx, int32_t vy, int32_t vz, int32_t sx2, int32_t sy2, void *user) {
    static_cast<std::vector<int64_t> *>(user)->insert(static_cast<std::vector<int64_t> *>(user)->end(),
                                                      {vx, vy, vz, sx2, sy2});
}
void on_precise(const psx_gte_precise_vertex *v, void *user) {
    static_cast<std::vector<int64_t> *>(user)->insert(
        static_cast<std::vector<int64_t> *>(user)->end(),
        {v->vertex, v->vx, v->vy, v->vz, v->screen_x, v->screen_y, v->z, v->quotient, v->sx2, v->sy2, v->sz3});
}

// The command works on the copy in o, so `before` can be reused as the start of further runs. The
// hooks write to o.calls only during the call.
Outcome run(const psx_gte_state &before, uint32_t word) {
    Outcome o{before, {}};
    const psx_gte_hooks hooks{on_vertex, on_precise, &o.calls};
    psx_gte_command_with_hooks(&o.after, word, &hooks);
    return o;
}

// Registers 0-63 of a record: data 0-31, then control 0-31.
int32_t &word_of(psx_gte_state &s, int r) { return (r < 32 ? s.data : s.ctrl)[r & 31]; }
int32_t word_of(const psx_gte_state &s, int r) { return (r < 32 ? s.data : s.ctrl)[r & 31]; }
// r must be 0 to 63. The widening comes before the shift, since control registers sit at bits
// 32-63.
uint64_t bit64(int r) { return uint64_t{1} << r; }

// Records where most results stay in range (small values) and where they overflow (edge values).
psx_gte_state record(psx::gte_support::EdgeRandom &rng, int i) {
    // Even records are masked so that both halves of a word are non-negative: at most 0x3FF in
    // data and 0x1FFF in control registers. Odd ones keep the edge values. A dependence hidden by
    // a clamp in one kind can show in the other.
    psx_gte_state s = rng.record();
    if (i % 2 == 0)
        for (int r = 0; r < 64; ++r)
            word_of(s, r) &= r < 32 ? 0x03FF03FF : 0x1FFF1FFF;
    return s;
}

// Bit r stands for register r in word_of's numbering, the same layout that joined gives the
// published masks.
struct Derived {
    uint64_t reads = 0, writes = 0;
};

// The registers `word` wrote on some record, then those whose change before it
// changed something it leaves (a register it writes, FLAG, a hook call).
Derived derive(uint32_t word, int records) {
    // The seed depends on the word alone, so a failure repeats whatever order the words are tried
    // in.
    psx::gte_support::EdgeRandom rng(0xFAC7 + word);
    std::vector<psx_gte_state> pool;
    Derived d;
    for (int i = 0; i < records; ++i) {
        pool.push_back(record(rng, i));
        const Outcome o = run(pool.back(), word);
        // A write that stores the value already there is invisible on one record, so the
        // differences are gathered over the whole pool.
        for (int r = 0; r < 64; ++r)
            if (word_of(pool.back(), r) != word_of(o.after, r))
                d.writes |= bit64(r);
    }
    // This needs a second pass: the patch-up below relies on the finished set of writes, which the
    // first loop completes only with its last record.
    for (const psx_gte_state &start : pool) {
        const Outcome base = run(start, word);
        for (int r = 0; r < 64; ++r) {
            // One visible effect proves a read, so a register already found needs no more runs.
            if ((d.reads & bit64(r)) != 0)
                continue;
            psx_gte_state changed = start;
            word_of(changed, r) = static_cast<int32_t>(rng.word() ^ (rng.below(2) == 0 ? 0u : 0x5555u));
            // The random word can equal the old value; such a run would say nothing about the
            // register.
            if (word_of(changed, r) == word_of(start, r))
                continue;
            Outcome o = run(changed, word);
            // Without this, the changed input itself would make the records differ and each
            // untouched register would count as read. A written register is not patched, so one
            // whose old value still shows in the result counts as read.
            if ((d.writes & bit64(r)) == 0) // a register the command leaves alone keeps its new value
                word_of(o.after, r) = word_of(base.after, r);
            if (std::memcmp(&o.after, &base.after, sizeof o.after) != 0 || o.calls != base.calls)
                d.reads |= bit64(r);
        }
    }
    return d;
}

// The control mask must be widened before the shift, because shifting a 32-bit value by 32 is
// undefined.
uint64_t joined(uint32_t data, uint32_t ctrl) { return uint64_t{ctrl} << 32 | data; }

std::string names(uint64_t regs) {
    std::string s;
    for (int r = 0; r < 64; ++r)
        if ((regs & bit64(r)) != 0)
            s += std::string(" ") + (r < 32 ? psx_gte_data_register_name(r) : psx_gte_control_register_name(r - 32));
    return s.empty() ? " (none)" : s;
}

// The words that tell apart every value of the fields `fields`, with the opcode `op`.
std::vector<uint32_t> words_for(uint32_t op, uint32_t fields) {
    // The list is multiplied by the number of values of each requested field. For sf and lm that
    // gives 2 * 2 = 4 words, for all five fields 2 * 2 * 4 * 4 * 4 = 256, and for none the bare
    // opcode.
    std::vector<uint32_t> words = {op};
    for (const uint32_t mask : FIELD_MASKS) {
        if ((fields & mask) == 0)
            continue;
        std::vector<uint32_t> more;
        for (const uint32_t w : words)
            for (uint32_t v = 0; v <= mask >> std::countr_zero(mask); ++v)
                more.push_back(w | v << std::countr_zero(mask));
        words = more;
    }
    return words;
}

TEST(CommandFacts, FieldsAreTheOnesThatChangeResults) {
    psx::gte_support::EdgeRandom rng(0xF1E1D);
    for (uint32_t op = 0; op < 64; ++op) {
        psx_gte_command_info info;
        psx_gte_describe_command(op, &info);
        uint32_t changing = 0;
        for (int i = 0; i < 300; ++i) {
            const psx_gte_state start = record(rng, i);
            // The other fields are random as well, so a field that matters only in combination
            // with another still gets its chance over the 300 starts.
            const uint32_t word = op | (static_cast<uint32_t>(rng.next()) & ALL_FIELDS);
            const Outcome base = run(start, word);
            for (const uint32_t mask : FIELD_MASKS) {
                // ORing in the mask's lowest bit ensures that at least this bit flips, so the
                // field never keeps its value; the upper bits of a wider field flip at random.
                const Outcome o = run(start, word ^ (mask & static_cast<uint32_t>(rng.next() | 1u << std::countr_zero(mask))));
                if (std::memcmp(&o.after, &base.after, sizeof o.after) != 0 || o.calls != base.calls)
                    changing |= mask;
            }
        }
        // SQR reads lm like the others, but its squares are never negative: the clamp at 0 never bites.
        const uint32_t unseen = op == PSX_GTE_OP_SQR ? PSX_GTE_LM_MASK : 0;
        // Equality works both ways: a published field that changes nothing fails just as an
        // unpublished one that does. Opcodes without a command are held to the same rule.
        EXPECT_EQ(changing | unseen, info.fields) << "opcode 0x" << std::hex << op;
    }
}

TEST(CommandFacts, RegisterMasksAreTheOnesThatCommandsReadAndWrite) {
    for (uint32_t op = 0; op < 64; ++op) {
        psx_gte_command_info first;
        psx_gte_describe_command(op, &first);
        // The masks are compared per word, not per opcode, because fields can select registers:
        // MVMVA's mx, v and cv choose its matrix, vector and translation.
        for (const uint32_t word : words_for(op, first.fields)) {
            psx_gte_command_info info;
            const int recognised = psx_gte_describe_command(word, &info);
            const Derived d = derive(word, 256);
            const uint64_t reads = joined(info.data_reads, info.ctrl_reads);
            const uint64_t writes = joined(info.data_writes, info.ctrl_writes);
            char text[64];
            psx_gte_disassemble(word, text, sizeof text);
            // The differences are printed in both directions, so a failure names the register and
            // which side has it.
            EXPECT_EQ(d.reads, reads) << text << ": read but not published:" << names(d.reads & ~reads)
                                      << "; published but never read:" << names(reads & ~d.reads);
            EXPECT_EQ(d.writes, writes) << text << ": written but not published:" << names(d.writes & ~writes)
                                        << "; published but never written:" << names(writes & ~d.writes);
            EXPECT_EQ(recognised != 0, info.mnemonic != nullptr) << text;
        }
    }
}

TEST(CommandFacts, DescribeAgreesWithTheOtherFacts) {
    // All five fields are varied here even for commands that ignore them, giving 256 words per
    // opcode; the disassembly must then leave the ignored ones out.
    for (uint32_t op = 0; op < 64; ++op)
        for (const uint32_t word : words_for(op, ALL_FIELDS)) {
            psx_gte_command_info info;
            // The description gets the word with its top twelve bits set, while the cycles and
            // text come from the plain word. Agreement shows that those bits have no effect.
            const int recognised = psx_gte_describe_command(word | 0xFFF00000u, &info); // ignored bits set
            char text[64];
            psx_gte_disassemble(word, text, sizeof text);
            ASSERT_EQ(info.opcode, op);
            ASSERT_EQ(info.cycles, psx_gte_command_cycles(word));
            ASSERT_EQ(recognised != 0, info.cycles != 0);
            // The info pointer may be null when only the return value is wanted.
            ASSERT_EQ(psx_gte_describe_command(word, nullptr), recognised);
            if (!recognised) {
                // rfind with position 0 matches only at the start, so this is a prefix test. An
                // unrecognised word has no mnemonic, so the text below must not be built for it.
                ASSERT_EQ(std::string(text).rfind("UNRECOGNISED", 0), 0u);
                continue;
            }
            // The disassembly is the mnemonic and every field the command reads, MVMVA's by name.
            std::string expected = info.mnemonic;
            // sf and lm are printed as a pair, decided by the sf bit of the published fields
            // alone.
            if ((info.fields & PSX_GTE_SF_MASK) != 0)
                expected += " sf=" + std::to_string(word >> PSX_GTE_SF_SHIFT & 1) +
                            " lm=" + std::to_string(word >> PSX_GTE_LM_SHIFT & 1);
            if (info.mx != nullptr)
                expected += std::string(" mx=") + info.mx + " v=" + info.v + " cv=" + info.cv;
            ASSERT_EQ(text, expected);
            ASSERT_EQ(info.mx != nullptr, op == PSX_GTE_OP_MVMVA);
        }
}

// What recompilers and debuggers read off a few words, as the hardware defines it.
TEST(CommandFacts, KnownWords) {
    // All six are data registers, so their bits fit in 32 bits: MAC1-MAC3 at 25-27 and IR1-IR3 at
    // 9-11 make 0x0E000E00.
    const uint32_t data_out = bit64(PSX_GTE_MAC1) | bit64(PSX_GTE_MAC2) | bit64(PSX_GTE_MAC3) | bit64(PSX_GTE_IR1) |
                              bit64(PSX_GTE_IR2) | bit64(PSX_GTE_IR3);
    // FIFO moves count as reads. RTPS reads SXY1, SXY2 and SZ1-SZ3 (bits 13, 14 and 17-19 of
    // 0x000E6003) because they shift down, but not SXY0 or SZ0, which are overwritten. GPL
    // likewise reads RGB1 and RGB2 but not RGB0.
    const struct {
        uint32_t word;
        const char *mnemonic;
        uint32_t cycles, fields, data_reads, data_writes, ctrl_reads;
    } table[] = {
        {PSX_GTE_COMMAND_WORD(PSX_GTE_OP_RTPS, 1, 0, 0, 0, 0), "RTPS", 15, PSX_GTE_SF_MASK | PSX_GTE_LM_MASK,
         0x000E6003u, 0x0F0F7F00u, 0x1F0000FFu},
        {PSX_GTE_COMMAND_WORD(PSX_GTE_OP_NCLIP, 0, 0, 0, 0, 0), "NCLIP", 8, 0, 0x00007000u, 0x01000000u, 0},
        {PSX_GTE_COMMAND_WORD(PSX_GTE_OP_AVSZ3, 0, 0, 0, 0, 0), "AVSZ3", 5, 0, 0x000E0000u, 0x01000080u, 1u << PSX_GTE_ZSF3},
        {PSX_GTE_COMMAND_WORD(PSX_GTE_OP_MVMVA, 1, 0, PSX_GTE_MX_LLM, PSX_GTE_V_IR, PSX_GTE_CV_NONE), "MVMVA", 8,
         PSX_GTE_SF_MASK | PSX_GTE_LM_MASK | PSX_GTE_MX_MASK | PSX_GTE_V_MASK | PSX_GTE_CV_MASK, 0x00000E00u, data_out,
         0x00001F00u},
        {PSX_GTE_COMMAND_WORD(PSX_GTE_OP_GPL, 1, 1, 0, 0, 0), "GPL", 5, PSX_GTE_SF_MASK | PSX_GTE_LM_MASK,
         0x0E600F40u, data_out | 0x00700000u, 0},
    };
    for (const auto &t : table) {
        psx_gte_command_info info;
        ASSERT_NE(psx_gte_describe_command(t.word, &info), 0);
        EXPECT_STREQ(info.mnemonic, t.mnemonic);
        EXPECT_EQ(info.cycles, t.cycles) << t.mnemonic;
        EXPECT_EQ(info.fields, t.fields) << t.mnemonic;
        EXPECT_EQ(info.data_reads, t.data_reads) << t.mnemonic;
        EXPECT_EQ(info.data_writes, t.data_writes) << t.mnemonic;
        EXPECT_EQ(info.ctrl_reads, t.ctrl_reads) << t.mnemonic;
        // FLAG is the one control register these commands write, so it is checked here instead of
        // taking a table column.
        EXPECT_EQ(info.ctrl_writes, 1u << PSX_GTE_FLAG) << t.mnemonic;
    }
    psx_gte_command_info info;
    // The description is filled in even when the return value is 0: the opcode is kept, the
    // mnemonic is null and the read masks are empty.
    EXPECT_EQ(psx_gte_describe_command(0x3C, &info), 0);
    EXPECT_EQ(info.mnemonic, nullptr);
    EXPECT_EQ(info.opcode, 0x3Cu);
    EXPECT_EQ(info.data_reads | info.data_writes | info.ctrl_reads | info.fields, 0u);
    EXPECT_EQ(info.ctrl_writes, 1u << PSX_GTE_FLAG); // an unrecognised word clears FLAG
}

TEST(CommandFacts, FlagBitNames) {
    std::vector<std::string> seen;
    // Running to 39 also covers indexes beyond the 32-bit register, which must give null like the
    // unused bits 0-11.
    for (unsigned bit = 0; bit < 40; ++bit) {
        const char *name = psx_gte_flag_bit_name(bit);
        if (bit < 12 || bit > 31) {
            EXPECT_EQ(name, nullptr) << bit;
            continue;
        }
        // This has to stop the test on null, since the search and push_back below build strings
        // from the pointer.
        ASSERT_NE(name, nullptr) << bit;
        EXPECT_EQ(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
        seen.push_back(name);
    }
    EXPECT_STREQ(psx_gte_flag_bit_name(31), "ERROR");
    EXPECT_STREQ(psx_gte_flag_bit_name(std::countr_zero(PSX_GTE_FLAG_MAC1_POS)), "MAC1_POS");
    EXPECT_STREQ(psx_gte_flag_bit_name(std::countr_zero(PSX_GTE_FLAG_IR0_SAT)), "IR0_SAT");
}

TEST(CommandFacts, CommandWordMacroPlacesEveryField) {
    const uint32_t word = PSX_GTE_COMMAND_WORD(PSX_GTE_OP_MVMVA, 1, 1, PSX_GTE_MX_RESERVED, PSX_GTE_V_V2, PSX_GTE_CV_FC);
    psx_gte_command_info info;
    psx_gte_describe_command(word, &info);
    EXPECT_EQ(info.opcode, static_cast<uint32_t>(PSX_GTE_OP_MVMVA));
    EXPECT_STREQ(info.mx, "RESERVED");
    EXPECT_STREQ(info.v, "V2");
    EXPECT_STREQ(info.cv, "FC");
    char text[64];
    psx_gte_disassemble(word, text, sizeof text);
    EXPECT_STREQ(text, "MVMVA sf=1 lm=1 mx=RESERVED v=V2 cv=FC");
    // Values too wide for their field do not spill into the next one.
    EXPECT_EQ(PSX_GTE_COMMAND_WORD(0x41, 3, 3, 7, 7, 7), PSX_GTE_COMMAND_WORD(0x01, 1, 1, 3, 3, 3));
}

} // namespace
