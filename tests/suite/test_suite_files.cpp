// The committed suite (suite/v1): every file replays through the module, the
// C library, bit for bit, and holds what the format promises its users.
#include "suite_replay.h"

#include "support/command_fields.h"
#include "support/command_names.h"

#include "psx/gte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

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

std::vector<std::string> expected_files() {
    std::vector<std::string> names;
    for (const uint32_t op : RECOGNISED_OPCODES)
        names.push_back(mnemonic(op) + ".json.gz");
    names.push_back("registers.json.gz");
    names.push_back("divider.json.gz");
    return names;
}

std::string path_of(const std::string &name) { return std::string(SUITE_DIR) + "/" + name; }

TEST(SuiteDirectory, HoldsOneFilePerCommandAndTheRegisterAndDividerFiles) {
    std::set<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(SUITE_DIR))
        found.insert(entry.path().filename().string());
    const std::vector<std::string> expected = expected_files();
    EXPECT_EQ(found, std::set<std::string>(expected.begin(), expected.end()));
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class SuiteFile : public testing::TestWithParam<std::string> {
  protected:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    nlohmann::json cases_ = suite::load(path_of(GetParam()));
    double load_seconds_ = seconds_since(start_);
    suite::Kind kind_ = suite::kind_of(GetParam());
};

void check_promises(suite::Kind kind, const std::string &file, const nlohmann::json &cases);

// Each file is read once (parsing is most of the time): replayed, then held to its promises.
TEST_P(SuiteFile, ReplaysThroughTheModuleAndHoldsWhatTheFormatPromises) {
    Module module;
    const auto start = std::chrono::steady_clock::now();
    const suite::Result result = suite::replay(kind_, cases_, module);
    const double replay_seconds = seconds_since(start);
    EXPECT_EQ(result.failed, 0) << "first: " << result.first;
    EXPECT_GT(result.cases, 0);
    std::printf("%s: %ld cases, read and parsed in %.3f s, replayed in %.3f s\n", GetParam().c_str(), result.cases,
                load_seconds_, replay_seconds);
    check_promises(kind_, GetParam(), cases_);
}

// Each command file: at least 2,000 cases of its own opcode, every sf x lm,
// words with bits the command does not read, unique names, a full register
// file at the start (as an emulator's is), the hook's calls for RTPS and
// RTPT; MVMVA each of its 64 combinations at least 100 times.
void check_command_file(const std::string &file, const nlohmann::json &cases) {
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
        unread_bits += (word & ~(PSX_GTE_OPCODE_MASK | fields_read(word))) != 0;
        EXPECT_TRUE(names.insert(c["name"].get<std::string>()).second) << c["name"];
        std::vector<uint32_t> initial = c["initial"]["data"].get<std::vector<uint32_t>>();
        const std::vector<uint32_t> ctrl = c["initial"]["ctrl"].get<std::vector<uint32_t>>();
        initial.insert(initial.end(), ctrl.begin(), ctrl.end());
        ASSERT_EQ(initial.size(), 64u);
        EXPECT_LE(std::count(initial.begin(), initial.end(), 0u), 8) << c["name"] << ": mostly unset";
        const uint32_t op = word & PSX_GTE_OPCODE_MASK;
        if (op == PSX_GTE_OP_RTPS || op == PSX_GTE_OP_RTPT) {
            EXPECT_EQ(c["vertices"].size(), op == PSX_GTE_OP_RTPS ? 1u : 3u) << c["name"];
        }
    }
    EXPECT_TRUE(sf_lm.all());
    EXPECT_GT(unread_bits, 0);
    if (file == "MVMVA.json.gz") {
        EXPECT_GE(*std::min_element(combinations.begin(), combinations.end()), 100);
    }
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
// saturation corner (n = 2d - 1, 2d) among the cases.
void check_divider_file(const nlohmann::json &cases) {
    bool smallest = false, largest = false, below_twice = false, at_twice = false;
    for (const nlohmann::json &c : cases) {
        const int64_t n = c["n"].get<int64_t>(), d = c["d"].get<int64_t>();
        ASSERT_TRUE(d >= 1 && d <= 0xFFFF && n >= 0 && n <= 0xFFFF) << c["name"];
        smallest |= d == 1;
        largest |= d == 0xFFFF;
        below_twice |= n == 2 * d - 1;
        at_twice |= n == 2 * d;
    }
    EXPECT_TRUE(smallest && largest && below_twice && at_twice);
}

void check_promises(suite::Kind kind, const std::string &file, const nlohmann::json &cases) {
    switch (kind) {
    case suite::Kind::command: check_command_file(file, cases); break;
    case suite::Kind::registers: check_register_file(cases); break;
    case suite::Kind::divider: check_divider_file(cases); break;
    }
}

INSTANTIATE_TEST_SUITE_P(V1, SuiteFile, testing::ValuesIn(expected_files()), [](const auto &info) {
    std::string name = info.param.substr(0, info.param.find('.'));
    return name;
});

} // namespace
