// Format v2 of the language-neutral test suite (suite/README.md): the order a
// runner writes the 64 registers in, and a command or register-move case as
// JSON. gte-suite writes the files; gte-check writes its findings' cases so.
#ifndef PSX_GTE_SUPPORT_SUITE_V2_H
#define PSX_GTE_SUPPORT_SUITE_V2_H

#include "support/suite.h"
#include "support/suite_reach.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace psx::gte_support {

inline constexpr const char *SUITE_V2_FORMAT = "psx-gte-suite/2";
// The generators' revision, which the manifest records: raised whenever the
// same seed and count would give other cases.
inline constexpr int SUITE_V2_GENERATOR = 1;

// Bits 25-31 of every COP2 command instruction as the CPU fetches it: the
// coprocessor-2 opcode 010010 and bit 25 set. The coprocessor reads bits 0-24.
inline constexpr uint32_t COP2_COMMAND = 0x4A000000u;
inline constexpr uint32_t COP2_COMMAND_MASK = 0xFE000000u;

inline constexpr const char *UNRECOGNISED_FILE = "unrecognised.json.gz";
inline constexpr const char *NAMES_FILE = "names.json";
inline constexpr const char *MANIFEST_FILE = "manifest.json";
inline constexpr int UNRECOGNISED_OPCODES = 42;

// The 64 registers (data 0-31, control as 32-63) in the order a v2 runner
// writes them. SXYP pushes the screen FIFO and IRGB sets IR1-IR3, so both go
// first: the writes after them then set SXY0-SXY2 and IR1-IR3 to any value.
// ORGB and LZCR ignore writes, and LZCS sets only LZCR: anywhere serves.
inline constexpr std::array<int, CAPTURE_REGISTERS> SUITE_V2_WRITE_ORDER = [] {
    std::array<int, CAPTURE_REGISTERS> order{};
    size_t n = 0;
    order[n++] = PSX_GTE_SXYP;
    order[n++] = PSX_GTE_IRGB;
    for (int r = 0; r < CAPTURE_REGISTERS; ++r)
        if (r != PSX_GTE_SXYP && r != PSX_GTE_IRGB)
            order[n++] = r;
    return order;
}();

// A record after a reset with `initial` written in SUITE_V2_WRITE_ORDER.
psx_gte_state suite_v2_loaded(const Registers &initial);

// A v2 command case: `initial` written in the write order, `before` the 64
// reads then, `word` run by this module, `final` the 64 reads after it,
// `cycles`, and for RTPS and RTPT the vertex hook's calls.
std::string command_case_v2(const std::string &name, const std::vector<std::string> &tags, const Registers &initial,
                            uint32_t word);

// A v2 register-move case: `initial` and `before` as for a command case, then
// the moves (each read's value what this module reads there), then `final`.
std::string move_case_v2(const std::string &name, const std::vector<std::string> &tags, const Registers &initial,
                         const std::vector<Move> &moves);

// What a v2 file's object holds before its cases ('{"format":...,"cases":'),
// for a SuiteFile's `head`: its kind ("command", "registers", "divider"), the
// command's mnemonic for a command file (null otherwise), and the write order
// but in a divider file. suite_text() then writes the whole file.
std::string suite_v2_head(const char *kind, const char *command);

// The v2 files. Each draws from its own stream of the seed. A command file
// holds `cases` cases drawn in turn from its sources, then the cases aimed at
// each target of targets_of() that those leave under 1.5 times its floor,
// picked from a pool of candidates; `reach` gets what the whole pool reached
// (what names.json says the command can set and reach). MVMVA draws
// mvmva_cases(cases), its 64 combinations in turn.
SuiteFile command_file_v2(uint32_t opcode, uint64_t seed, long cases, CommandReach &reach);
// What the pool of command_file_v2 reaches, without the file.
CommandReach command_reach(uint32_t opcode, uint64_t seed, long cases);
// The 42 opcodes that run no command, cases / 42 (rounded up) each.
SuiteFile unrecognised_file_v2(uint64_t seed, long cases);
SuiteFile register_file_v2(uint64_t seed, long cases);
SuiteFile divider_file_v2(uint64_t seed, long cases);

// names.json: every register's and FLAG bit's name, and per command its
// cycles, fields, the registers it reads and writes and what `reach` says it
// can set and reach.
std::string names_json(const std::map<uint32_t, CommandReach> &reach);

// What names.json says each command reaches: false, with why, when the text is not such a file.
bool reach_from_names(const std::string &text, std::map<uint32_t, CommandReach> &reach, std::string &error);

// One file as written, for the manifest.
struct WrittenFile {
    std::string name;
    long cases;         // 0 for names.json
    size_t bytes;
    std::string sha256; // of the bytes as written
};
std::string manifest_json(const std::vector<WrittenFile> &files, uint64_t seed, long cases);

} // namespace psx::gte_support

#endif
