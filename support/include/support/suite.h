// The language-neutral test suite (format v1, suite/README.md): one JSON file
// per command, one for register moves and one for the divider, each an array
// of cases, one a line, with this module's results. gte-suite writes them.
#ifndef PSX_GTE_SUPPORT_SUITE_H
#define PSX_GTE_SUPPORT_SUITE_H

#include "support/capture_format.h"

#include "psx/gte.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace psx::gte_support {

inline constexpr int SUITE_FORMAT_VERSION = 1;
inline constexpr uint64_t SUITE_DEFAULT_SEED = 1;
inline constexpr long SUITE_DEFAULT_CASES = 2000; // per command file
inline constexpr int MVMVA_COMBINATIONS = 64;     // mx x v x cv
inline constexpr long MVMVA_CASES_PER_COMBINATION_DIVISOR = 20; // MVMVA: cases / 20 of each combination

// 64 register values in capture order: data 0-31, then control 0-31.
using Registers = std::array<uint32_t, CAPTURE_REGISTERS>;

// One file of the suite: its name ("RTPS.json.gz") and its cases, one JSON
// text each; in format v2, the members of the file's object before "cases"
// (`head`: '{"format":...,"cases":').
struct SuiteFile {
    std::string name;
    std::vector<std::string> cases;
    std::string head;
};

// The file's whole text, one case a line: a JSON array (v1), or the object
// that `head` opens with the cases' array as its last member (v2).
std::string suite_text(const SuiteFile &file);

// "RTPS.json.gz" for a word of a recognised opcode.
std::string command_file_name(uint32_t word);
inline constexpr const char *REGISTERS_FILE = "registers.json.gz";
inline constexpr const char *DIVIDER_FILE = "divider.json.gz";

// The 64 reads of a record (MFC2, CFC2).
Registers read_all(const psx_gte_state &s);

// A command case: `initial` written after a reset, `word` run by this module.
// `final_reads`, when given, are the reads recorded instead of the module's
// (a capture's), and the case then carries no reads before the command.
std::string command_case(const std::string &name, const Registers &initial, uint32_t word,
                         const Registers *final_reads = nullptr);

// One operation of a register-move case.
struct Move {
    enum Kind { write_data, write_ctrl, read_data, read_ctrl } kind;
    int reg;        // 0-31
    uint32_t value; // the value written; a read's is what the module reads at that point
};

// A register-move case: `initial` written after a reset, then the moves, then
// the 64 reads (the module's, or `final_reads` when given).
std::string move_case(const std::string &name, const Registers &initial, const std::vector<Move> &moves,
                      const Registers *final_reads = nullptr);

// The generated files. Each draws from its own stream of the seed, so a file
// does not change when another's count does.
SuiteFile command_file(uint32_t opcode, uint64_t seed, long cases);
SuiteFile register_file(uint64_t seed, long cases);
SuiteFile divider_file(uint64_t seed, long cases);

// The cases of MVMVA's file for a count per command file: `cases` / 20 of each
// of the 64 combinations, rounded up (6,400 for 2,000).
long mvmva_cases(long cases);

// The cases of a capture file, by file: a case of the 64 writes, one command
// and the 64 reads goes to its command's file with the capture's reads as its
// final values; one of the 64 writes and the 64 reads, to the register-move
// file; cases of any other shape, or of an unrecognised opcode, are counted
// in `skipped`; a damaged case (capture_cases.h) is named in `damaged`,
// "Test 17 (line 2345): why", and counted in `damaged_cases` (damage of the
// file alone is named and not counted), and nothing should be written then.
// False, with `error`, when the file cannot be read or holds more than
// `limit` bytes.
bool suite_from_captures(const std::string &path, uint64_t limit, std::vector<SuiteFile> &files, long &skipped,
                         std::vector<std::string> &damaged, long &damaged_cases, std::string &error);

} // namespace psx::gte_support

#endif
