// SHA-256 (FIPS 180-4) of a byte string, as lowercase hex: the suite's
// manifest lists each file's so that a runner can check what it read, and a
// checker's report its adapter library's.
#ifndef PSX_GTE_SUPPORT_SHA256_H
#define PSX_GTE_SUPPORT_SHA256_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace psx::gte_support {

std::string sha256_hex(std::string_view bytes);

// The same over bytes that come in pieces (a file read in chunks).
class Sha256 {
  public:
    void update(std::string_view bytes);
    std::string hex(); // ends it

  private:
    std::array<uint32_t, 8> h_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char block_[64] = {};
    size_t filled_ = 0;
    uint64_t length_ = 0;
};

// A file's, read in chunks; "" when it cannot be read.
std::string sha256_file_hex(const std::string &path);

} // namespace psx::gte_support

#endif
