// What the tools' command lines and outputs share: numbers as arguments, and
// standard output written byte for byte on every host.
#ifndef PSX_GTE_SUPPORT_COMMAND_LINE_H
#define PSX_GTE_SUPPORT_COMMAND_LINE_H

namespace psx::gte_support {

// A whole unsigned number as strtoull reads it (decimal, 0x hex, 0 octal), at
// most `max`. strtoull would take "-1" as its maximum: a minus is refused.
bool parse_number(const char *text, unsigned long long max, unsigned long long &out);

// The same bytes on every host: no CR before each newline on Windows.
void binary_stdout();

} // namespace psx::gte_support

#endif
