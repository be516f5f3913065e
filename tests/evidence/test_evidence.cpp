// The evidence map's rows against what the commands do, the wanted inputs
// against the rows they aim at, and the three faults every hardware capture
// misses against the captures and the committed list of wanted inputs.
#include "support/capture_cases.h"
#include "support/capture_format.h"
#include "support/command_names.h"
#include "support/evidence_map.h"
#include "support/input_file.h"
#include "support/records.h"
#include "support/suite_v2.h"
#include "tests/check/blind_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace psx::gte_support;

int32_t &word_of(psx_gte_state &s, int r) { return (r < 32 ? s.data : s.ctrl)[r & 31]; }
int32_t word_of(const psx_gte_state &s, int r) { return (r < 32 ? s.data : s.ctrl)[r & 31]; }

psx_gte_state drawn(EdgeRandom &rng, int i) {
    switch (i % 4) {
    case 0: return rng.record();
    case 1: return bound_record(rng);
    case 2: return game_record(rng);
    default: return varied_record(rng);
    }
}

// The words of a command whose reads differ: MVMVA's 64 operand choices, one word for the others.
std::vector<uint32_t> words_of(uint32_t op) {
    std::vector<uint32_t> words;
    for (uint32_t fields = 0; fields < (op == PSX_GTE_OP_MVMVA ? 64u : 1u); ++fields)
        words.push_back(op | PSX_GTE_SF_MASK | fields << PSX_GTE_CV_SHIFT);
    return words;
}

// Every element of a register a word reads is an operand (changing it changes
// a result), moved along a FIFO (its word lands, whole, in another entry) or
// unused (it changes nothing), and element_read says which.
TEST(EvidenceRows, ElementsReadAreTheOperandsAndNothingElse) {
    EdgeRandom rng(0xE1E);
    std::vector<psx_gte_state> records;
    for (int i = 0; i < 12; ++i)
        records.push_back(drawn(rng, i));
    for (const uint32_t op : RECOGNISED_OPCODES)
        for (const uint32_t word : words_of(op)) {
            psx_gte_command_info info;
            psx_gte_describe_command(word, &info);
            const uint64_t written = info.data_writes | uint64_t{info.ctrl_writes} << 32;
            for (int r = 0; r < CAPTURE_REGISTERS; ++r) {
                const uint32_t mask = r < 32 ? info.data_reads : info.ctrl_reads;
                if ((mask >> (r & 31) & 1) == 0)
                    continue;
                for (const Element &e : register_elements(r)) {
                    bool result = false; // a change besides the element's word moved whole
                    for (const psx_gte_state &start : records)
                        for (const int32_t v : {e.lowest(), -1, 0, 1, e.highest(), 0x155}) {
                            psx_gte_state changed_start = start;
                            word_of(changed_start, r) =
                                static_cast<int32_t>(e.with(static_cast<uint32_t>(word_of(changed_start, r)), v));
                            psx_gte_state a = run_model(word, start).after, b = run_model(word, changed_start).after;
                            for (int k = 0; k < CAPTURE_REGISTERS; ++k) {
                                const bool moved = word_of(a, k) == word_of(start, r) &&
                                                   word_of(b, k) == word_of(changed_start, r);
                                const bool own = k == r && (written & uint64_t{1} << r) == 0; // the change itself
                                result = result || (!own && word_of(a, k) != word_of(b, k) && !moved);
                            }
                        }
                    const std::string what = mnemonic(word) + " " + std::to_string(word) + " " + e.name;
                    if (element_read(word, e))
                        EXPECT_TRUE(result) << what << ": counted as an operand, changes no result";
                    else
                        EXPECT_FALSE(result) << what << ": not counted as an operand, changes a result";
                }
            }
        }
}

// The rows of a command, by the name a wanted case gives its aim.
const EvidenceRow *row_named(const std::string &aim) {
    const size_t space = aim.find(' ');
    const int op = opcode_of(aim.substr(0, space));
    for (const EvidenceRow &row : evidence_rows(static_cast<uint32_t>(op)))
        if (row.name() == aim.substr(space + 1))
            return &row;
    return nullptr;
}

