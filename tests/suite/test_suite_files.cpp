// The committed suite, suite/v2 (or, built with SUITE_VERSION 1, suite/v1
// frozen beside it): every file replays through the module, the C library,
// bit for bit, and holds what its format promises its users; v2's manifest
// matches the bytes committed.
#include "suite_replay.h"

#include "support/command_fields.h"
#include "support/command_names.h"
#include "support/sha256.h"
#include "support/suite_v2.h"

#include "psx/gte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using psx::gte_support::COP2_COMMAND;
using psx::gte_support::COP2_COMMAND_MASK;
using psx::gte_support::fields_read;
using psx::gte_support::mnemonic;
using psx::gte_support::RECOGNISED_OPCODES;

// The module through its public interface, the vertex hook given per call.
class Module : public suite::Coprocessor {
  public:
    void fresh() override { psx_gte_reset(&s_); }
    uint32_t read_data(int reg) override { return psx_gte_read_data(&s_, reg); }
    void write_data(int reg, uint32_t value) override { psx_gte_write_data(&s_, reg, value); }
    uint32_t read_ctrl(int reg) override { return psx_gte_read_ctrl(&s_, reg); }
    void write_ctrl(int reg, uint32_t value) override { psx_gte_write_ctrl(&s_, reg, value); }
    bool command(uint32_t word, std::vector<suite::Vertex> &vertices) override {
        const psx_gte_hooks hooks{take, nullptr, &vertices};
        psx_gte_command_with_hooks(&s_, word, &hooks);
        return true;
    }
    int64_t cycles(uint32_t word) override { return psx_gte_command_cycles(word); }
    int64_t divide(uint32_t n, uint32_t d) override { return psx_gte_unr_divide(n, d); }

  private:
    static void take(int32_t vx, int32_t vy, int32_t vz, int32_t sx2, int32_t sy2, void *user) {
        static_cast<std::vector<suite::Vertex> *>(user)->push_back({vx, vy, vz, sx2, sy2});
    }
    psx_gte_state s_{};
};

constexpr int VERSION = SUITE_VERSION;

// A file of the suite.
struct SuiteFileParam {
    int version;
    std::string name;
};

void PrintTo(const SuiteFileParam &p, std::ostream *out) { *out << "v" << p.version << "/" << p.name; }

std::string dir_of(int) { return SUITE_DIR; }

std::vector<std::string> case_files(int version) {
    std::vector<std::string> names;
    for (const uint32_t op : RECOGNISED_OPCODES)
        names.push_back(mnemonic(op) + ".json.gz");
    if (version == 2)
        names.push_back(psx::gte_support::UNRECOGNISED_FILE);
    names.push_back("registers.json.gz");
    names.push_back("divider.json.gz");
    return names;
}

std::vector<SuiteFileParam> all_files() {
    std::vector<SuiteFileParam> out;
    for (const std::string &name : case_files(VERSION))
        out.push_back({VERSION, name});
    return out;
}

// v1: its files, README.md and schema.json; v2: its files, names.json,
// manifest.json and schema.json.
TEST(SuiteDirectory, HoldsTheFilesOfItsFormat) {
    std::set<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(SUITE_DIR))
        found.insert(entry.path().filename().string());
    std::vector<std::string> expected = case_files(VERSION);
    expected.push_back("schema.json");
    if (VERSION == 1) {
        expected.push_back("README.md");
    } else {
        expected.push_back(psx::gte_support::NAMES_FILE);
        expected.push_back(psx::gte_support::MANIFEST_FILE);
    }
    EXPECT_EQ(found, std::set<std::string>(expected.begin(), expected.end()));
}

