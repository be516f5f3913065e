/*
 * Parses numeric options strictly, reporting a bad input limit on stderr, and readies stdout for
 * raw bytes.
 */
#include "support/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace psx::gte_support {

bool parse_number(const char *text, unsigned long long max, unsigned long long &out) {
    // strtoull accepts a minus sign and wraps, turning -1 into the largest value.
    if (std::strchr(text, '-') != nullptr)
        return false;
    char *end = nullptr;
    errno = 0;
    // Base 0 reads 0x10 as 16 and 010 as 8. A failed parse may still overwrite out.
    out = std::strtoull(text, &end, 0);
    return end != text && *end == '\0' && errno == 0 && out <= max;
}

bool max_input_option(const char *tool, const char *value, uint64_t &limit) {
    unsigned long long n = 0;
    if (value == nullptr || !parse_number(value, ~0ull, n) || n == 0) {
        std::fprintf(stderr, "%s: --max-input-size needs a number of bytes above 0%s%s%s\n", tool,
                     value != nullptr ? ", not '" : "", value != nullptr ? value : "", value != nullptr ? "'" : "");
        return false;
    }
    limit = n;
    return true;
}

void binary_stdout() {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

} // namespace psx::gte_support