// A result exactly on a bound, its bit clear, is the row at that bound; one
// past it, stored as the bound with its bit, is the clamp's; so is IR3 of
// RTPS stored as 0x7FFF without its bit from MAC3 = 0x8000 (the depth, 8,
// sets none).
TEST(EvidenceRows, AtABoundIsTheResultOnItWithItsBitClear) {
    // MVMVA sf=1 mx=RT v=V0 cv=TR with RT = 0: MAC1 = TRX, IR1 = TRX clamped.
    const auto mvmva = [](int32_t trx, int lm) {
        psx_gte_state s{};
        s.ctrl[PSX_GTE_TRX] = trx;
        return run_model(PSX_GTE_COMMAND_WORD(PSX_GTE_OP_MVMVA, 1, lm, PSX_GTE_MX_RT, PSX_GTE_V_V0, PSX_GTE_CV_TR), s);
    };
    // RTPS sf=0: MAC3 = TRZ * 0x1000 + RT33 * VZ0.
    const auto rtps = [](int32_t trz, int32_t vz) {
        psx_gte_state s{};
        s.ctrl[PSX_GTE_TRZ] = trz;
        s.ctrl[PSX_GTE_RT33] = 1;
        s.data[PSX_GTE_VZ0] = vz;
        return run_model(PSX_GTE_COMMAND_WORD(PSX_GTE_OP_RTPS, 0, 0, 0, 0, 0), s);
    };
    const struct {
        const char *what;
        CommandRun run;
        std::string row;
        bool exercised;
    } cases[] = {
        {"IR1 = 0x7FFF", mvmva(0x7FFF, 0), "clamp IR1 at high bound", true},
        {"IR1 = 0x7FFF", mvmva(0x7FFF, 0), "clamp IR1 clamped high", false},
        {"MAC1 = 0x8000", mvmva(0x8000, 0), "clamp IR1 at high bound", false},
        {"MAC1 = 0x8000", mvmva(0x8000, 0), "clamp IR1 clamped high", true},
        {"IR1 = -0x8000", mvmva(-0x8000, 0), "clamp IR1 at low bound", true},
        {"IR1 = 0, lm=0", mvmva(0, 0), "clamp IR1 at low bound lm=1", false},
        {"IR1 = 0, lm=1", mvmva(0, 1), "clamp IR1 at low bound lm=1", true},
        {"IR1 = 0, lm=1", mvmva(0, 1), "clamp IR1 at low bound", false},
        {"MAC1 = -1, lm=1", mvmva(-1, 1), "clamp IR1 at low bound lm=1", false},
        {"MAC1 = -1, lm=1", mvmva(-1, 1), "clamp IR1 clamped low", true},
        {"MAC3 = 0x7FFF", rtps(7, 0xFFF), "clamp IR3 at high bound", true},
        {"MAC3 = 0x8000", rtps(8, 0), "clamp IR3 at high bound", false},
        {"MAC3 = 0x8000", rtps(8, 0), "clamp IR3 clamped high", true},
    };
    for (const auto &c : cases) {
        const uint32_t op = c.run.word & PSX_GTE_OPCODE_MASK;
        const EvidenceRow *row = row_named(mnemonic(op) + " " + c.row);
        ASSERT_NE(row, nullptr) << c.row;
        EXPECT_EQ(row->exercised(c.run), c.exercised) << mnemonic(op) << " " << c.what << ": " << c.row;
    }
}

