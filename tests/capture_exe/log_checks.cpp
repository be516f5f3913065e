/*
 * Judges a printed log by its own checksum lines, and separately computes the records that a
 * listed case should produce. The log is read line by line: a "Test" line opens a case, its text
 * is gathered until a "# crc32" line closes it, and each closed case is folded into a running CRC
 * that the "# cases" line must match. Problems are collected and reading goes on, so one damaged
 * case does not hide the next.
 */
#include "log_checks.h"

#include "support/capture_format.h"

#include <cstdio>
#include <sstream>
#include <zlib.h>

namespace psx::capture_exe::test {

std::vector<std::string> checksum_problems(const std::string &log, size_t &cases) {
    std::vector<std::string> out;
    std::istringstream in(log);
    std::string line, lines; // the case's lines so far
    bool open = false, last_read = false, ended = false;
    uLong file = crc32(0, Z_NULL, 0);
    cases = 0;
    for (long n = 1; std::getline(in, line); ++n) {
        const std::string where = "line " + std::to_string(n) + ": ";
        if (ended)
            out.push_back(where + "after the file's checksum line");
        if (n == 1 && line != "# psx-gte-captures: read-backs all")
            out.push_back(where + "not the header line");
        unsigned long long count = 0;
        unsigned crc = 0;
        char tail = 0;
        if (line.rfind("Test ", 0) == 0) {
            if (open)
                out.push_back(where + "a case before the last one's checksum");
            open = true;
            // Cleared before the "Test" line falls through to the gathering below, so that line is
            // the first under the case's CRC.
            lines.clear();
        } else if (std::sscanf(line.c_str(), "# crc32 0x%8x%c", &crc, &tail) == 1 && line.size() == 18) {
            // One conversion means nothing follows the digits, and 18 characters are the 10 of "#
            // crc32 0x" plus all 8 digits.
            if (!open || !last_read)
                out.push_back(where + "a checksum not after a case's last read-back");
            const uLong computed = crc32(0, reinterpret_cast<const Bytef *>(lines.data()), static_cast<uInt>(lines.size()));
            if (computed != crc)
                out.push_back(where + "the case's CRC-32 is not its lines'");
            // Chained from the computed text, not from the printed CRC, so it equals one CRC over
            // all closed cases' lines joined.
            file = crc32(file, reinterpret_cast<const Bytef *>(lines.data()), static_cast<uInt>(lines.size()));
            open = false;
            cases += 1;
            continue;
        } else if (std::sscanf(line.c_str(), "# cases %llu crc32 0x%8x%c", &count, &crc, &tail) == 2) {
            if (count != cases || crc != file)
                out.push_back(where + "the file's count or CRC-32 is not its cases'");
            ended = true;
            continue;
        }
        if (open) {
            lines += line + "\n";
            last_read = line.rfind("< r[", 0) == 0;
        }
    }
    if (!ended)
        out.push_back("no \"# cases N crc32\" line at the end");
    return out;
}

Record model_record(const ListedCase &c, uint32_t index) {
    psx_gte_state s;
    psx_gte_reset(&s);
    // Order matters, as a write to one GTE register can change another; comment lines are passed
    // over.
    for (const ListedCase::Line &l : c.lines)
        if (l.write)
            gte_support::write_register(s, l.reg, l.value);
    if (c.has_command)
        psx_gte_command(&s, c.command);
    Record r;
    r.index = index;
    for (int k = 0; k < READ_BACKS; ++k)
        r.reads[static_cast<size_t>(k)] = gte_support::read_register(s, k);
    return r;
}

} // namespace psx::capture_exe::test
