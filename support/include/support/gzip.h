// Gzip through zlib, for the suite's files: written with a fixed header and
// level, so that the same text gives the same bytes (with one zlib version).
// Built only where zlib is found (target psx_gte_support_gzip).
#ifndef PSX_GTE_SUPPORT_GZIP_H
#define PSX_GTE_SUPPORT_GZIP_H

#include <string>

namespace psx::gte_support {

// `text` as a gzip member: level 9, modification time 0, OS byte 3 (Unix) on every host.
std::string gzip(const std::string &text);

// Writes `text` gzipped to `path`; false when the file cannot be written.
bool write_gzip_file(const std::string &path, const std::string &text);

// The whole decompressed content of a gzip (or plain) file; false when it
// cannot be read or is damaged, with why in `error`.
bool read_gzip_file(const std::string &path, std::string &out, std::string &error);

} // namespace psx::gte_support

#endif
