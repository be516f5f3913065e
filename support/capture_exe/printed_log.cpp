/*
 * Builds the templates of a log and expands them into text. The builders mix literal text with
 * codes for what is filled in at printing; LogPrinter walks a template byte by byte, takes write
 * lines from the case and read-backs from the record, and appends to one growing text. Its file
 * checksum carries over from call to call, so one printer must get the header, the cases and the
 * footer in order.
 */
#include "capture_exe/printed_log.h"

#include "support/capture_format.h"

#include <cstdio>
#include <stdexcept>
#include <vector>
#include <zlib.h>

namespace psx::capture_exe {
namespace {

using gte_support::capture_command_line;
using gte_support::capture_register_line;

std::string hex8(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

uint32_t crc_of(uint32_t crc, const char *bytes, size_t n) {
    return static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef *>(bytes), static_cast<uInt>(n)));
}

} // namespace

std::string case_template(const ListedCase &c) {
    std::string t = c.before;
    t += static_cast<char>(TPL_CRC_BEGIN);
    t += "Test " + c.name + "\n";
    int run = 0; // plain write lines not yet in the template
    auto flush = [&] {
        // The count is a single byte, so a long run is split: 300 lines become a code with 255 and
        // one with 45. The last step can take `run` below zero, hence the reset after the loop.
        for (; run > 0; run -= 255) {
            t += static_cast<char>(TPL_WRITES);
            t += static_cast<char>(run < 255 ? run : 255);
        }
        run = 0;
    };
    for (const ListedCase::Line &l : c.lines) {
        if (l.write && l.text.empty()) {
            run += 1;
            continue;
        }
        // Pending plain writes go in before this comment or commented write, which keeps the lines
        // in the case's order.
        flush();
        if (!l.write) {
            t += l.text + "\n";
            continue;
        }
        // The comment as the capture writer places it after the line.
        const std::string plain = capture_register_line('>', l.reg, l.value);
        const std::string full = capture_register_line('>', l.reg, l.value, l.text.c_str());
        t += static_cast<char>(TPL_WRITE_OPEN);
        // Starts at the position of the plain line's newline, so what is added is the trailing
        // comment with its own newline, right after the line that TPL_WRITE_OPEN prints.
        t += full.substr(plain.size() - 1);
    }
    flush();
    if (c.has_command)
        t += capture_command_line(c.command);
    t += static_cast<char>(TPL_READS);
    t += static_cast<char>(TPL_CRC_LINE);
    return t;
}

std::string header_template(const ListedCase &first, uint32_t records_address, size_t cases, size_t first_index,
                            size_t total, int part, int parts) {
    char text[160];
    std::snprintf(text, sizeof text, "# psx-gte-captures: read-backs all\n# records at 0x%08x: %zu records of %u bytes\n",
                  records_address, cases, RECORD_BYTES);
    std::string t = text;
    if (parts > 1) {
        std::snprintf(text, sizeof text, "# part %d of %d: cases %zu-%zu of %zu\n", part, parts, first_index + 1,
                      first_index + cases, total);
        t += text;
    }
    // A group line that opens with this very case is already in its `before` text and would
    // otherwise be printed twice.
    if (!first.group.empty() && !first.opens_group)
        t += first.group + "\n";
    return t;
}

std::string footer_template(const std::string &after, size_t cases) {
    // The checksum is left as a code, because its value depends on the read-backs and is known
    // only once the cases have been printed.
    return after + "# cases " + std::to_string(cases) + " crc32 0x" + static_cast<char>(TPL_FILE_CRC) + "\n";
}

void LogPrinter::print(const std::string &tpl, const ListedCase *c, const Record *record) {
    std::vector<const ListedCase::Line *> writes;
    if (c != nullptr)
        for (const ListedCase::Line &l : c->lines)
            if (l.write)
                writes.push_back(&l);
    // Counts through the case's writes across all codes of this template; it starts afresh with
    // each call, so a case's template must be printed in one call.
    size_t next = 0;
    auto write_line = [&](bool newline) {
        if (next == writes.size())
            throw std::logic_error("a template prints more writes than its case has");
        std::string line = capture_register_line('>', writes[next]->reg, writes[next]->value);
        if (!newline)
            line.pop_back();
        text_ += line;
        next += 1;
    };
    for (size_t i = 0; i < tpl.size(); ++i) {
        const auto code = static_cast<unsigned char>(tpl[i]);
        switch (code) {
        case TPL_END: return;
        case TPL_WRITES:
            // The count is consumed here, so a value such as 3 is not taken for a code afterwards.
            // A template that ends before its count makes at() throw.
            for (int k = static_cast<unsigned char>(tpl.at(++i)); k > 0; --k)
                write_line(true);
            break;
        case TPL_WRITE_OPEN: write_line(false); break;
        case TPL_READS:
            if (record == nullptr)
                throw std::logic_error("a template prints read-backs without a record");
            for (int r = 0; r < READ_BACKS; ++r)
                text_ += capture_register_line('<', r, record->reads[static_cast<size_t>(r)]);
            break;
        case TPL_CRC_BEGIN: crc_from_ = text_.size(); break;
        case TPL_CRC_LINE: {
            const char *from = text_.data() + crc_from_;
            const size_t n = text_.size() - crc_from_;
            // zlib's crc32 continues from the value passed in, so this equals one checksum over
            // all cases' lines joined together. Both checksums are computed before the next line
            // is appended, which keeps that line out of them and `from` valid.
            file_crc_ = crc_of(file_crc_, from, n);
            text_ += "# crc32 0x" + hex8(crc_of(0, from, n)) + "\n";
            crc_from_ = std::string::npos;
            break;
        }
        case TPL_FILE_CRC: text_ += hex8(file_crc_); break;
        default: text_ += static_cast<char>(code); break;
        }
    }
}

} // namespace psx::capture_exe