// Every FLAG bit a command sets on any drawn record has a row (settable_flags);
// every row, flags among them, is exercised by some input the search finds,
// but for rows at a bound: among those, the ones no input can reach.
TEST(EvidenceRows, EveryFlagSetHasARowAndEveryRowIsReached) {
    EdgeRandom rng(0xF1A6);
    for (const uint32_t op : RECOGNISED_OPCODES) {
        uint32_t seen = 0;
        for (int i = 0; i < 4000; ++i) {
            Registers initial{};
            const psx_gte_state s = drawn(rng, i);
            for (int r = 0; r < 32; ++r) {
                initial[static_cast<size_t>(r)] = static_cast<uint32_t>(s.data[r]);
                initial[static_cast<size_t>(32 + r)] = static_cast<uint32_t>(s.ctrl[r]);
            }
            const uint32_t word = op | (static_cast<uint32_t>(rng.next()) & ~PSX_GTE_OPCODE_MASK);
            seen |= static_cast<uint32_t>(run_model(word, suite_v2_loaded(initial)).after.ctrl[PSX_GTE_FLAG]);
        }
        EXPECT_EQ(seen & ~settable_flags(op), 0u) << mnemonic(op) << " sets FLAG bits without a row";
    }
    const WantedList all = wanted_cases(EvidenceMap{}, 1, 7);
    for (const std::string &row : all.unreached) {
        const EvidenceRow *r = row_named(row);
        ASSERT_NE(r, nullptr) << row;
        EXPECT_TRUE(r->beyond) << "no input found for " << row << ", which is no row at a bound";
    }
    // No square lands on 0x7FFF, nor a colour byte times IRn times 16 (a multiple of
    // 16 with sf = 0, at most 0x7F7F with sf = 1): those rows can have no input.
    for (const char *command : {"SQR", "CC", "NCCS", "NCCT"})
        for (const char *ir : {"IR1", "IR2", "IR3"}) {
            const std::string row = std::string(command) + " clamp " + ir + " at high bound";
            EXPECT_NE(std::find(all.unreached.begin(), all.unreached.end(), row), all.unreached.end())
                << "an input was found for " << row;
        }
}

// The rows no search can find an input for, shown so through the commands: SQR's IRn
// is never exactly 0x7FFF with its bit clear (every IR1, sf and lm), and the colour
// product's (CC, NCCS, NCCT: colour byte x IRn x 16, shifted by sf) is a multiple of 16
// with sf = 0 and at most 0x7F7F with sf = 1; its low bound at lm = 0, -0x8000, is reached.
TEST(EvidenceRows, TheExactHighBoundsNoSearchFindsCannotOccur) {
    const EvidenceRow *sqr_high = row_named("SQR clamp IR1 at high bound");
    ASSERT_NE(sqr_high, nullptr);
    for (int sf = 0; sf < 2; ++sf)
        for (int lm = 0; lm < 2; ++lm)
            for (int32_t ir = -0x8000; ir <= 0x7FFF; ++ir) {
                psx_gte_state s{};
                s.data[PSX_GTE_IR1] = ir;
                ASSERT_FALSE(sqr_high->exercised(run_model(PSX_GTE_COMMAND_WORD(PSX_GTE_OP_SQR, sf, lm, 0, 0, 0), s)))
                    << "IR1 " << ir << " sf=" << sf << " lm=" << lm;
            }
    // The colour product of `colour` and an IR1 of `ir` from the steps before it, lm = 0:
    // each step before passes IR1 on (a weight of 1 at sf = 0, of 0x1000 at sf = 1).
    const auto colour_product = [](uint32_t op, int sf, uint32_t colour, int32_t ir) {
        psx_gte_state s{};
        const int32_t one = sf != 0 ? 0x1000 : 1;
        s.data[PSX_GTE_RGBC] = static_cast<int32_t>(colour);
        s.data[PSX_GTE_IR1] = ir;                     // CC's IR1
        for (const int v : {PSX_GTE_VXY0, PSX_GTE_VXY1, PSX_GTE_VXY2})
            s.data[v] = ir & 0xFFFF; // NCCS's normal V0, NCCT's three (IR1 is the last one's)
        s.ctrl[PSX_GTE_L11L12] = one; // light matrix: IR1 = VX
        s.ctrl[PSX_GTE_LR1LR2] = one; // light colour matrix: IR1 = IR1
        return run_model(PSX_GTE_COMMAND_WORD(op, sf, 0, 0, 0, 0), s);
    };
    for (const uint32_t op : {uint32_t{PSX_GTE_OP_CC}, uint32_t{PSX_GTE_OP_NCCS}, uint32_t{PSX_GTE_OP_NCCT}}) {
        SCOPED_TRACE(mnemonic(op));
        const EvidenceRow *high = row_named(mnemonic(op) + " clamp IR1 at high bound");
        const EvidenceRow *low = row_named(mnemonic(op) + " clamp IR1 at low bound");
        ASSERT_NE(high, nullptr);
        ASSERT_NE(low, nullptr);
        for (int sf = 0; sf < 2; ++sf)
            for (uint32_t colour = 0; colour < 256; ++colour)
                for (int32_t ir = -0x8000; ir <= 0x7FFF; ir += colour == 1 || colour == 255 ? 1 : 127) {
                    const CommandRun run = colour_product(op, sf, colour, ir);
                    const int32_t ir1 = run.after.data[PSX_GTE_IR1];
                    ASSERT_FALSE(high->exercised(run)) << "colour " << colour << " IR1 " << ir << " sf=" << sf;
                    if (sf == 0 && ir1 > -0x8000 && ir1 < 0x7FFF) {
                        ASSERT_EQ(ir1 % 16, 0) << "colour " << colour << " IR1 " << ir;
                    } else if (sf == 1) {
                        ASSERT_LE(ir1, 0x7F7F) << "colour " << colour << " IR1 " << ir;
                    }
                }
        EXPECT_EQ(colour_product(op, 1, 255, 0x7FFF).after.data[PSX_GTE_IR1], 0x7F7F);
        EXPECT_TRUE(low->exercised(colour_product(op, 0, 1, -2048))) << "IR1 = 1 x -2048 x 16 = -0x8000";
    }
}

