// SHA-256 (FIPS 180-4) of a byte string, as lowercase hex: the suite's
// manifest lists each file's so that a runner can check what it read.
#ifndef PSX_GTE_SUPPORT_SHA256_H
#define PSX_GTE_SUPPORT_SHA256_H

#include <string>
#include <string_view>

namespace psx::gte_support {

std::string sha256_hex(std::string_view bytes);

} // namespace psx::gte_support

#endif
