// The register-capture format that gte-replay, gte-vectors and the checker
// read and write.
//
//   -------------- GTE 0x01 RTPS (seed = ...)     opens a group of cases
//   Test N                  a new case: every register 0
//   > r[i] = 0xVALUE        a write: data 0-31 as r[0..31], control as r[32..63]
//   GTE 0x01 RTPS (sf=S, lm=L, tx=CV, vx=V, mx=MX)  a command
//   < r[i] = 0xVALUE        a read, and the value it must give
//   # text                  a comment, anywhere; a register or command line
//                           may also end in "# text"
//
// Lines apply in order: captures write all 64 registers, run one command and
// read all 64 back, but a case may leave registers unwritten (they stay 0)
// and interleave writes, commands and reads. A command line may end in
// ", word=0xWORD)" to give the whole word, ignored bits included.
#ifndef PSX_GTE_SUPPORT_CAPTURE_FORMAT_H
#define PSX_GTE_SUPPORT_CAPTURE_FORMAT_H

#include "psx/gte.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace psx::gte_support {

inline constexpr int CAPTURE_REGISTERS = 64; // r[0..31] data, r[32..63] control

// Register r of the 64, through the module's moves, and its name.
void write_register(psx_gte_state &s, int r, uint32_t v);
uint32_t read_register(const psx_gte_state &s, int r);
const char *register_name(int r);

// One line of a capture file.
struct CaptureLine {
    enum Kind { blank, group, test, write, read, command, end, comment, bad };
    Kind kind = blank;
    unsigned op = 0;      // group, command: the opcode
    std::string name;     // group, command: the mnemonic; test: the case's name
    int reg = 0;          // write, read: 0-63
    uint32_t value = 0;   // write, read
    uint32_t word = 0;    // command: the command word
    std::string comment_text; // comment, and a register or command line's trailing "# text": the text
    std::string error;    // bad: why
};

// Reads one line (its newline, and a CR before it, already dropped). A group
// or command line must name its opcode as capture_name does.
CaptureLine parse_capture_line(const std::string &line);

// What group and command lines call an opcode: its mnemonic, "UNRECOGNISED"
// for one that runs no command, "---" for the register moves' group (0x40).
std::string capture_name(unsigned op);

// Reads a capture file line by line (a CR before a newline dropped), giving
// `take` each line parsed and its number, until it returns false or 256 MiB
// are read. False when the file cannot be opened. Lines alone: the tools read
// cases, with their verdicts, through capture_cases.h.
bool read_capture_file(const std::string &path, const std::function<bool(const CaptureLine &, long)> &take);
// The same from a stream already open.
void read_capture_stream(std::istream &in, const std::function<bool(const CaptureLine &, long)> &take);

// A write ('>') or read ('<') line, as parse_capture_line reads it, with
// "   # comment" after the value when one is given.
std::string capture_register_line(char direction, int r, uint32_t v, const char *comment = nullptr);

// A command line, its fields from the word; ", word=" gives the whole word
// when it has ignored bits set.
std::string capture_command_line(uint32_t word);

} // namespace psx::gte_support

#endif