// Each wanted input exercises the row it aims at, loaded as the list writes it;
// rows a map confirms often enough get none, and no row more than it lacks.
TEST(WantedInputs, EachExercisesItsRowAndNoRowGetsMoreThanItLacks) {
    EvidenceMap map;
    const uint32_t op = PSX_GTE_OP_SQR;
    // Pretend the first rows of SQR are confirmed by 5 cases, the next ones by 3.
    for (size_t i = 0; i < map.counts[op].size(); ++i)
        map.counts[op][i] = i < 6 ? 5 : 3;
    Selection only;
    only.set(op);
    const WantedList list = wanted_cases(map, 5, 3, only);
    ASSERT_FALSE(list.cases.empty());
    std::map<std::string, int> aimed;
    for (const WantedCase &c : list.cases) {
        const EvidenceRow *row = row_named(c.aim);
        ASSERT_NE(row, nullptr) << c.aim;
        EXPECT_TRUE(row->exercised(run_model(c.word, suite_v2_loaded(c.initial)))) << c.aim;
        aimed[c.aim] += 1;
    }
    const std::vector<EvidenceRow> &rows = evidence_rows(op);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int n = aimed[mnemonic(op) + " " + rows[i].name()];
        EXPECT_LE(n, i < 6 ? 0 : 2) << rows[i].name();
    }
    // The same map, count and seed give the same list.
    EXPECT_EQ(wanted_text(list, {}), wanted_text(wanted_cases(map, 5, 3, only), {}));
}

// A file in the working directory (the build's test folder: each build its own).
std::string temp_file(const std::string &name, const std::string &text) {
    const std::string path = "evidence_test_" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

bool read_evidence_file(const std::string &path, EvidenceMap &map, std::string &error) {
    return read_evidence(path, DEFAULT_MAX_INPUT, map, error);
}

// The list reads back as cases of 64 writes in the v2 order and a command,
// each after a comment naming its row, with no read-backs: the evidence
// counts none of them, and says so.
TEST(WantedInputs, WrittenAsInputsAloneThatConfirmNothing) {
    Selection only;
    only.set(PSX_GTE_OP_NCLIP);
    const WantedList list = wanted_cases(EvidenceMap{}, 2, 1, only);
    const std::string text = wanted_text(list, {"a header", ""});
    std::istringstream in(text);
    std::vector<int> writes;
    std::vector<std::string> comments;
    int commands = 0, reads = 0, cases = 0;
    read_capture_stream(in, [&](const CaptureLine &line, long) {
        EXPECT_NE(line.kind, CaptureLine::bad);
        cases += line.kind == CaptureLine::test;
        commands += line.kind == CaptureLine::command;
        reads += line.kind == CaptureLine::read;
        if (line.kind == CaptureLine::write)
            writes.push_back(line.reg);
        if (line.kind == CaptureLine::comment)
            comments.push_back(line.comment_text);
        return true;
    });
    ASSERT_EQ(cases, static_cast<int>(list.cases.size()));
    EXPECT_EQ(commands, cases);
    EXPECT_EQ(reads, 0);
    ASSERT_EQ(writes.size(), size_t{64} * static_cast<size_t>(cases));
    for (size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i], SUITE_V2_WRITE_ORDER[i % 64]);
    EXPECT_EQ(text.substr(0, text.find('\n')), CAPTURE_HEADER_PARTIAL); // no read-backs: the hardware gives them
    EXPECT_EQ(comments[1], "a header");
    EXPECT_EQ(comments[3], list.cases[0].aim + ": 0 hardware cases");

    EvidenceMap map;
    std::string error;
    ASSERT_TRUE(read_evidence_file(temp_file("wanted.log", text), map, error)) << error;
    EXPECT_EQ(map.cases, cases);
    EXPECT_EQ(map.no_reads, cases);
    EXPECT_EQ(map.confirming, 0);
    EXPECT_EQ(map.runs[PSX_GTE_OP_NCLIP], 0);
}

