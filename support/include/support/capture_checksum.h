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

// What a comment's text (after "#" and the spaces after it) is to the
// readers: a case's checksum line, the file's, one that starts as either but
// does not read ("crc32 0x12"), or any other comment ("cases where IR1
// saturates").
struct ChecksumComment {
    enum Kind { none, of_case, of_file, malformed } kind = none;
    long cases = 0; // of_file: N
    uint32_t crc = 0;
};
ChecksumComment checksum_comment(const std::string &text);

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
