// Gzip through zlib, for the suite's files: written with a fixed header and
// level, so that the same text gives the same bytes (with one zlib version).
// Built only where zlib is found (target psx_gte_support_gzip).
#ifndef PSX_GTE_SUPPORT_GZIP_H
#define PSX_GTE_SUPPORT_GZIP_H

#include <cstdint>
#include <string>

namespace psx::gte_support {

// `text` as a gzip member: level 9, modification time 0, OS byte 3 (Unix) on every host.
std::string gzip(const std::string &text);

// Writes `text` gzipped to `path`; false when the file cannot be written.
bool write_gzip_file(const std::string &path, const std::string &text);

// One gzip stream inflated, in chunks, to at most `limit` bytes; false, with
// a one-line `error` naming `name`, when it is damaged, cut short, followed
// by other bytes, or inflates to more than `limit`.
bool gunzip(const std::string &bytes, const std::string &name, uint64_t limit, std::string &out, std::string &error);

// A file of at most `limit` bytes, inflated when it is gzip's (to at most
// `limit` bytes), as it is otherwise; false, with why in `error`, when it
// cannot be read or is damaged.
bool read_gzip_file(const std::string &path, uint64_t limit, std::string &out, std::string &error);

} // namespace psx::gte_support

#endif
