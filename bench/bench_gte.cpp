// Benchmarks of the GTE module: every command on game-like, overflow-heavy
// and varied-lighting inputs, register moves, the divider and a game-frame
// workload on each kind of input, through the call path and as a recompiling
// host runs it. Each row reports ns per operation (Time) and, as counters:
//   x_console    how many times faster than the console runs the command
//                (its cycles at 33.8688 MHz)
//   x_reference  how many times faster than the frozen reference module,
//                both timed in this run with the same loop
//   ir_clamps, color_clamps, mac_clamps
//                the share of IR1-IR3, colour and MAC1-MAC3 channels whose
//                clamp fired (FLAG after one run on each record, outside the
//                timed loop; for frames, over their NCCT and NCDT commands)
//   x_call_path  (recompiled frames) how many times as many polygons per
//                second as the call path, timed in the same alternating rounds
// Both counters come from the same loop run for the module and the reference
// in alternating rounds, each side's median round taken, so that a burst of
// load on a shared machine hits both sides alike and moves no median far.
#include "workload.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace psx_gte_bench;

constexpr int ROUNDS = 9;

// Median ns per iteration of `mine` and of `theirs` (each a callable timing
// the given number of iterations and returning ns per iteration), over
// ROUNDS alternating rounds that share `iterations` between them.
template <class Mine, class Theirs>
std::pair<double, double> interleaved(int64_t iterations, Mine mine, Theirs theirs) {
    const int64_t per_round = std::max<int64_t>(1, iterations / ROUNDS);
    std::array<double, ROUNDS> a{}, b{};
    for (int r = 0; r < ROUNDS; ++r) {
        a[r] = mine(per_round);
        b[r] = theirs(per_round);
    }
    std::nth_element(a.begin(), a.begin() + ROUNDS / 2, a.end());
    std::nth_element(b.begin(), b.begin() + ROUNDS / 2, b.end());
    return {a[ROUNDS / 2], b[ROUNDS / 2]};
}

// ns per command of `Impl` over a fresh copy of the pool.
template <class Impl>
double ns_per_command(std::vector<psx_gte_state> records, uint32_t word, bool restore, int64_t iterations) {
    const std::vector<psx_gte_state> pristine = records;
    const auto start = std::chrono::steady_clock::now();
    run_commands<Impl>(records, pristine, word, restore, iterations);
    benchmark::DoNotOptimize(records.data());
    benchmark::ClobberMemory();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           static_cast<double>(iterations);
}

void set_shares(benchmark::State &state, const ClampShares &shares) {
    state.counters["ir_clamps"] = shares.ir;
    state.counters["color_clamps"] = shares.color;
    state.counters["mac_clamps"] = shares.mac;
}

void BM_Command(benchmark::State &state, uint32_t word, Inputs inputs) {
    const std::vector<psx_gte_state> start = pool(inputs, word);
    std::vector<psx_gte_state> records = start;
    const bool restore = reads_own_results(word);
    const size_t size = records.size();
    uint32_t x = draw_state;
    size_t i = 0;
    for (auto _ : state) {
        if (restore)
            restore_mac_ir(records[i], start[i]);
        psx_gte_command(&records[i], word);
        i = size == VARIED_POOL ? next_draw(x) >> (32 - VARIED_POOL_BITS) : (i + 1) % POOL;
    }
    draw_state = x;
    benchmark::DoNotOptimize(records.data());
    const auto [mine, theirs] = interleaved(
        state.iterations(), [&](int64_t n) { return ns_per_command<Module>(start, word, restore, n); },
        [&](int64_t n) { return ns_per_command<Reference>(start, word, restore, n); });
    state.counters["x_console"] = console_ns(psx_gte_command_cycles(word)) / mine;
    state.counters["x_reference"] = theirs / mine;
    set_shares(state, clamp_shares(start, word));
}

