// gte_memh_replay FILE: replays a memh vector file through the model as a
// testbench reads it, from what the file itself says: the write order from its
// first `//` line, then per line the 64 values written in that order after a
// reset, the command word, and the 64 reads it must give. Prints the case count,
// or the first case and register that differ (exit 1); 2 for a malformed file.
#include "psx/gte.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t DIGITS = 1032;

int bad(const std::string &why) {
    std::fprintf(stderr, "gte_memh_replay: %s\n", why.c_str());
    return 2;
}

uint32_t value_at(const std::string &line, size_t i) { return static_cast<uint32_t>(std::stoul(line.substr(8 * i, 8), nullptr, 16)); }

void write(psx_gte_state &s, int r, uint32_t v) {
    if (r < 32)
        psx_gte_write_data(&s, r, v);
    else
        psx_gte_write_ctrl(&s, r - 32, v);
}

uint32_t read(const psx_gte_state &s, int r) { return r < 32 ? psx_gte_read_data(&s, r) : psx_gte_read_ctrl(&s, r - 32); }

} // namespace

int main(int argc, char **argv) {
    if (argc != 2)
        return bad("usage: gte_memh_replay FILE");
    std::ifstream in(argv[1]);
    std::string line;
    if (!std::getline(in, line))
        return bad(std::string("cannot read ") + argv[1]);
    // "... to r[15 28 0 1 ...] in that order ..."
    const size_t open = line.find("to r["), close = line.find(']', open);
    if (line.rfind("//", 0) != 0 || open == std::string::npos || close == std::string::npos)
        return bad("the first line does not give the write order");
    std::istringstream numbers(line.substr(open + 5, close - open - 5));
    std::vector<int> order;
    for (int r; numbers >> r;)
        order.push_back(r);
    if (order.size() != 64)
        return bad("the write order has " + std::to_string(order.size()) + " registers");
    long cases = 0;
    while (std::getline(in, line)) {
        if (line.rfind("//", 0) == 0)
            continue;
        ++cases;
        if (line.size() != DIGITS || line.find_first_not_of("0123456789abcdef") != std::string::npos)
            return bad("case " + std::to_string(cases) + " is not 1032 hex digits");
        psx_gte_state s;
        psx_gte_reset(&s);
        for (size_t i = 0; i < 64; ++i)
            write(s, order[i], value_at(line, i));
        psx_gte_command(&s, value_at(line, 64));
        for (int r = 0; r < 64; ++r)
            if (read(s, r) != value_at(line, 65 + static_cast<size_t>(r))) {
                std::printf("case %ld differs at r[%d]: the file 0x%08x, the model 0x%08x\n", cases, r,
                            value_at(line, 65 + static_cast<size_t>(r)), read(s, r));
                return 1;
            }
    }
    std::printf("%ld cases, all as the model gives them\n", cases);
    return 0;
}
