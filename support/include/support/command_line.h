// What the tools' command lines and outputs share: numbers as arguments, and
// standard output written byte for byte on every host.
#ifndef PSX_GTE_SUPPORT_COMMAND_LINE_H
#define PSX_GTE_SUPPORT_COMMAND_LINE_H

#include <cstdint>

namespace psx::gte_support {

// A whole unsigned number as strtoull reads it (decimal, 0x hex, 0 octal), at
// most `max`. strtoull would take "-1" as its maximum: a minus is refused.
bool parse_number(const char *text, unsigned long long max, unsigned long long &out);

// --max-input-size BYTES: a number above 0 into `limit`; false after a line
// on standard error ("TOOL: --max-input-size needs ...") when it is not one.
bool max_input_option(const char *tool, const char *value, uint64_t &limit);

// The same bytes on every host: no CR before each newline on Windows.
void binary_stdout();

} // namespace psx::gte_support

#endif
