// Replays the JSON test suite (suite/v2, and v1) through a coprocessor, as a
// runner in any language would: write the initial values after a reset in
// the file's write order, compare the reads before, run the word, compare the
// reads after, the cycles and the vertex hook's calls; replay register moves;
// compare the divider.
#ifndef PSX_GTE_TESTS_SUITE_REPLAY_H
#define PSX_GTE_TESTS_SUITE_REPLAY_H

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace suite {

using Vertex = std::array<int64_t, 5>; // vx, vy, vz, sx2, sy2

// What is replayed through: a fresh coprocessor for each case.
class Coprocessor {
  public:
    virtual ~Coprocessor() = default;
    virtual void fresh() = 0; // every register 0
    virtual uint32_t read_data(int reg) = 0;
    virtual void write_data(int reg, uint32_t value) = 0;
    virtual uint32_t read_ctrl(int reg) = 0;
    virtual void write_ctrl(int reg, uint32_t value) = 0;
    // Runs a word; fills `vertices` with the hook's calls when it can report
    // them, and returns whether it did.
    virtual bool command(uint32_t word, std::vector<Vertex> &vertices) = 0;
    // The command's cycles, or -1 when it cannot say.
    virtual int64_t cycles(uint32_t word) = 0;
    // The divider, or -1 when it has none.
    virtual int64_t divide(uint32_t n, uint32_t d) = 0;
};

// The three kinds of file.
enum class Kind { command, registers, divider };

// A whole suite file, decompressed and parsed: v2's object, or a v1 array
// (its kind from its name, its write order data 0-31 then control 0-31).
struct File {
    Kind kind = Kind::command;
    int format = 1;
    std::array<int, 64> write_order{};
    nlohmann::json top;   // the whole file
    nlohmann::json cases; // its cases
};
// Throws on a damaged file.
File load(const std::string &path);

struct Result {
    long cases = 0;
    long failed = 0;
    std::string first; // the first failing case: its name and what differed
};

// Replays one case, or the cases of a file (all of them, or up to the first
// that fails).
bool replay_case(const File &file, const nlohmann::json &c, Coprocessor &gte, std::string &why);
Result replay(const File &file, Coprocessor &gte, bool stop_at_first_failure = false);

} // namespace suite

#endif
