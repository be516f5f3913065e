// The log the console program prints, as templates: bytes printed as they
// are but for a few codes below 0x07 that stand for what only the console
// knows (read-backs, checksums) or what the program formats from its data
// (write lines). The program interprets them in MIPS code; print() here does
// the same on the host, for a memory dump's records and the printed size.
//
// Checksums: a case's "# crc32 0xXXXXXXXX" line is the CRC-32 (zlib's) of its
// lines from "Test" through its last "<" line, each ending in one '\n'; the
// file's last line "# cases N crc32 0xXXXXXXXX" is the CRC-32 of those same
// lines of all N cases, one case after another in the order printed.
#ifndef PSX_GTE_CAPTURE_EXE_PRINTED_LOG_H
#define PSX_GTE_CAPTURE_EXE_PRINTED_LOG_H

#include "capture_exe/case_list.h"

#include <array>
#include <cstdint>
#include <string>

namespace psx::capture_exe {

enum TemplateCode : unsigned char {
    TPL_END = 0x00,        // the template ends
    TPL_WRITES = 0x01,     // then a byte k (1-255): the case's next k write lines, each "> r[R] = 0xVVVVVVVV\n"
    TPL_WRITE_OPEN = 0x02, // the next write line without its '\n': its comment follows as text
    TPL_READS = 0x03,      // the 64 read-back lines "< r[I] = 0xVVVVVVVV\n"
    TPL_CRC_BEGIN = 0x04,  // the case's checksummed lines begin
    TPL_CRC_LINE = 0x05,   // they end: "# crc32 0xXXXXXXXX\n"
    TPL_FILE_CRC = 0x06,   // the CRC-32 of every case's checksummed lines so far, 8 hex digits
    TPL_CODES = 0x07,      // bytes below this are codes; the case list refuses them in text
};

inline constexpr int READ_BACKS = 64;
// A case's record in RAM: its index in the whole list, then its 64 read-backs, u32 little-endian.
inline constexpr uint32_t RECORD_BYTES = 4 * (1 + READ_BACKS);
struct Record {
    uint32_t index = 0;
    std::array<uint32_t, READ_BACKS> reads{};
};

// What the program prints for a case: the lines before it, "Test NAME", its
// comments and writes in order, its command line, the read-backs and the checksum line.
std::string case_template(const ListedCase &c);

// The first lines of a part's log: the file header line, where its records
// are, which part of how many it is, and (when the part starts within a
// group) the group line.
std::string header_template(const ListedCase &first, uint32_t records_address, size_t cases, size_t first_index,
                            size_t total, int part, int parts);

// The last: the lines after the list's last case (`after`, in the last part
// alone), then "# cases N crc32 0x...".
std::string footer_template(const std::string &after, size_t cases);

// Prints templates as the program does, keeping its two checksums.
class LogPrinter {
  public:
    // `c` gives the write lines, `record` the read-backs (either null where the template asks for none).
    void print(const std::string &tpl, const ListedCase *c, const Record *record);
    const std::string &text() const { return text_; }

  private:
    std::string text_;
    size_t crc_from_ = std::string::npos; // where the case's checksummed lines began
    uint32_t file_crc_ = 0;
};

} // namespace psx::capture_exe

#endif