// Register moves: every register number in turn.
template <class Impl, bool Control, bool Write>
double ns_per_move(psx_gte_state s, int64_t iterations) {
    uint32_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < iterations; ++i) {
        const int r = static_cast<int>(i & 31);
        if constexpr (Write) {
            if constexpr (Control)
                Impl::write_ctrl(&s, r, static_cast<uint32_t>(i));
            else
                Impl::write_data(&s, r, static_cast<uint32_t>(i));
        } else {
            sink += Control ? Impl::read_ctrl(&s, r) : Impl::read_data(&s, r);
        }
    }
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(s);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           static_cast<double>(iterations);
}

template <bool Control, bool Write>
void BM_Register(benchmark::State &state) {
    EdgeRandom rng(Control * 2 + Write);
    psx_gte_state s = psx::gte_support::game_record(rng);
    uint32_t sink = 0;
    int r = 0;
    for (auto _ : state) {
        if constexpr (Write) {
            if constexpr (Control)
                psx_gte_write_ctrl(&s, r, static_cast<uint32_t>(r));
            else
                psx_gte_write_data(&s, r, static_cast<uint32_t>(r));
        } else {
            sink += Control ? psx_gte_read_ctrl(&s, r) : psx_gte_read_data(&s, r);
        }
        r = (r + 1) & 31;
    }
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(s);
    const auto [mine, theirs] = interleaved(
        state.iterations(), [&](int64_t n) { return ns_per_move<Module, Control, Write>(s, n); },
        [&](int64_t n) { return ns_per_move<Reference, Control, Write>(s, n); });
    state.counters["x_reference"] = theirs / mine;
}
BENCHMARK(BM_Register<false, false>)->Name("read_data");
BENCHMARK(BM_Register<false, true>)->Name("write_data");
BENCHMARK(BM_Register<true, false>)->Name("read_ctrl");
BENCHMARK(BM_Register<true, true>)->Name("write_ctrl");

std::vector<std::pair<uint32_t, uint32_t>> divisions() {
    EdgeRandom rng(99);
    std::vector<std::pair<uint32_t, uint32_t>> v;
    for (size_t i = 0; i < POOL; ++i) {
        const uint32_t d = 1 + rng.below(0xFFFF);
        v.emplace_back(rng.below(2 * d), d);
    }
    return v;
}

template <class Impl>
double ns_per_division(const std::vector<std::pair<uint32_t, uint32_t>> &v, int64_t iterations) {
    uint32_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < iterations; ++i) {
        const auto &[n, d] = v[static_cast<size_t>(i) % POOL];
        sink += Impl::divide(n, d);
    }
    benchmark::DoNotOptimize(sink);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           static_cast<double>(iterations);
}

void BM_UnrDivide(benchmark::State &state) {
    const auto v = divisions();
    uint32_t sink = 0;
    size_t i = 0;
    for (auto _ : state) {
        sink += psx_gte_unr_divide(v[i].first, v[i].second);
        i = (i + 1) % POOL;
    }
    benchmark::DoNotOptimize(sink);
    const auto [mine, theirs] =
        interleaved(state.iterations(), [&](int64_t n) { return ns_per_division<Module>(v, n); },
                    [&](int64_t n) { return ns_per_division<Reference>(v, n); });
    state.counters["x_reference"] = theirs / mine;
}
BENCHMARK(BM_UnrDivide)->Name("unr_divide");

template <class Impl>
double ns_per_polygon(psx_gte_state s, const std::vector<uint32_t> &m, int64_t iterations, bool shuffled, Cost &cost) {
    uint32_t out[9] = {};
    cost = Cost{};
    const auto start = std::chrono::steady_clock::now();
    run_polygons<Impl>(s, m, iterations, shuffled, out, cost);
    benchmark::DoNotOptimize(out);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           static_cast<double>(iterations);
}