// What manifest.json says of each file: name, bytes, SHA-256, cases, ...
const nlohmann::json &manifest_entry(const std::string &name) {
    static const nlohmann::json manifest = [] {
        std::ifstream in(std::string(SUITE_DIR) + "/" + psx::gte_support::MANIFEST_FILE);
        return nlohmann::json::parse(in);
    }();
    for (const nlohmann::json &f : manifest["files"])
        if (f["name"] == name)
            return f;
    static const nlohmann::json none;
    return none;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class SuiteFile : public testing::TestWithParam<SuiteFileParam> {
  protected:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    suite::File file_ = suite::load(dir_of(GetParam().version) + "/" + GetParam().name);
    double load_seconds_ = seconds_since(start_);
};

void check_promises(const SuiteFileParam &which, const suite::File &file);

// Each file is read once (parsing is most of the time): replayed, then held to its promises.
TEST_P(SuiteFile, ReplaysThroughTheModuleAndHoldsWhatTheFormatPromises) {
    Module module;
    const auto start = std::chrono::steady_clock::now();
    const suite::Result result = suite::replay(file_, module);
    const double replay_seconds = seconds_since(start);
    EXPECT_EQ(result.failed, 0) << "first: " << result.first;
    EXPECT_GT(result.cases, 0);
    std::printf("v%d/%s: %ld cases, read and parsed in %.3f s, replayed in %.3f s\n", GetParam().version,
                GetParam().name.c_str(), result.cases, load_seconds_, replay_seconds);
    check_promises(GetParam(), file_);
}

std::vector<uint32_t> registers_of(const nlohmann::json &values) {
    std::vector<uint32_t> all = values["data"].get<std::vector<uint32_t>>();
    const std::vector<uint32_t> ctrl = values["ctrl"].get<std::vector<uint32_t>>();
    all.insert(all.end(), ctrl.begin(), ctrl.end());
    return all;
}

// Each command file: at least 2,000 cases of its own opcode, every sf x lm,
// words with bits the command does not read, unique names, a full register
// file at the start (as an emulator's is), the hook's calls for RTPS and
// RTPT; MVMVA each of its 64 combinations at least 100 times. In v2 every
// word as the CPU fetches it, each case with its source among its tags.
void check_command_file(int version, const std::string &file, const nlohmann::json &cases) {
    ASSERT_GE(cases.size(), 2000u);
    std::bitset<4> sf_lm;
    std::vector<int> combinations(64, 0);
    long unread_bits = 0;
    std::set<std::string> names;
    for (const nlohmann::json &c : cases) {
        const uint32_t word = c["word"].get<uint32_t>();
        ASSERT_EQ(mnemonic(word) + ".json.gz", file) << c["name"];
        sf_lm.set((word >> PSX_GTE_SF_SHIFT & 1) * 2 + (word >> PSX_GTE_LM_SHIFT & 1));
        ++combinations[(word & (PSX_GTE_MX_MASK | PSX_GTE_V_MASK | PSX_GTE_CV_MASK)) >> PSX_GTE_CV_SHIFT];
        const uint32_t command_bits = version == 1 ? word : word & ~COP2_COMMAND_MASK;
        unread_bits += (command_bits & ~(PSX_GTE_OPCODE_MASK | fields_read(word))) != 0;
        EXPECT_TRUE(names.insert(c["name"].get<std::string>()).second) << c["name"];
        const std::vector<uint32_t> initial = registers_of(c["initial"]);
        ASSERT_EQ(initial.size(), 64u);
        EXPECT_LE(std::count(initial.begin(), initial.end(), 0u), 8) << c["name"] << ": mostly unset";
        const uint32_t op = word & PSX_GTE_OPCODE_MASK;
        if (op == PSX_GTE_OP_RTPS || op == PSX_GTE_OP_RTPT) {
            EXPECT_EQ(c["vertices"].size(), op == PSX_GTE_OP_RTPS ? 1u : 3u) << c["name"];
        }
        if (version == 2) {
            ASSERT_EQ(word & COP2_COMMAND_MASK, COP2_COMMAND) << c["name"];
            ASSERT_TRUE(c.contains("before") && !c["tags"].empty()) << c["name"];
        }
    }
    EXPECT_TRUE(sf_lm.all());
    EXPECT_GT(unread_bits, 0);
    if (file == "MVMVA.json.gz") {
        EXPECT_GE(*std::min_element(combinations.begin(), combinations.end()), 100);
    }
}

// The 42 opcodes that run no command, at least 20 cases each: FLAG reads
// non-zero before and 0 after, and nothing else changes.
void check_unrecognised_file(const nlohmann::json &cases) {
    std::map<uint32_t, int> per_opcode;
    for (const nlohmann::json &c : cases) {
        const uint32_t word = c["word"].get<uint32_t>();
        ASSERT_FALSE(psx::gte_support::recognised(word)) << c["name"];
        ASSERT_EQ(word & COP2_COMMAND_MASK, COP2_COMMAND) << c["name"];
        ++per_opcode[word & PSX_GTE_OPCODE_MASK];
        std::vector<uint32_t> before = registers_of(c["before"]);
        EXPECT_NE(before[63], 0u) << c["name"];
        before[63] = 0;
        EXPECT_EQ(registers_of(c["final"]), before) << c["name"];
    }
    EXPECT_EQ(per_opcode.size(), static_cast<size_t>(psx::gte_support::UNRECOGNISED_OPCODES));
    for (const auto &[op, count] : per_opcode)
        EXPECT_GE(count, 20) << "opcode " << op;
}

// Every register written and read, each of the four moves used.
void check_register_file(const nlohmann::json &cases) {
    ASSERT_GE(cases.size(), 2000u);
    std::set<std::string> kinds;
    std::bitset<64> written, read;
    for (const nlohmann::json &c : cases) {
        for (const nlohmann::json &op : c["operations"]) {
            const std::string kind = op["op"].get<std::string>();
            const int reg = op["reg"].get<int>() + (kind.find("ctrl") != std::string::npos ? 32 : 0);
            kinds.insert(kind);
            (kind.rfind("write", 0) == 0 ? written : read).set(static_cast<size_t>(reg));
        }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"read_ctrl", "read_data", "write_ctrl", "write_data"}));
    EXPECT_TRUE(written.all()) << written;
    EXPECT_TRUE(read.all()) << read;
}

