#include "support/capture_checksum.h"

#include "support/crc32.h"

#include <cstdio>

namespace psx::gte_support {

void CaptureChecksum::add_line(std::string_view line) {
    case_ = crc32_update(crc32_update(case_, line), "\n");
    file_ = crc32_update(crc32_update(file_, line), "\n");
}

uint32_t CaptureChecksum::end_case() {
    const uint32_t crc = case_;
    case_ = 0;
    cases_ += 1;
    return crc;
}

std::string CaptureChecksum::case_line(uint32_t crc) {
    char text[32];
    std::snprintf(text, sizeof text, "# crc32 0x%08x\n", static_cast<unsigned>(crc));
    return text;
}

std::string CaptureChecksum::file_line(long cases, uint32_t crc) {
    char text[64];
    std::snprintf(text, sizeof text, "# cases %ld crc32 0x%08x\n", cases, static_cast<unsigned>(crc));
    return text;
}

} // namespace psx::gte_support
