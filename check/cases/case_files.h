// The files a run reads its cases from: capture files (the format gte-replay
// reads), files of the JSON suite, and traces of a host's coprocessor traffic.
//
// A trace is text, one operation per line, as a CPU issues them:
//   mtc2 REG VALUE   write data register REG (0-31 or its name, e.g. SXYP)
//   ctc2 REG VALUE   write control register REG (0-31 or its name, e.g. FLAG)
//   mfc2 REG         read data register REG
//   cfc2 REG         read control register REG
//   cop2 WORD        run a command word
//   unr N D          the divider alone: unr_divide(N, D) (how a divider finding is saved)
// Numbers are decimal or 0x-prefixed hex; '#' starts a comment; blank lines
// are skipped.
#ifndef PSX_GTE_CHECK_CASE_FILES_H
#define PSX_GTE_CHECK_CASE_FILES_H

#include "cases/program.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace psx::gte_check {

struct CaptureCase {
    Case c;                        // its writes, commands and reads
    std::vector<uint32_t> expected; // what its reads must give
    unsigned group = 0;            // the group header's opcode (0x40: register moves)
    std::string origin;            // "Test 17 (line 2345)"
    std::string damage;            // a damaged case (support/capture_cases.h): why; not run
    uint64_t counts = 1;           // damaged: the file's cases it stands for (0: damage of the file alone)
    std::string found;             // a saved finding's case: its "# found: crashed" or "# found: hung" comment
};

// False with a one-line `error` naming the line when the file cannot be
// used; each reads at most `limit` bytes (after inflating).
bool read_captures(const std::string &path, uint64_t limit, std::vector<CaptureCase> &cases, std::string &error);
// A file of the JSON suite (v1 or v2, gzipped where this checker has zlib),
// read as strictly as gte-suite reads it: each case's initial writes in the
// file's write order, the reads before the command, the command or moves,
// the reads after; a divider case's division.
bool read_suite(const std::string &path, uint64_t limit, std::vector<CaptureCase> &cases, std::string &error);
bool read_trace(const std::string &path, uint64_t limit, std::vector<Op> &steps, std::vector<long> &lines,
                std::string &error);

// The same from a stream, `name` standing for the file in messages.
bool parse_captures(std::istream &in, const std::string &name, uint64_t limit, std::vector<CaptureCase> &cases,
                    std::string &error);
bool parse_trace(std::istream &in, const std::string &name, uint64_t limit, std::vector<Op> &steps,
                 std::vector<long> &lines, std::string &error);

// The trace line of one step, "cop2 0x00080001", as parse_trace reads it.
std::string trace_text(const Op &op);

} // namespace psx::gte_check

#endif
