// The checksum lines of a capture file, which a console program prints and
// every reader verifies:
//
//   # crc32 0xXXXXXXXX             right after a case's last '<' line: the
//                                  CRC-32 of the case's lines from "Test"
//                                  through that line, each ending in one "\n"
//   # cases N crc32 0xXXXXXXXX     at the end of the file: N cases, and the
//                                  CRC-32 of all their lines so taken, in order
//
// A CR before a newline is dropped before checking. The CRC-32 is zlib's.
#ifndef PSX_GTE_SUPPORT_CAPTURE_CHECKSUM_H
#define PSX_GTE_SUPPORT_CAPTURE_CHECKSUM_H

#include <cstdint>
#include <string>
#include <string_view>

namespace psx::gte_support {

class CaptureChecksum {
  public:
    // A line of the current case (from its Test line through its last '<' line), without its newline.
    void add_line(std::string_view line);
    // The current case's checksum; the next line added starts the next case.
    uint32_t end_case();
    // The cases ended so far, and the checksum of all their lines.
    long cases() const { return cases_; }
    uint32_t file() const { return file_; }

    // "# crc32 0x0badcafe\n" and "# cases 3 crc32 0x01234567\n".
    static std::string case_line(uint32_t crc);
    static std::string file_line(long cases, uint32_t crc);

  private:
    uint32_t case_ = 0, file_ = 0;
    long cases_ = 0;
};

} // namespace psx::gte_support

#endif
