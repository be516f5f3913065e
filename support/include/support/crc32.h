// CRC-32 as zlib computes it (the reflected polynomial 0xEDB88320, all ones
// in and out): the checksum of capture files' checksum lines, which the
// tools verify where zlib is not built in too.
#ifndef PSX_GTE_SUPPORT_CRC32_H
#define PSX_GTE_SUPPORT_CRC32_H

#include <cstdint>
#include <string_view>

namespace psx::gte_support {

// The CRC-32 of the bytes that gave `crc` followed by `bytes` (0: none yet), as zlib's crc32(crc, ...).
uint32_t crc32_update(uint32_t crc, std::string_view bytes);

} // namespace psx::gte_support

#endif
