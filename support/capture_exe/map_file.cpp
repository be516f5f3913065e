/*
 * Writes a program's address ranges and routine list as text, one entry a line, and finds single
 * entries in such text again. The two readers scan line by line, skip whatever does not match
 * their pattern, and leave their outputs untouched when they return false.
 */
#include "capture_exe/map_file.h"

#include "capture_exe/exe_format.h"

#include <cstdio>
#include <sstream>

namespace psx::capture_exe {

std::string map_text(const Program &p, const std::string &exe_name) {
    char line[200];
    std::string out;
    std::snprintf(line, sizeof line, "# %s: part %d of %d, cases %zu-%zu of %zu, loaded at 0x%08x, entry 0x%08x\n",
                  exe_name.c_str(), p.part, p.parts, p.first + 1, p.first + p.count, p.total, LOAD_ADDRESS, p.entry);
    out += line;
    std::snprintf(line, sizeof line, "code 0x%08x 0x%08x\ndata 0x%08x 0x%08x\n", LOAD_ADDRESS, p.code_end, p.code_end,
                  p.image_end);
    out += line;
    // Lowered to the first routine address at or past the image's end; with none there, the range
    // stays empty at `ram_end`.
    uint32_t ram_begin = p.ram_end;
    for (const Routine &r : p.routines)
        if (r.address >= p.image_end && r.address < ram_begin)
            ram_begin = r.address;
    std::snprintf(line, sizeof line, "ram 0x%08x 0x%08x\nrecords 0x%08x %zu\n", ram_begin, p.ram_end, p.records, p.count);
    out += line;
    for (const Routine &r : p.routines) {
        std::snprintf(line, sizeof line, "0x%08x %s\n", r.address, r.name.c_str());
        out += line;
    }
    return out;
}

bool map_code_range(const std::string &map, uint32_t &begin, uint32_t &end) {
    std::istringstream in(map);
    for (std::string line; std::getline(in, line);) {
        unsigned long b = 0, e = 0;
        if (std::sscanf(line.c_str(), "code 0x%lx 0x%lx", &b, &e) == 2) {
            begin = static_cast<uint32_t>(b);
            end = static_cast<uint32_t>(e);
            return true;
        }
    }
    return false;
}

bool map_address(const std::string &map, const std::string &name, uint32_t &address) {
    std::istringstream in(map);
    for (std::string line; std::getline(in, line);) {
        unsigned long a = 0;
        int n = 0;
        // `%n` is not counted in sscanf's result, so 1 means the address was read. It tells where
        // the name starts: 11 for "0x80010000 start". The rest of the line must equal `name` in
        // full, so a name that is only a prefix does not match.
        if (std::sscanf(line.c_str(), "0x%lx %n", &a, &n) == 1 && n > 0 && line.compare(static_cast<size_t>(n), std::string::npos, name) == 0) {
            address = static_cast<uint32_t>(a);
            return true;
        }
    }
    return false;
}

} // namespace psx::capture_exe
