// What the tests ask of a printed log, apart from the program that wrote it:
// its checksum lines verified with zlib's CRC-32, and the records this model
// gives for a list's cases.
#ifndef PSX_GTE_TESTS_LOG_CHECKS_H
#define PSX_GTE_TESTS_LOG_CHECKS_H

#include "capture_exe/case_list.h"
#include "capture_exe/printed_log.h"

#include <string>
#include <vector>

namespace psx::capture_exe::test {

// Every way the log fails its checksums: a first line other than the header
// line, a case's "# crc32" line that is not the CRC-32 of its lines from
// "Test" through its last "<" line, or a last line "# cases N crc32" whose N or
// CRC-32 (of those lines of all cases, in order) is not the log's. `cases`: the cases seen.
std::vector<std::string> checksum_problems(const std::string &log, size_t &cases);

// A case run on this model: its writes in order, its command, the 64 registers read back.
Record model_record(const ListedCase &c, uint32_t index);

} // namespace psx::capture_exe::test

#endif
