/*
 * Finds a program's records in a memory dump and unpacks them once their count, CRC-32 and indices
 * agree. read_dump tries the programs in order and takes the first whose records verify; if none
 * does, it reports the failure that got furthest.
 */
#include "capture_exe/dump.h"

#include "capture_exe/exe_format.h"

#include <cstdio>
#include <zlib.h>

namespace psx::capture_exe {
namespace {

// Reads a little-endian word: 78 56 34 12 gives 0x12345678. The caller must make sure four bytes
// are there.
uint32_t get32(const std::vector<uint8_t> &b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
}

// The order carries meaning: read_dump compares these values, and a later one means more of the
// program was recognized.
enum class Found { none, unfinished, damaged, records };

std::string text(const char *format, uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    char out[256];
    std::snprintf(out, sizeof out, format, a, b, c);
    return out;
}

Found records_of(const std::vector<uint8_t> &dump, const Program &p, DumpRecords &out, std::string &why) {
    // The records are followed by two words, their count and their CRC-32, hence the 8 added to
    // the sizes below.
    const size_t bytes = p.count * RECORD_BYTES;
    size_t at = 0;
    // A dump of exactly this size is taken as the records alone; a larger one must start at
    // RAM_BASE and reach past the two words.
    if (dump.size() == bytes + 8)
        at = 0; // the records alone
    else if (dump.size() >= p.records - RAM_BASE + bytes + 8)
        at = p.records - RAM_BASE;
    else
        return Found::none;
    const uint32_t count = get32(dump, at + bytes), crc = get32(dump, at + bytes + 4);
    if (count == 0xFFFFFFFFu && crc == 0xFFFFFFFFu) {
        why = text("the program had not ended when its RAM was dumped: the count after its records at 0x%08x is not written",
                   p.records);
        return Found::unfinished;
    }
    // Another count means another program's data or none, so this is no damage and the next
    // program may still match.
    if (count != p.count)
        return Found::none;
    const uint32_t computed = static_cast<uint32_t>(crc32(0, dump.data() + at, static_cast<uInt>(bytes)));
    if (computed != crc) {
        why = text("the records at 0x%08x do not verify (their CRC-32 is 0x%08x, the program wrote 0x%08x): the dump is damaged",
                   p.records, computed, crc);
        return Found::damaged;
    }
    out.records.assign(p.count, Record{});
    for (size_t i = 0; i < p.count; ++i) {
        Record &r = out.records[i];
        const size_t from = at + i * RECORD_BYTES;
        r.index = get32(dump, from);
        // Indices run on from p.first: with first 100, record 2 must carry 102.
        if (r.index != p.first + i) {
            why = text("record %u has the index %u where the program writes %u: the dump is damaged",
                       static_cast<uint32_t>(i), r.index, static_cast<uint32_t>(p.first + i));
            return Found::damaged;
        }
        for (size_t k = 0; k < r.reads.size(); ++k)
            r.reads[k] = get32(dump, from + 4 + 4 * k);
    }
    return Found::records;
}

} // namespace

bool read_dump(const std::vector<uint8_t> &dump, const std::vector<Program> &programs, DumpRecords &out, std::string &error) {
    Found best = Found::none;
    for (size_t k = 0; k < programs.size(); ++k) {
        std::string why;
        const Found found = records_of(dump, programs[k], out, why);
        if (found == Found::records) {
            out.program = k;
            return true;
        }
        // Strictly greater, so among equal failures the first program's message is kept. A result
        // of none does not set error here; the messages below do.
        if (found > best) {
            best = found;
            error = programs.size() > 1 ? "part " + std::to_string(k + 1) + ": " + why : why;
        }
    }
    if (best == Found::none && programs.size() == 1) {
        const Program &p = programs.front();
        const auto bytes = static_cast<uint32_t>(p.count * RECORD_BYTES + 8);
        error = text("no records of this list's program in the dump: dump the RAM from 0x80000000 up to 0x%08x at least, "
                     "or the %u bytes from 0x%08x (the address its log gives first)",
                     p.records + bytes, bytes, p.records);
    } else if (best == Found::none) {
        error = "no records of any part of this list's program in the dump: dump the RAM from 0x80000000 up to the end of "
                "the part's records at least (the \"ram\" line of its map), or its records alone, from the address its log "
                "gives first";
    }
    return false;
}

} // namespace psx::capture_exe
