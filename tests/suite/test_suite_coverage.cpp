// What the committed v2 files reach, measured from the files alone as
// gte-suite --coverage measures it: every floor met for what names.json says
// each command can set and reach, and every input at least as wide as in v1.
#include "support/command_names.h"
#include "support/input_file.h"
#include "support/suite_coverage.h"
#include "support/suite_v2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using namespace psx::gte_support;

std::map<uint32_t, CommandReach> committed_reach() {
    std::ifstream in(std::string(SUITE_V2_DIR) + "/" + NAMES_FILE, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<uint32_t, CommandReach> reach;
    std::string error;
    EXPECT_TRUE(reach_from_names(text, reach, error)) << error;
    return reach;
}

std::vector<CommandCoverage> coverage_of(const std::string &dir) {
    std::vector<CommandCoverage> files;
    int format = 0;
    std::string error;
    EXPECT_TRUE(directory_coverage(dir, DEFAULT_MAX_INPUT, files, format, error)) << error;
    return files;
}

TEST(SuiteCoverage, V2MeetsEveryFloorOfWhatEachCommandCanReach) {
    const std::map<uint32_t, CommandReach> reach = committed_reach();
    const std::vector<CommandCoverage> files = coverage_of(SUITE_V2_DIR);
    ASSERT_EQ(files.size(), std::size(RECOGNISED_OPCODES) + 1); // and the opcodes that run no command
    for (const CommandCoverage &c : files) {
        if (!c.recognised)
            continue;
        ASSERT_EQ(reach.count(c.opcode), 1u) << c.file;
        const CommandReach &r = reach.at(c.opcode);
        EXPECT_NE(r.flags, 0u) << c.file << ": names.json says it sets no FLAG bit";
        for (const std::string &miss : floor_misses(c, r))
            ADD_FAILURE() << miss;
    }
}

// Each input a command reads starts from a range in v2 that holds v1's.
TEST(SuiteCoverage, V2KeepsTheReachOfV1sInputs) {
    const std::vector<CommandCoverage> v1 = coverage_of(SUITE_V1_DIR), v2 = coverage_of(SUITE_V2_DIR);
    for (const CommandCoverage &old : v1) {
        const auto now = std::find_if(v2.begin(), v2.end(), [&](const CommandCoverage &c) { return c.file == old.file; });
        ASSERT_NE(now, v2.end()) << old.file;
        for (const InputRange &in : old.inputs) {
            const auto same = std::find_if(now->inputs.begin(), now->inputs.end(),
                                           [&](const InputRange &r) { return r.name == in.name; });
            ASSERT_NE(same, now->inputs.end()) << old.file << " " << in.name;
            EXPECT_LE(same->low, in.low) << old.file << " " << in.name;
            EXPECT_GE(same->high, in.high) << old.file << " " << in.name;
        }
    }
}

} // namespace
