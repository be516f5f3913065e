// The memh vector format for HDL testbenches (support/memh.h).
#include "support/memh.h"

#include "support/suite_v2.h"

#include <cstdio>

namespace psx::gte_support {
namespace {

void append_word(std::string &line, uint32_t v) {
    // Eight digits and the terminating null. The zero padding gives every word the same width,
    // which a reader needs to split the line by position.
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", v);
    line += digits;
}

} // namespace

// The line starts with // so that $readmemh skips it as a comment. Its register list comes from
// the same array memh_line() loops over, so the two cannot disagree.
std::string memh_layout_line() {
    std::string line = "// psx-gte memh: a case a line, " + std::to_string(MEMH_BITS) + "-bit words of " +
                       std::to_string(MEMH_DIGITS) +
                       " hex digits, most significant first: the 64 values written after a reset, to r[";
    for (size_t i = 0; i < SUITE_V2_WRITE_ORDER.size(); ++i)
        line += (i == 0 ? "" : " ") + std::to_string(SUITE_V2_WRITE_ORDER[i]);
    line += "] in that order; the command word; the 64 values read after it, r[0] to r[63]"
            " (r[0-31] data registers, r[32-63] control registers 0-31)\n";
    return line;
}

// The initial values go out in write order but the reads in register order. With the command word
// between them that makes 64 + 1 + 64 = 129 words.
std::string memh_line(const Registers &initial, uint32_t word, const Registers &reads) {
    std::string line;
    line.reserve(MEMH_DIGITS + 1);
    for (const int r : SUITE_V2_WRITE_ORDER)
        append_word(line, initial[static_cast<size_t>(r)]);
    append_word(line, word);
    for (const uint32_t v : reads)
        append_word(line, v);
    line += '\n';
    return line;
}

std::string memh_case(const Registers &initial, uint32_t word) {
    // The command runs on a state loaded from `initial`, which itself stays unchanged for the
    // first half of the line.
    psx_gte_state s = suite_v2_loaded(initial);
    psx_gte_command(&s, word);
    return memh_line(initial, word, read_all(s));
}

} // namespace psx::gte_support
