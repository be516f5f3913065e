// Format v2 of the language-neutral test suite (suite/README.md): the order a
// runner writes the 64 registers in, and a command or register-move case as
// JSON. gte-suite writes the files; gte-check writes its findings' cases so.
#ifndef PSX_GTE_SUPPORT_SUITE_V2_H
#define PSX_GTE_SUPPORT_SUITE_V2_H

#include "support/suite.h"

#include <array>
#include <string>
#include <vector>

namespace psx::gte_support {

inline constexpr const char *SUITE_V2_FORMAT = "psx-gte-suite/2";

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

} // namespace psx::gte_support

#endif
