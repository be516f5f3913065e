// Runs one benchmark row's loop a given number of times, for counting
// instructions under callgrind (bench/icount.sh): counts do not drift from run
// to run as times on a shared machine do.
//
//   gte_icount ROW module|reference [overflow] N
//
// ROW is a command's mnemonic or "game_frame". Only `measured` is meant to be
// counted (callgrind --toggle-collect=measured*).
#include "workload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace psx_gte_bench;

template <class Impl>
[[gnu::noinline]] uint32_t measured(std::vector<psx_gte_state> &records, const std::vector<psx_gte_state> &pristine,
                                    uint32_t word, long n) {
    run_commands<Impl>(records, pristine, word, n);
    return static_cast<uint32_t>(records[0].ctrl[PSX_GTE_FLAG]);
}

template <class Impl>
[[gnu::noinline]] uint32_t measured(psx_gte_state &s, const std::vector<uint32_t> &m, long n) {
    uint32_t out[9] = {};
    Cost cost;
    run_polygons<Impl>(s, m, n, out, cost);
    return static_cast<uint32_t>(cost.cycles) + out[0];
}

template <class Impl>
uint32_t run(const std::string &row, bool overflow, long n) {
    if (row == "game_frame") {
        psx_gte_tools::EdgeRandom rng(1234);
        psx_gte_state s = game_record(rng);
        return measured<Impl>(s, mesh(77), n);
    }
    for (const Named &c : commands) {
        if (row == c.name) {
            const std::vector<psx_gte_state> start = pool(overflow, c.word);
            std::vector<psx_gte_state> records = start;
            return measured<Impl>(records, start, c.word, n);
        }
    }
    std::fprintf(stderr, "gte_icount: no row named %s\n", row.c_str());
    std::exit(2);
}

} // namespace

int main(int argc, char **argv) {
    const bool overflow = argc == 5 && std::strcmp(argv[3], "overflow") == 0;
    if (argc != 4 && !overflow) {
        std::fprintf(stderr, "usage: gte_icount ROW module|reference [overflow] N\n");
        return 2;
    }
    const long n = std::strtol(argv[argc - 1], nullptr, 10);
    const std::string impl = argv[2];
    const uint32_t r = impl == "reference" ? run<Reference>(argv[1], overflow, n) : run<Module>(argv[1], overflow, n);
    return r == 0xFFFFFFFFu ? 1 : 0; // keeps the result live
}
