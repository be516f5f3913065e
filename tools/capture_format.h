// The register-capture format shared by gte-replay and gte-vectors.
//
//   -------------- GTE 0x01 RTPS (seed = ...)     opens a group of cases
//   Test N
//   > r[i] = 0xVALUE        64 writes: data 0-31 as r[0..31], control as r[32..63]
//   GTE 0x01 RTPS (sf=S, lm=L, tx=CV, vx=V, mx=MX)  optional, one command
//   < r[i] = 0xVALUE        64 reads after the command
#ifndef PSX_GTE_TOOLS_CAPTURE_FORMAT_H
#define PSX_GTE_TOOLS_CAPTURE_FORMAT_H

#include "psx/gte.h"

#include <cstdint>
#include <cstdio>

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

// The command word of a command line's fields (tx is MVMVA's cv, vx its v).
constexpr uint32_t command_word(uint32_t op, uint32_t sf, uint32_t lm, uint32_t tx, uint32_t vx, uint32_t mx) {
    return op | lm << 10 | tx << 13 | vx << 15 | mx << 17 | sf << 19;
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
