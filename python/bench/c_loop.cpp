// The C loop that psx_gte.run is measured against: the same records (a file of
// N x 64 native uint32 words, as throughput.py writes them), one command word
// over all of them, best of several rounds, each from a fresh copy.
//
//   c_loop RECORDS ROUNDS WORD...     prints "WORD entry RECORDS_PER_S command RECORDS_PER_S"
//
// "entry" runs the function psx_gte_command_entry gives, looked up once, as run
// does; "command" calls psx_gte_command for each record, as a plain host does.
#include "psx/gte.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

template <class Loop> double best_rate(const std::vector<psx_gte_state> &records, int rounds, Loop loop) {
    std::vector<psx_gte_state> work(records.size());
    double best = 0;
    for (int r = 0; r < rounds; ++r) {
        std::memcpy(work.data(), records.data(), records.size() * sizeof(psx_gte_state));
        const auto start = std::chrono::steady_clock::now();
        loop(work);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double rate = static_cast<double>(records.size()) / took.count();
        best = rate > best ? rate : best;
    }
    return best;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: c_loop RECORDS ROUNDS WORD...\n");
        return 2;
    }
    std::FILE *f = std::fopen(argv[1], "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "c_loop: cannot open %s\n", argv[1]);
        return 2;
    }
    std::fseek(f, 0, SEEK_END);
    const long bytes = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::vector<psx_gte_state> records(static_cast<size_t>(bytes) / sizeof(psx_gte_state));
    if (bytes % static_cast<long>(sizeof(psx_gte_state)) != 0 ||
        std::fread(records.data(), sizeof(psx_gte_state), records.size(), f) != records.size()) {
        std::fprintf(stderr, "c_loop: %s is not a whole number of 256-byte records\n", argv[1]);
        return 2;
    }
    std::fclose(f);
    const int rounds = std::atoi(argv[2]);
    for (int a = 3; a < argc; ++a) {
        const auto word = static_cast<uint32_t>(std::strtoul(argv[a], nullptr, 0));
        const psx_gte_command_fn fn = psx_gte_command_entry(word);
        const double entry = best_rate(records, rounds, [&](std::vector<psx_gte_state> &w) {
            for (psx_gte_state &s : w)
                fn(&s, word);
        });
        const double command = best_rate(records, rounds, [&](std::vector<psx_gte_state> &w) {
            for (psx_gte_state &s : w)
                psx_gte_command(&s, word);
        });
        std::printf("0x%08x entry %.0f command %.0f\n", word, entry, command);
    }
    return 0;
}
