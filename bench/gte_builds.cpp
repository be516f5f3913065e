// The module as hosts build it, timed side by side in one program: the same
// sources compiled by GCC -O3 (the bench preset's build, the yardstick), GCC
// -O2 (Linux distributions), GCC -O2 -g (CMake's RelWithDebInfo) and Clang
// -O2, and, when the build was given an earlier tree, that tree at GCC -O3 and -O2;
// each linked in under its own prefix (bench/rename_module.sh). Every command
// row and the game frame of the benchmarks run on each build in interleaved
// rounds, the order of the builds turning from round to round, so that load
// on a shared machine hits every build alike; each build's median round gives
// its ns and × console, and the median of its per-round times over -O3's its
// ratio to -O3.
//
//   gte_builds [--rounds N] [ROW...]   (ROW: a command's mnemonic or game_frame; default every row)
#include "host_builds.h"
#include "workload.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#define PSX_GTE_BENCH_DECLARE_(tag, label)                                                                 \
    extern "C" void tag##_psx_gte_command(psx_gte_state *s, uint32_t command);                           \
    extern "C" uint32_t tag##_psx_gte_read_data(const psx_gte_state *s, int reg);                        \
    extern "C" void tag##_psx_gte_write_data(psx_gte_state *s, int reg, uint32_t value);                 \
    extern "C" uint32_t tag##_psx_gte_read_ctrl(const psx_gte_state *s, int reg);
PSX_GTE_BENCH_BUILDS(PSX_GTE_BENCH_DECLARE_)
#undef PSX_GTE_BENCH_DECLARE_

namespace {

using namespace psx_gte_bench;
using Clock = std::chrono::steady_clock;

// One build behind the interface the workload's loops take.
template <auto Command, auto ReadData, auto WriteData, auto ReadCtrl>
struct Build {
    static void command(psx_gte_state *s, uint32_t c) { Command(s, c); }
    static uint32_t read_data(const psx_gte_state *s, int r) { return ReadData(s, r); }
    static void write_data(psx_gte_state *s, int r, uint32_t v) { WriteData(s, r, v); }
    static uint32_t read_ctrl(const psx_gte_state *s, int r) { return ReadCtrl(s, r); }
    static uint32_t cycles(uint32_t c) { return psx_gte_command_cycles(c); }
};

uint32_t sink; // keeps every timed result live

double elapsed_ns(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// Untimed runs before each timed one, so that every build meets the records
// with its branches trained on them, whichever build ran before it.
constexpr int64_t WARM_UP = 512;

// ns per command over n runs on a fresh copy of the pool (copied before the clock starts).
template <class Impl>
double ns_per_command(const std::vector<psx_gte_state> &pool, uint32_t word, bool restore, int64_t n) {
    std::vector<psx_gte_state> records = pool;
    run_commands<Impl>(records, pool, word, restore, WARM_UP);
    records = pool;
    const Clock::time_point start = Clock::now();
    run_commands<Impl>(records, pool, word, restore, n);
    const double ns = elapsed_ns(start);
    sink += static_cast<uint32_t>(records[0].ctrl[PSX_GTE_FLAG]);
    return ns / static_cast<double>(n);
}

// ns per polygon of the game frame.
template <class Impl>
double ns_per_polygon(const psx_gte_state &start_record, const std::vector<uint32_t> &m, bool shuffled, int64_t n) {
    psx_gte_state s = start_record;
    uint32_t out[9] = {};
    Cost cost;
    run_polygons<Impl>(s, m, WARM_UP / 8, shuffled, out, cost);
    s = start_record;
    const Clock::time_point start = Clock::now();
    run_polygons<Impl>(s, m, n, shuffled, out, cost);
    const double ns = elapsed_ns(start);
    sink += out[0] + static_cast<uint32_t>(cost.cycles);
    return ns / static_cast<double>(n);
}

struct HostBuild {
    const char *label;
    double (*commands)(const std::vector<psx_gte_state> &, uint32_t, bool, int64_t);
    double (*polygons)(const psx_gte_state &, const std::vector<uint32_t> &, bool, int64_t);
};

#define PSX_GTE_BENCH_ENTRY_(tag, label)                                                                   \
    HostBuild{label,                                                                                     \
              &ns_per_command<Build<&tag##_psx_gte_command, &tag##_psx_gte_read_data,                    \
                                    &tag##_psx_gte_write_data, &tag##_psx_gte_read_ctrl>>,               \
              &ns_per_polygon<Build<&tag##_psx_gte_command, &tag##_psx_gte_read_data,                    \
                                    &tag##_psx_gte_write_data, &tag##_psx_gte_read_ctrl>>},
const HostBuild builds[] = {PSX_GTE_BENCH_BUILDS(PSX_GTE_BENCH_ENTRY_)};
#undef PSX_GTE_BENCH_ENTRY_
constexpr size_t BUILDS = std::size(builds);

constexpr int64_t COMMANDS_PER_ROUND = 4096;
constexpr int64_t POLYGONS_PER_ROUND = 512;

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// What one row measured for each build: median ns, and the median ratio of its round's time to -O3's.
struct Row {
    std::string name;
    double console_ns = 0; // the command's (or polygon's) time on the console
    double ns[BUILDS] = {}, to_o3[BUILDS] = {};
};

// Runs `time(build)` for every build in `rounds` interleaved rounds, the
// builds in a new random order each round.
template <class Time>
void measure(Row &row, int rounds, Time time) {
    std::vector<std::vector<double>> ns(BUILDS), ratio(BUILDS);
    static uint32_t x = 0x2545F491u;
    size_t order[BUILDS];
    for (size_t b = 0; b < BUILDS; ++b)
        order[b] = b;
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = BUILDS - 1; k > 0; --k) // Fisher-Yates
            std::swap(order[k], order[next_draw(x) % (k + 1)]);
        double t[BUILDS];
        for (const size_t b : order)
            t[b] = time(builds[b]);
        for (size_t b = 0; b < BUILDS; ++b) {
            ns[b].push_back(t[b]);
            ratio[b].push_back(t[b] / t[0]);
        }
    }
    for (size_t b = 0; b < BUILDS; ++b) {
        row.ns[b] = median(ns[b]);
        row.to_o3[b] = median(ratio[b]);
    }
}

double geomean(const std::vector<double> &v) {
    double sum = 0;
    for (const double x : v)
        sum += std::log(x);
    return std::exp(sum / static_cast<double>(v.size()));
}

void print_table(const char *label, const std::vector<Row> &rows) {
    std::printf("| command (%s) |", label);
    for (size_t b = 0; b < BUILDS; ++b)
        std::printf(b == 0 ? " %s |" : " %s | time / -O3 |", builds[b].label);
    std::printf("\n|---|");
    for (size_t b = 0; b < BUILDS; ++b)
        std::printf(b == 0 ? "---:|" : "---:|---:|");
    std::printf("\n");
    std::vector<std::vector<double>> x_console(BUILDS);
    for (const Row &row : rows) {
        std::printf("| %s |", row.name.c_str());
        for (size_t b = 0; b < BUILDS; ++b) {
            const double x = row.console_ns / row.ns[b];
            std::printf(" %.1f ns, %.0f× |", row.ns[b], x);
            if (b > 0)
                std::printf(" %.2f |", row.to_o3[b]);
            if (row.name != "game_frame")
                x_console[b].push_back(x);
        }
        std::printf("\n");
    }
    if (x_console[0].empty())
        return;
    std::printf("| geometric mean, slowest (× console) |");
    for (size_t b = 0; b < BUILDS; ++b) {
        std::printf(" %.1f×, %.1f× |", geomean(x_console[b]), *std::min_element(x_console[b].begin(), x_console[b].end()));
        if (b > 0) {
            double worst = 0;
            for (const Row &row : rows)
                worst = std::max(worst, row.to_o3[b]);
            std::printf(" worst %.2f |", worst);
        }
    }
    std::printf("\n\n");
}

std::string load_average() {
    std::ifstream f("/proc/loadavg");
    std::string one, five, fifteen;
    return f >> one >> five >> fifteen ? one + " " + five + " " + fifteen : "unknown";
}

bool wanted(const std::vector<std::string> &rows, const std::string &name) {
    return rows.empty() || std::find(rows.begin(), rows.end(), name) != rows.end();
}

} // namespace