// The timed loop of a frame row: polygons of mesh `m` from `start`, as
// run_polygons runs them, for as long as the benchmark asks. Items are
// polygons; `commands` counts the GTE commands among them, per second.
template <class Impl>
void frame_loop(benchmark::State &state, const psx_gte_state &start, const std::vector<uint32_t> &m, bool shuffled) {
    psx_gte_state s = start;
    uint32_t out[9] = {};
    uint32_t index = 0, x = draw_state;
    Cost cost;
    for (auto _ : state) {
        const size_t p = shuffled ? next_draw(x) % MESH : index % MESH;
        polygon<Impl>(s, &m[p * MESH_STRIDE], index, out, cost);
        ++index;
    }
    if (shuffled) // only varied lighting draws, on one thread
        draw_state = x;
    benchmark::DoNotOptimize(out);
    state.SetItemsProcessed(state.iterations());
    state.counters["commands"] = benchmark::Counter(static_cast<double>(cost.commands), benchmark::Counter::kIsRate);
}

void BM_GameFrame(benchmark::State &state, Inputs inputs) {
    const psx_gte_state start = frame_record(inputs, 1234 + static_cast<uint64_t>(state.thread_index()));
    const std::vector<uint32_t> m = mesh(77 + static_cast<uint64_t>(state.thread_index()));
    const bool shuffled = inputs == Inputs::varied;
    frame_loop<Module>(state, start, m, shuffled);
    if (state.thread_index() == 0 && state.threads() == 1) {
        double cycles_per_polygon = 0;
        const auto [mine, theirs] = interleaved(
            state.iterations(),
            [&](int64_t n) {
                Cost c;
                const double ns = ns_per_polygon<Module>(start, m, n, shuffled, c);
                cycles_per_polygon = static_cast<double>(c.cycles) / static_cast<double>(n);
                return ns;
            },
            [&](int64_t n) {
                Cost c;
                return ns_per_polygon<Reference>(start, m, n, shuffled, c);
            });
        state.counters["x_console"] = console_ns(1) * cycles_per_polygon / mine;
        state.counters["x_reference"] = theirs / mine;
        TallyingModule::tally = ClampTally{};
        Cost c;
        ns_per_polygon<TallyingModule>(start, m, static_cast<int64_t>(MESH), shuffled, c);
        set_shares(state, TallyingModule::tally.shares());
    }
}

// The game frame as a recompiling host runs it (Recompiled: direct entries,
// plain moves in place) beside the call path (psx_gte_command and the move
// functions), in alternating rounds; x_call_path is how many times as many
// polygons per second.
void BM_RecompiledFrame(benchmark::State &state, Inputs inputs) {
    Recompiled::translate();
    const psx_gte_state start = frame_record(inputs, 1234);
    const std::vector<uint32_t> m = mesh(77);
    const bool shuffled = inputs == Inputs::varied;
    frame_loop<Recompiled>(state, start, m, shuffled);
    const auto [mine, call_path] = interleaved(
        state.iterations(),
        [&](int64_t n) {
            Cost c;
            return ns_per_polygon<Recompiled>(start, m, n, shuffled, c);
        },
        [&](int64_t n) {
            Cost c;
            return ns_per_polygon<Module>(start, m, n, shuffled, c);
        });
    state.counters["x_call_path"] = call_path / mine;
}

struct Registrar {
    Registrar() {
        for (const Inputs inputs : all_inputs) {
            auto *frame = benchmark::RegisterBenchmark((std::string("game_frame_polygon") + suffix(inputs)).c_str(),
                                                       BM_GameFrame, inputs);
            frame->Threads(1)->UseRealTime();
            if (inputs == Inputs::game)
                frame->Threads(2);
            benchmark::RegisterBenchmark((std::string("recompiled_frame_polygon") + suffix(inputs)).c_str(),
                                         BM_RecompiledFrame, inputs)
                ->UseRealTime();
        }
        for (const uint32_t word : commands)
            for (const Inputs inputs : all_inputs)
                benchmark::RegisterBenchmark((psx::gte_support::mnemonic(word) + suffix(inputs)).c_str(), BM_Command,
                                             word, inputs);
    }
} registrar;

} // namespace

BENCHMARK_MAIN();
