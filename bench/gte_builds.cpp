// The module as hosts build it, timed side by side in one program: the same
// sources compiled by GCC -O3 (the bench preset's build, the yardstick), GCC
// -O2 (Linux distributions), GCC -O2 -g (CMake's RelWithDebInfo) and Clang
// -O2, and, when the build was given an earlier tree, that tree at GCC -O3 and -O2;
// each linked in under its own prefix (bench/rename_module.sh). Every command
// row, the game frame and the frame as a recompiling host runs it run on each
// build in interleaved rounds, the order of the builds turning from round to
// round, so that load on a shared machine hits every build alike; each
// build's median round gives its ns and × console, and the median of its
// per-round times over -O3's its ratio to -O3. The recompiled frame is timed
// in the same rounds as the game frame, and the median of the per-round
// ratios of the two gives its × call path.
//
//   gte_builds [--rounds N] [ROW...]   (ROW: a command's mnemonic or game_frame, which brings the
//                                      recompiled frame with it; default every row)
#include "host_builds.h"
#include "workload.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#define PSX_GTE_BENCH_DECLARE_(tag, label)                                                                 \
    extern "C" void tag##_psx_gte_command(psx_gte_state *s, uint32_t command);                           \
    extern "C" uint32_t tag##_psx_gte_read_data(const psx_gte_state *s, int reg);                        \
    extern "C" void tag##_psx_gte_write_data(psx_gte_state *s, int reg, uint32_t value);                 \
    extern "C" uint32_t tag##_psx_gte_read_ctrl(const psx_gte_state *s, int reg);                        \
    extern "C" psx_gte_command_fn tag##_psx_gte_command_entry(uint32_t command);
PSX_GTE_BENCH_BUILDS(PSX_GTE_BENCH_DECLARE_)
#undef PSX_GTE_BENCH_DECLARE_

