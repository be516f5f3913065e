// What the tools' command lines and outputs share: numbers as arguments, and
// standard output written byte for byte on every host.
#ifndef PSX_GTE_TOOLS_COMMAND_LINE_H
#define PSX_GTE_TOOLS_COMMAND_LINE_H

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace psx_gte_tools {

// A whole unsigned number as strtoull reads it (decimal, 0x hex, 0 octal), at
// most `max`. strtoull would take "-1" as its maximum: a minus is refused.
inline bool parse_number(const char *text, unsigned long long max, unsigned long long &out) {
    if (std::strchr(text, '-') != nullptr)
        return false;
    char *end = nullptr;
    errno = 0;
    out = std::strtoull(text, &end, 0);
    return end != text && *end == '\0' && errno == 0 && out <= max;
}

// The same bytes on every host: no CR before each newline on Windows.
inline void binary_stdout() {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

} // namespace psx_gte_tools

#endif
