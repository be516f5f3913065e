// A suite file read back, format v1 (an array of cases) or v2 (an object
// with its write order and cases): the one strict reader of gte-suite's
// coverage table and conversion and of gte-check --suite.
#ifndef PSX_GTE_SUPPORT_SUITE_READER_H
#define PSX_GTE_SUPPORT_SUITE_READER_H

#include "support/suite.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace psx::gte_support {

struct SuiteCase {
    std::string name;
    std::vector<std::string> tags;    // v2
    bool has_before = false;          // v1 cases converted from captures have none
    Registers initial{}, before{}, final_reads{};
    uint32_t word = 0;                // command cases
    std::vector<Move> operations;     // register-move cases, each read's value what it must give
    uint32_t n = 0, d = 0, quotient = 0; // divider cases
};

struct SuiteRead {
    enum Kind { command, registers, divider } kind = command;
    int format = 1;
    std::string command_name; // a command file's command: v2's "command", the mnemonic of v1's first case
    std::array<int, CAPTURE_REGISTERS> write_order{}; // v1: data 0-31, then control 0-31
    std::vector<SuiteCase> cases;
};

// Reads a suite file's text (`name` standing for the file in messages);
// false, with why, when it is not a suite file of either format: a format or
// kind it does not name, a case of another shape than its kind's, a command
// file whose case words are not all of its command (UNRECOGNISED: of opcodes
// that run none), a write order that is not the 64 registers each once, no
// case at all.
bool parse_suite_text(const std::string &text, const std::string &name, SuiteRead &out, std::string &error);

// The same from a gzipped (or plain) file of at most `limit` bytes, inflated
// (psx_gte_support_gzip, where zlib is found).
bool read_suite_file(const std::string &path, uint64_t limit, SuiteRead &out, std::string &error);

} // namespace psx::gte_support

#endif