int main(int argc, char **argv) {
    int rounds = 101;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: gte_builds [--rounds N] [ROW...]\n"
                        "Times every command row (ROW: a mnemonic or game_frame) on the module as GCC -O3, -O2,\n"
                        "-O2 -g and Clang -O2 build it, in N interleaved rounds (default 101); prints tables.\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            char *end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 1 || n > 100000) {
                std::fprintf(stderr, "gte_builds: --rounds takes a number from 1 to 100000, not %s\n", argv[i]);
                return 2;
            }
            rounds = static_cast<int>(n);
            continue;
        }
        bool known = std::strcmp(argv[i], "game_frame") == 0;
        for (const uint32_t word : commands)
            known = known || psx::gte_support::mnemonic(word) == argv[i];
        if (!known) {
            std::fprintf(stderr, "gte_builds: no row named %s (usage: gte_builds [--rounds N] [ROW...])\n", argv[i]);
            return 2;
        }
        only.emplace_back(argv[i]);
    }
    std::printf("load average at the start: %s; %d rounds, %lld commands or %lld polygons per build a round\n\n",
                load_average().c_str(), rounds, static_cast<long long>(COMMANDS_PER_ROUND),
                static_cast<long long>(POLYGONS_PER_ROUND));
    for (const Inputs inputs : all_inputs) {
        std::vector<Row> rows;
        for (const uint32_t word : commands) {
            const std::string name = psx::gte_support::mnemonic(word);
            if (!wanted(only, name))
                continue;
            const std::vector<psx_gte_state> records = pool(inputs, word);
            const bool restore = reads_own_results(word);
            Row row{name, console_ns(psx_gte_command_cycles(word))};
            measure(row, rounds,
                    [&](const HostBuild &b) { return b.commands(records, word, restore, COMMANDS_PER_ROUND); });
            rows.push_back(row);
        }
        if (wanted(only, "game_frame")) {
            const psx_gte_state start = frame_record(inputs, 1234);
            const std::vector<uint32_t> m = mesh(77);
            const bool shuffled = inputs == Inputs::varied;
            // The console's cycles per polygon, over more polygons than a round draws.
            constexpr int64_t polygons = 16 * MESH;
            Cost cost;
            uint32_t out[9] = {};
            psx_gte_state s = start;
            run_polygons<Module>(s, m, polygons, shuffled, out, cost);
            Row row{"game_frame", console_ns(1) * static_cast<double>(cost.cycles) / polygons};
            measure(row, rounds, [&](const HostBuild &b) { return b.polygons(start, m, shuffled, POLYGONS_PER_ROUND); });
            rows.push_back(row);
        }
        const char *label = inputs == Inputs::game       ? "game-like"
                            : inputs == Inputs::overflow ? "overflow-heavy"
                                                         : "varied lighting";
        print_table(label, rows);
    }
    std::printf("load average at the end: %s\n", load_average().c_str());
    return sink == 0xFFFFFFFFu ? 1 : 0;
}