// The wanted inputs, answered as this model answers them, bring every row of
// every command to the count asked for: the list closes every gap it names.
TEST(WantedInputs, AnsweredAsTheModelAnswersEveryRowReachesTheCount) {
    const WantedList list = wanted_cases(EvidenceMap{}, 2, 5);
    std::string answered;
    for (const WantedCase &c : list.cases) {
        answered += "Test 1\n";
        for (const int r : SUITE_V2_WRITE_ORDER)
            answered += capture_register_line('>', r, c.initial[static_cast<size_t>(r)]);
        answered += capture_command_line(c.word);
        psx_gte_state s = suite_v2_loaded(c.initial);
        psx_gte_command(&s, c.word);
        for (int r = 0; r < CAPTURE_REGISTERS; ++r)
            answered += capture_register_line('<', r, read_register(s, r));
        answered += "\n";
    }
    EvidenceMap map;
    std::string error;
    ASSERT_TRUE(read_evidence_file(temp_file("answered.log", answered), map, error)) << error;
    EXPECT_EQ(map.confirming, static_cast<long>(list.cases.size()));
    for (const uint32_t op : RECOGNISED_OPCODES)
        for (size_t i = 0; i < map.counts[op].size(); ++i) {
            const std::string row = mnemonic(op) + " " + evidence_rows(op)[i].name();
            if (std::find(list.unreached.begin(), list.unreached.end(), row) == list.unreached.end()) {
                EXPECT_GE(map.counts[op][i], 2) << row;
            }
        }
}

// A case counts only when every read-back matches; one that differs is kept apart.
TEST(EvidenceMapCounts, CasesThatMatchCountTheirRunsOnly) {
    // NCLIP on (0, 0), (10, 0), (0, 10): MAC0 = 100.
    const std::string nclip = "Test 1\n> r[12] = 0x00000000\n> r[13] = 0x0000000a\n> r[14] = 0x000a0000\n"
                              "GTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0)\n< r[24] = 0x%08x\n\n";
    auto with_mac0 = [&](uint32_t mac0) {
        char text[256];
        std::snprintf(text, sizeof text, nclip.c_str(), mac0);
        return std::string(text);
    };
    EvidenceMap map;
    std::string error;
    ASSERT_TRUE(read_evidence_file(temp_file("counts.log", with_mac0(100) + with_mac0(101) + "Test 3\n> r[24] = 0x1\n"
                                                                                      "< r[24] = 0x00000001\n"),
                              map, error))
        << error;
    EXPECT_EQ(map.cases, 3);
    EXPECT_EQ(map.confirming, 2);
    EXPECT_EQ(map.differing, 1);
    EXPECT_EQ(map.without_command, 1);
    EXPECT_EQ(map.runs[PSX_GTE_OP_NCLIP], 1);
    const std::vector<EvidenceRow> &rows = evidence_rows(PSX_GTE_OP_NCLIP);
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string name = rows[i].name();
        const bool once = name == "input SX1 positive" || name == "input SY1 zero";
        const bool never = name == "input SX1 negative" || name == "flag MAC0_POS";
        if (once || never) {
            EXPECT_EQ(map.counts[PSX_GTE_OP_NCLIP][i], once ? 1 : 0) << name;
        }
    }

    // A line that does not parse damages its case: named, never counted, and no refusal of the file.
    EvidenceMap damaged;
    ASSERT_TRUE(read_evidence_file(temp_file("bad.log", "Test 1\n> r[64] = 0x1\n"), damaged, error)) << error;
    EXPECT_EQ(damaged.cases, 1);
    EXPECT_EQ(damaged.damaged, 1);
    EXPECT_EQ(damaged.confirming + damaged.differing + damaged.no_reads, 0);
    ASSERT_EQ(damaged.damaged_cases.size(), 1u);
    EXPECT_EQ(damaged.damaged_cases[0].where, "Test 1 (line 1)");
    EXPECT_EQ(damaged.damaged_cases[0].damage, "line 2: register number out of range");
}

