// The register-capture format shared by gte-replay and gte-vectors.
//
//   -------------- GTE 0x01 RTPS (seed = ...)     opens a group of cases
//   Test N                  a new case: every register 0
//   > r[i] = 0xVALUE        a write: data 0-31 as r[0..31], control as r[32..63]
//   GTE 0x01 RTPS (sf=S, lm=L, tx=CV, vx=V, mx=MX)  a command
//   < r[i] = 0xVALUE        a read, and the value it must give
//
// Lines apply in order: captures write all 64 registers, run one command and
// read all 64 back, but a case may leave registers unwritten (they stay 0)
// and interleave writes, commands and reads. A command line may end in
// ", word=0xWORD)" to give the whole word, ignored bits included.
#ifndef PSX_GTE_TOOLS_CAPTURE_FORMAT_H
#define PSX_GTE_TOOLS_CAPTURE_FORMAT_H

#include "command_names.h"
#include "command_word.h"

#include "psx/gte.h"

#include <cstdint>
#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <io.h>
#define PSX_GTE_TOOLS_ISATTY(f) _isatty(_fileno(f))
#else
#include <unistd.h>
#define PSX_GTE_TOOLS_ISATTY(f) isatty(fileno(f))
#endif

namespace psx_gte_tools {

inline constexpr int CAPTURE_REGISTERS = 64; // r[0..31] data, r[32..63] control

inline void write_register(psx_gte_state &s, int r, uint32_t v) {
    if (r < 32)
        psx_gte_write_data(&s, r, v);
    else
        psx_gte_write_ctrl(&s, r - 32, v);
}

inline uint32_t read_register(const psx_gte_state &s, int r) {
    return r < 32 ? psx_gte_read_data(&s, r) : psx_gte_read_ctrl(&s, r - 32);
}

inline const char *register_name(int r) {
    return r < 32 ? psx_gte_data_register_name(r) : psx_gte_control_register_name(r - 32);
}


// One line of a capture file.
struct CaptureLine {
    enum Kind { blank, group, test, write, read, command, end, bad };
    Kind kind = blank;
    unsigned op = 0;      // group, command: the opcode
    std::string name;     // group, command: the mnemonic; test: the case's name
    int reg = 0;          // write, read: 0-63
    uint32_t value = 0;   // write, read
    uint32_t word = 0;    // command: the command word
    const char *error = nullptr; // bad: why
};

inline CaptureLine parse_capture_line(const std::string &line) {
    CaptureLine out;
    char name[32] = {};
    int r = 0;
    unsigned v = 0;
    auto bad = [&](const char *why) {
        out.kind = CaptureLine::bad;
        out.error = why;
        return out;
    };
    auto reg = [&](CaptureLine::Kind kind) {
        if (r < 0 || r >= CAPTURE_REGISTERS)
            return bad("register number out of range");
        out.kind = kind;
        out.reg = r;
        out.value = v;
        return out;
    };
    if (line.rfind("----", 0) == 0) {
        const size_t at = line.find("GTE ");
        if (at == std::string::npos || std::sscanf(line.c_str() + at, "GTE 0x%x %31s", &out.op, name) != 2)
            return bad("group header without opcode");
        out.kind = CaptureLine::group;
        out.name = name;
    } else if (line.rfind("Test ", 0) == 0) {
        out.kind = CaptureLine::test;
        out.name = line.substr(5);
    } else if (std::sscanf(line.c_str(), "> r[%d] = 0x%x", &r, &v) == 2) {
        return reg(CaptureLine::write);
    } else if (std::sscanf(line.c_str(), "< r[%d] = 0x%x", &r, &v) == 2) {
        return reg(CaptureLine::read);
    } else if (line.rfind("GTE 0x", 0) == 0) {
        unsigned sf = 0, lm = 0, cv = 0, vec = 0, mx = 0, word = 0;
        int end = 0;
        if (std::sscanf(line.c_str(), "GTE 0x%x %31s (sf=%u, lm=%u, tx=%u, vx=%u, mx=%u%n", &out.op, name, &sf, &lm,
                        &cv, &vec, &mx, &end) != 7)
            return bad("malformed command line");
        if (out.op > OPCODE.mask || sf > 1 || lm > 1 || cv > 3 || vec > 3 || mx > 3)
            return bad("command field out of range");
        out.word = command_word(out.op, sf, lm, cv, vec, mx);
        if (std::sscanf(line.c_str() + end, ", word=0x%x", &word) == 1) {
            if (OPCODE.of(word) != out.op)
                return bad("command word does not match its opcode");
            out.word = word;
        }
        out.kind = CaptureLine::command;
        out.name = name;
    } else if (line.rfind("====", 0) == 0) {
        out.kind = CaptureLine::end;
    } else if (!line.empty()) {
        return bad("unrecognised line");
    }
    return out;
}

// A write ('>') or read ('<') line, as parse_capture_line reads it.
inline std::string capture_register_line(char direction, int r, uint32_t v) {
    char text[40];
    std::snprintf(text, sizeof text, "%c r[%d] = 0x%08x\n", direction, r, v);
    return text;
}

// A command line, its fields from the word; ", word=" gives the whole word
// when it has ignored bits set.
inline std::string capture_command_line(uint32_t word) {
    const uint32_t op = OPCODE.of(word);
    const std::string name = mnemonic(op);
    char text[160];
    int n = std::snprintf(text, sizeof text, "GTE 0x%02x %s (sf=%u, lm=%u, tx=%u, vx=%u, mx=%u", op,
                          name.empty() ? "UNRECOGNISED" : name.c_str(), SF.of(word), LM.of(word), CV.of(word),
                          V.of(word), MX.of(word));
    if (word != command_word(op, SF.of(word), LM.of(word), CV.of(word), V.of(word), MX.of(word)))
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ", word=0x%08x", word);
    std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ")\n");
    return text;
}

// A progress line on standard error, only when it is a terminal.
class Progress {
  public:
    explicit Progress(const char *what) : what_(what), shown_(PSX_GTE_TOOLS_ISATTY(stderr) != 0) {}
    void update(long done) {
        if (shown_ && done % 256 == 0)
            std::fprintf(stderr, "\r%s: %ld cases", what_, done);
    }
    ~Progress() {
        if (shown_)
            std::fprintf(stderr, "\r\033[K");
    }

  private:
    const char *what_;
    bool shown_;
};

} // namespace psx_gte_tools

#endif