// Only the hardware's domain, with both ends of the divisor and the
// saturation corner (n = 2d - 1, 2d) among the cases; v2 says which
// quotients overflowed (n >= 2d) and which are the ceiling 0x1FFFF.
void check_divider_file(int version, const nlohmann::json &cases) {
    bool smallest = false, largest = false, below_twice = false, at_twice = false, saturated_below = false;
    for (const nlohmann::json &c : cases) {
        const int64_t n = c["n"].get<int64_t>(), d = c["d"].get<int64_t>(), q = c["quotient"].get<int64_t>();
        ASSERT_TRUE(d >= 1 && d <= 0xFFFF && n >= 0 && n <= 0xFFFF) << c["name"];
        smallest |= d == 1;
        largest |= d == 0xFFFF;
        below_twice |= n == 2 * d - 1;
        at_twice |= n == 2 * d;
        if (version == 2) {
            ASSERT_EQ(c["overflow"].get<bool>(), n >= 2 * d) << c["name"];
            ASSERT_EQ(c["saturated"].get<bool>(), q == 0x1FFFF) << c["name"];
            saturated_below |= q == 0x1FFFF && n < 2 * d;
        }
    }
    EXPECT_TRUE(smallest && largest && below_twice && at_twice);
    if (version == 2) {
        EXPECT_TRUE(saturated_below) << "a quotient at the ceiling without the overflow";
    }
}

void check_promises(const SuiteFileParam &which, const suite::File &file) {
    if (which.version == 2) {
        EXPECT_EQ(file.top["format"], psx::gte_support::SUITE_V2_FORMAT);
        EXPECT_EQ(manifest_entry(which.name).value("cases", size_t{0}), file.cases.size()) << "the manifest's count";
        if (file.kind != suite::Kind::divider) {
            EXPECT_TRUE(std::equal(file.write_order.begin(), file.write_order.end(),
                                   psx::gte_support::SUITE_V2_WRITE_ORDER.begin()));
        }
    }
    switch (file.kind) {
    case suite::Kind::command:
        if (which.name == psx::gte_support::UNRECOGNISED_FILE)
            check_unrecognised_file(file.cases);
        else
            check_command_file(which.version, which.name, file.cases);
        break;
    case suite::Kind::registers: check_register_file(file.cases); break;
    case suite::Kind::divider: check_divider_file(which.version, file.cases); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, SuiteFile, testing::ValuesIn(all_files()), [](const auto &info) {
    return "V" + std::to_string(info.param.version) + "_" + info.param.name.substr(0, info.param.name.find('.'));
});

#if SUITE_VERSION == 2
// v2's write order leaves every register a command can read holding exactly
// the word written to it, whatever was written before: the registers whose
// writes shape others (SXYP, IRGB) come before those.
TEST(SuiteWriteOrder, LeavesEveryStoredRegisterAsWritten) {
    using psx::gte_support::SUITE_V2_WRITE_ORDER;
    psx_gte_command_info info;
    uint64_t read_by_a_command = 0;
    for (uint32_t word = 0; word < (1u << 19); word += 1u << 13) // every mx, v, cv of every opcode
        for (uint32_t op = 0; op < 64; ++op)
            if (psx_gte_describe_command(word | op, &info) != 0)
                read_by_a_command |= uint64_t{info.ctrl_reads} << 32 | info.data_reads;
    uint32_t seed = 1;
    for (int round = 0; round < 200; ++round) {
        psx::gte_support::Registers initial;
        for (uint32_t &w : initial)
            w = seed = seed * 1664525u + 1013904223u;
        const psx_gte_state s = psx::gte_support::suite_v2_loaded(initial);
        for (int r = 0; r < 64; ++r)
            if ((read_by_a_command >> r & 1) != 0) {
                const int32_t held = r < 32 ? s.data[r] : s.ctrl[r - 32];
                ASSERT_EQ(static_cast<uint32_t>(held), initial[static_cast<size_t>(r)]) << "register " << r;
            }
    }
}

// The manifest names every file beside it (but itself and the schema) with
// its size and the SHA-256 of its bytes as committed; the cases it counts
// are checked with each file's promises.
TEST(SuiteManifest, MatchesTheCommittedBytes) {
    ASSERT_EQ(psx::gte_support::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    std::vector<std::string> expected = case_files(2);
    expected.push_back(psx::gte_support::NAMES_FILE);
    for (const std::string &name : expected) {
        const nlohmann::json &f = manifest_entry(name);
        ASSERT_TRUE(f.is_object()) << name << " is not in the manifest";
        std::ifstream file(std::string(SUITE_DIR) + "/" + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(f["sha256"], psx::gte_support::sha256_hex(bytes)) << name;
        EXPECT_EQ(f["bytes"], bytes.size()) << name;
    }
}
#endif

} // namespace