// How a command implementation fares on a capture file: cases whose read-backs
// it misses, and cases after which its 64 registers differ from this model's.
struct Fared {
    long cases = 0, missed_reads = 0, unlike_model = 0;
    std::map<std::string, long> unlike_by_aim; // by the comment before the case
};

using CommandFn = void (*)(psx_gte_state *, uint32_t);

Fared fare(const std::string &path, CommandFn command) {
    Fared f;
    psx_gte_state model{}, other{};
    bool open = false, missed = false;
    std::string comment, aim;
    auto finish = [&] {
        if (!open)
            return;
        open = false;
        f.cases += 1;
        f.missed_reads += missed;
        bool unlike = false;
        for (int r = 0; r < CAPTURE_REGISTERS; ++r)
            unlike = unlike || read_register(model, r) != read_register(other, r);
        if (unlike) {
            f.unlike_model += 1;
            f.unlike_by_aim[aim.substr(0, aim.find(':'))] += 1;
        }
    };
    const bool opened = read_capture_file(path, [&](const CaptureLine &line, long) {
        switch (line.kind) {
        case CaptureLine::test:
            finish();
            open = true;
            missed = false;
            aim = comment;
            psx_gte_reset(&model);
            psx_gte_reset(&other);
            break;
        case CaptureLine::write:
            write_register(model, line.reg, line.value);
            write_register(other, line.reg, line.value);
            break;
        case CaptureLine::command:
            psx_gte_command(&model, line.word);
            command(&other, line.word);
            break;
        case CaptureLine::read: missed = missed || read_register(other, line.reg) != line.value; break;
        case CaptureLine::comment: comment = line.comment_text; break;
        default: finish(); break;
        }
        return true;
    });
    EXPECT_TRUE(opened) << path;
    finish();
    return f;
}

struct BlindFault {
    const char *name;
    CommandFn command;
    std::vector<std::string> commands; // the commands of the list's cases that can catch it
};
const BlindFault blind_faults[] = {
    {"MVMVA with |IR|", blind::mvmva_abs_ir, {"MVMVA"}},
    {"SQR unclamped with sf = 1", blind::sqr_unclamped, {"SQR"}},
    {"interpolation without MACn_POS", blind::interpolation_without_mac_pos, {"INTPL", "DCPL", "CDP", "NCDS", "NCDT"}},
};

// Each fault reads back every hardware capture right, and differs from this
// model on some input of the committed list of wanted captures.
TEST(BlindFaults, PassEveryCaptureAndFailTheWantedInputs) {
    for (const BlindFault &fault : blind_faults) {
        if (std::filesystem::exists(CAPTURES)) {
            const Fared captures = fare(CAPTURES, fault.command);
            EXPECT_EQ(captures.missed_reads, 0) << fault.name;
            EXPECT_GT(captures.cases, 0) << fault.name;
            std::printf("%s: hardware captures: %ld of %ld read back right\n", fault.name,
                        captures.cases - captures.missed_reads, captures.cases);
        }
        const Fared wanted = fare(WANTED, fault.command);
        EXPECT_GT(wanted.unlike_model, 0) << fault.name << ": no wanted input tells it from this model";
        EXPECT_EQ(wanted.missed_reads, 0) << "the wanted inputs have no read-backs";
        std::printf("%s: wanted inputs: %ld of %ld differ from this model:", fault.name, wanted.unlike_model,
                    wanted.cases);
        for (const auto &[aim, n] : wanted.unlike_by_aim) {
            std::printf(" %s (%ld)", aim.c_str(), n);
            const std::string command = aim.substr(0, aim.find(' '));
            EXPECT_NE(std::find(fault.commands.begin(), fault.commands.end(), command), fault.commands.end())
                << fault.name << " caught by an input for " << aim;
        }
        std::printf("\n");
    }
}

} // namespace
