// Capture files read case by case, each case whole or damaged. Every reader
// of the tools (gte-replay, gte-evidence, gte-check --captures, gte-suite
// --from-captures) takes cases from here, so that one set of rules tells a
// damaged case, whose lines cannot be trusted, from one that differs from
// this model:
//  - a line that does not parse damages its case; outside any case, the
//    stretch of lines up to the next Test line is one damaged case when it
//    holds a register or command line (a damaged Test line and its orphans),
//    else a damaged line of the file;
//  - when the file's first line is CAPTURE_HEADER_ALL, or it has no such
//    line and its first case reads back all 64 registers, every case must
//    read back all 64 after its last write or command;
//  - checksum lines (capture_checksum.h) must verify; once the first case has
//    one every case must, and the file must end with its "# cases" line;
//    a "# cases" line that does not verify is damage of the file, which adds
//    no case, but for cases it counts that the file lacks: those are missing;
//  - a file that ends inside a register or command line (no newline after
//    it) was cut there.
// A header line further on starts a new part, as when files are joined.
#ifndef PSX_GTE_SUPPORT_CAPTURE_CASES_H
#define PSX_GTE_SUPPORT_CAPTURE_CASES_H

#include "support/capture_format.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace psx::gte_support {

// The first line of a capture file: whether every case reads all 64 registers back.
inline constexpr const char *CAPTURE_HEADER_ALL = "# psx-gte-captures: read-backs all";
inline constexpr const char *CAPTURE_HEADER_PARTIAL = "# psx-gte-captures: read-backs partial";
// Whether a comment's text (after "#" and spaces) is a header line: each starts a new part of the file.
inline bool capture_header_comment(const std::string &text) { return text.rfind("psx-gte-captures:", 0) == 0; }

inline constexpr unsigned NO_GROUP = ~0u;

struct CapturedCase {
    std::string name;               // the Test line's text after "Test "
    long line = 0;                  // its Test line (damage outside a case: its first line)
    unsigned group = NO_GROUP;      // the opcode of the group line above it
    std::vector<CaptureLine> steps; // its writes, reads and commands, in order
    std::vector<std::string> comments; // its whole-line comments' texts (after "#"), checksum lines aside
    std::string damage;             // why it cannot be trusted ("line 80: ..." in a case); empty when whole
    bool outside = false;           // damage outside any case: lines no case holds, the file's checksum line
    // How many of the file's cases it stands for: 1 for a case and for lines
    // outside any case that hold a register or command line; 0 for damage of
    // the file alone (a line no case holds, a "# cases" line that does not
    // verify); N for N cases missing by the file's "# cases" line.
    long counts = 1;

    bool damaged() const { return !damage.empty(); }
    long reads() const;
    // "Test 17 (line 2345)", or "line 2345" outside any case.
    std::string where() const;
};

// A read of a case that gives another value in this model than the case records.
struct ReadDifference {
    int reg;
    uint32_t recorded, model;
};

// Runs a case's steps through this model from a cleared record (registers it
// does not write are 0), in order: each read that differs. `on_command`, when
// given, hears each command word with the record it runs on.
std::vector<ReadDifference> replay_case(const CapturedCase &c,
                                        const std::function<void(uint32_t, const psx_gte_state &)> &on_command = {});

// Reads a capture file, giving `take` each case once its last line is read
// (false from `take` stops). False, with a one-line `error` naming the file,
// when it cannot be opened or read or holds more than `limit` bytes; damage
// is a case's verdict, not an error.
bool read_capture_cases(const std::string &path, uint64_t limit, const std::function<bool(CapturedCase &)> &take,
                        std::string &error);
// The same from a stream, `name` standing for the file in messages.
bool read_capture_cases(std::istream &in, const std::string &name, uint64_t limit,
                        const std::function<bool(CapturedCase &)> &take, std::string &error);

} // namespace psx::gte_support

#endif
