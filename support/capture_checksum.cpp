/*
 * Recognizes the checksum comments of a capture log and computes and prints the values they carry.
 * CaptureChecksum runs two CRC-32 sums over the same lines: one that end_case returns and clears,
 * and one that runs on through the file. Lines must be added in file order.
 */
#include "support/capture_checksum.h"

#include "support/crc32.h"

#include <cstdio>

namespace psx::gte_support {
namespace {

// Accepts 0x and eight digits that end the text, nothing shorter or longer. The size test comes
// first because compare throws when at lies past the end.
bool hex8(const std::string &text, size_t at, uint32_t &out) {
    if (text.size() != at + 10 || text.compare(at, 2, "0x") != 0)
        return false;
    out = 0;
    for (size_t i = at + 2; i < text.size(); ++i) {
        const char c = text[i];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            return false;
        out = out << 4 | static_cast<uint32_t>(d);
    }
    return true;
}

} // namespace

// A comment is a checksum line when it starts as one ("crc32 0x", "cases N crc32"); other comments may say anything.
ChecksumComment checksum_comment(const std::string &text) {
    ChecksumComment out;
    if (text == "crc32" || text.rfind("crc32 0x", 0) == 0) {
        out.kind = hex8(text, 6, out.crc) ? ChecksumComment::of_case : ChecksumComment::malformed;
    } else if (text.rfind("cases ", 0) == 0) {
        size_t at = 6;
        // Reads ten digits at most; an eleventh makes the next test fail, and the line counts as a
        // plain comment.
        while (at < text.size() && at < 16 && text[at] >= '0' && text[at] <= '9')
            out.cases = out.cases * 10 + (text[at++] - '0');
        if (at == 6 || text.compare(at, 6, " crc32") != 0)
            return ChecksumComment{}; // "# cases where IR1 saturates": a comment
        out.kind = text.compare(at, 7, " crc32 ") == 0 && hex8(text, at + 7, out.crc) ? ChecksumComment::of_file
                                                                                     : ChecksumComment::malformed;
    }
    return out;
}

void CaptureChecksum::add_line(std::string_view line) {
    // The newline marks where lines end, so "ab", "c" and "a", "bc" sum differently.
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