namespace {

using namespace psx_gte_bench;
using Clock = std::chrono::steady_clock;

// One build behind the interface the workload's loops take.
template <auto Command, auto ReadData, auto WriteData, auto ReadCtrl, auto Entry>
struct Build {
    static void command(psx_gte_state *s, uint32_t c) { Command(s, c); }
    static uint32_t read_data(const psx_gte_state *s, int r) { return ReadData(s, r); }
    static void write_data(psx_gte_state *s, int r, uint32_t v) { WriteData(s, r, v); }
    static uint32_t read_ctrl(const psx_gte_state *s, int r) { return ReadCtrl(s, r); }
    static uint32_t cycles(uint32_t c) { return psx_gte_command_cycles(c); }
    static psx_gte_command_fn entry(uint32_t c) { return Entry(c); }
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

// ns per polygon of the game frame as a recompiling host runs it.
template <class Impl>
double ns_per_recompiled_polygon(const psx_gte_state &start_record, const std::vector<uint32_t> &m, bool shuffled,
                                 int64_t n) {
    RecompiledFrame<Impl>::translate();
    return ns_per_polygon<RecompiledFrame<Impl>>(start_record, m, shuffled, n);
}

using PolygonTime = double (*)(const psx_gte_state &, const std::vector<uint32_t> &, bool, int64_t);
struct HostBuild {
    const char *label;
    double (*commands)(const std::vector<psx_gte_state> &, uint32_t, bool, int64_t);
    PolygonTime polygons, recompiled_polygons;
};

#define PSX_GTE_BENCH_BUILD_(tag)                                                                          \
    Build<&tag##_psx_gte_command, &tag##_psx_gte_read_data, &tag##_psx_gte_write_data,                   \
          &tag##_psx_gte_read_ctrl, &tag##_psx_gte_command_entry>
#define PSX_GTE_BENCH_ENTRY_(tag, label)                                                                   \
    HostBuild{label, &ns_per_command<PSX_GTE_BENCH_BUILD_(tag)>, &ns_per_polygon<PSX_GTE_BENCH_BUILD_(tag)>, \
              &ns_per_recompiled_polygon<PSX_GTE_BENCH_BUILD_(tag)>},
const HostBuild builds[] = {PSX_GTE_BENCH_BUILDS(PSX_GTE_BENCH_ENTRY_)};
#undef PSX_GTE_BENCH_ENTRY_
#undef PSX_GTE_BENCH_BUILD_
constexpr size_t BUILDS = std::size(builds);

constexpr int64_t COMMANDS_PER_ROUND = 4096;
constexpr int64_t POLYGONS_PER_ROUND = 512;

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// What one row measured for each build: median ns, the median ratio of its
// round's time to -O3's, and (rows timed beside another, the recompiled
// frame) the median ratio of the first row's time to its own.
struct Row {
    std::string name;
    double console_ns = 0; // the command's (or polygon's) time on the console
    double ns[BUILDS] = {}, to_o3[BUILDS] = {}, times_first[BUILDS] = {};
};

// Runs `time(build, t)` for every build in `rounds` interleaved rounds, the
// builds in a new random order each round; it puts one time for each of the
// rows in t.
template <class Time>
void measure(std::span<Row> rows, int rounds, Time time) {
    const size_t n = rows.size();
    std::vector<std::vector<double>> ns(BUILDS * n), ratio(BUILDS * n), first(BUILDS * n);
    static uint32_t x = 0x2545F491u;
    size_t order[BUILDS];
    for (size_t b = 0; b < BUILDS; ++b)
        order[b] = b;
    std::vector<double> t(BUILDS * n);
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = BUILDS - 1; k > 0; --k) // Fisher-Yates
            std::swap(order[k], order[next_draw(x) % (k + 1)]);
        for (const size_t b : order)
            time(builds[b], &t[b * n]);
        for (size_t b = 0; b < BUILDS; ++b)
            for (size_t i = 0; i < n; ++i) {
                ns[b * n + i].push_back(t[b * n + i]);
                ratio[b * n + i].push_back(t[b * n + i] / t[i]);
                first[b * n + i].push_back(t[b * n] / t[b * n + i]);
            }
    }
    for (size_t b = 0; b < BUILDS; ++b)
        for (size_t i = 0; i < n; ++i) {
            rows[i].ns[b] = median(ns[b * n + i]);
            rows[i].to_o3[b] = median(ratio[b * n + i]);
            rows[i].times_first[b] = median(first[b * n + i]);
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
        const bool frame = row.name == "game_frame" || row.name == "recompiled_frame";
        std::printf("| %s |", row.name.c_str());
        for (size_t b = 0; b < BUILDS; ++b) {
            const double x = row.console_ns / row.ns[b];
            std::printf(" %.1f ns, %.0f× |", row.ns[b], x);
            if (b > 0)
                std::printf(" %.2f |", row.to_o3[b]);
            if (!frame)
                x_console[b].push_back(x);
        }
        std::printf("\n");
        if (row.name == "recompiled_frame") {
            std::printf("| recompiled_frame, × call path |");
            for (size_t b = 0; b < BUILDS; ++b)
                std::printf(b == 0 ? " %.2f× |" : " %.2f× | |", row.times_first[b]);
            std::printf("\n");
        }
    }
    if (x_console[0].empty()) {
        std::printf("\n");
        return;
    }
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
                        "Times every command row (ROW: a mnemonic or game_frame, with the recompiled frame beside it)\n"
                        "on the module as GCC -O3, -O2, -O2 -g and Clang -O2 build it, in N interleaved rounds\n"
                        "(default 101); prints tables.\n");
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
            measure(std::span(&row, 1), rounds, [&](const HostBuild &b, double *t) {
                *t = b.commands(records, word, restore, COMMANDS_PER_ROUND);
            });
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
            const double console = console_ns(1) * static_cast<double>(cost.cycles) / polygons;
            // The call path and the recompiled frame in the same rounds, each first in every other.
            Row frames[] = {{"game_frame", console}, {"recompiled_frame", console}};
            bool recompiled_first = false;
            measure(frames, rounds, [&](const HostBuild &b, double *t) {
                recompiled_first = !recompiled_first;
                if (recompiled_first)
                    t[1] = b.recompiled_polygons(start, m, shuffled, POLYGONS_PER_ROUND);
                t[0] = b.polygons(start, m, shuffled, POLYGONS_PER_ROUND);
                if (!recompiled_first)
                    t[1] = b.recompiled_polygons(start, m, shuffled, POLYGONS_PER_ROUND);
            });
            rows.insert(rows.end(), std::begin(frames), std::end(frames));
        }
        const char *label = inputs == Inputs::game       ? "game-like"
                            : inputs == Inputs::overflow ? "overflow-heavy"
                                                         : "varied lighting";
        print_table(label, rows);
    }
    std::printf("load average at the end: %s\n", load_average().c_str());
    return sink == 0xFFFFFFFFu ? 1 : 0;
}
