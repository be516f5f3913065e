// A suite file read back, format v1 (an array of cases) or v2 (an object
// with its write order and cases), for gte-suite's coverage table and its
// conversion to the capture format.
#ifndef PSX_GTE_SUPPORT_SUITE_READER_H
#define PSX_GTE_SUPPORT_SUITE_READER_H

#include "support/suite.h"

#include <array>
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
    std::array<int, CAPTURE_REGISTERS> write_order{}; // v1: data 0-31, then control 0-31
    std::vector<SuiteCase> cases;
};

// Reads a gzipped (or plain) suite file; false, with why, when it cannot be
// read or is not a suite file of either format.
bool read_suite_file(const std::string &path, SuiteRead &out, std::string &error);

} // namespace psx::gte_support

#endif
