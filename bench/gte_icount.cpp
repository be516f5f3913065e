// Runs one benchmark row's loop a given number of times, for counting
// instructions under callgrind (bench/icount.sh): counts do not drift from run
// to run as times on a shared machine do.
//
//   gte_icount ROW module|reference [overflow|varied] N
//
// ROW is a command's mnemonic, "game_frame" or "recompiled_frame" (a
// recompiling host's game frame, the same for module and reference); without
// a distribution it runs on game-like inputs. Only `measured` is meant to be counted
// (callgrind --toggle-collect=measured*).
#include "workload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace psx_gte_bench;

template <class Impl>
[[gnu::noinline]] uint32_t measured(std::vector<psx_gte_state> &records, const std::vector<psx_gte_state> &pristine,
                                    uint32_t word, bool restore, long n) {
    run_commands<Impl>(records, pristine, word, restore, n);
    return static_cast<uint32_t>(records[0].ctrl[PSX_GTE_FLAG]);
}

template <class Impl>
[[gnu::noinline]] uint32_t measured(psx_gte_state &s, const std::vector<uint32_t> &m, long n, bool shuffled) {
    uint32_t out[9] = {};
    Cost cost;
    run_polygons<Impl>(s, m, n, shuffled, out, cost);
    return static_cast<uint32_t>(cost.cycles) + out[0];
}

template <class Impl>
uint32_t run(const std::string &row, Inputs inputs, long n) {
    if (row == "game_frame") {
        psx_gte_state s = frame_record(inputs, 1234);
        return measured<Impl>(s, mesh(77), n, inputs == Inputs::varied);
    }
    if (row == "recompiled_frame") { // the module only: a recompiling host's frame
        Recompiled::translate();
        psx_gte_state s = frame_record(inputs, 1234);
        return measured<Recompiled>(s, mesh(77), n, inputs == Inputs::varied);
    }
    for (const uint32_t word : commands) {
        if (row == psx::gte_support::mnemonic(word)) {
            const std::vector<psx_gte_state> start = pool(inputs, word);
            std::vector<psx_gte_state> records = start;
            return measured<Impl>(records, start, word, reads_own_results(word), n);
        }
    }
    std::fprintf(stderr, "gte_icount: no row named %s\n", row.c_str());
    std::exit(2);
}

} // namespace

int main(int argc, char **argv) {
    Inputs inputs = Inputs::game;
    bool known = argc == 4;
    if (argc == 5) {
        for (const Inputs i : all_inputs)
            if (i != Inputs::game && std::strcmp(argv[3], suffix(i) + 1) == 0)
                inputs = i, known = true;
    }
    char *end = nullptr;
    const long n = known ? std::strtol(argv[argc - 1], &end, 10) : 0;
    const std::string impl = known ? argv[2] : "";
    if (!known || n <= 0 || *end != '\0' || (impl != "module" && impl != "reference")) {
        std::fprintf(stderr, "usage: gte_icount ROW module|reference [overflow|varied] N\n");
        return 2;
    }
    const uint32_t r = impl == "reference" ? run<Reference>(argv[1], inputs, n) : run<Module>(argv[1], inputs, n);
    return r == 0xFFFFFFFFu ? 1 : 0; // keeps the result live
}
