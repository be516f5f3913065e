// Commands and divisions on separate records from several threads at once,
// started together so that the module's first use races, and commands with
// hooks of each thread's own. Built under the thread sanitizer in CI.
#include "gte_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t commands[] = {0x80001, 0x06, 0x8000C, 0x80010, 0x80011, 0x80012 | 3 << 13, 0x80013,
                                 0x80014, 0x80016, 0x8001B, 0x8001C, 0x8001E, 0x80020, 0x80028,
                                 0x80029, 0x8002A, 0x2D, 0x2E, 0x80030, 0x8003D, 0x8003E, 0x8003F};

// A deterministic record for worker `w`, case `i`.
psx_gte_state make_record(uint32_t w, uint32_t i) {
    psx_gte_state s{};
    uint32_t x = 0x9E3779B9u * (w + 1) + 0x85EBCA6Bu * (i + 1);
    for (int r = 0; r < 32; ++r) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        s.data[r] = static_cast<int32_t>(x & 0x0FFF0FFF);
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        s.ctrl[r] = static_cast<int32_t>(x & 0x1FFF1FFF);
    }
    return s;
}

// Runs every command on fresh records and folds registers and quotients into a checksum.
uint64_t work(uint32_t w) {
    uint64_t sum = 0;
    for (uint32_t i = 0; i < 200; ++i) {
        psx_gte_state s = make_record(w, i);
        for (const uint32_t c : commands) {
            psx_gte_command(&s, c);
            for (int r = 0; r < 32; ++r)
                sum = sum * 31 + psx_gte_read_data(&s, r);
            sum = sum * 31 + psx_gte_read_ctrl(&s, PSX_GTE_FLAG);
        }
        sum = sum * 31 + psx_gte_unr_divide(i * 97, i * 53 + 1);
    }
    return sum;
}

// What `job(t)` returns on threads t = 0..count-1, all started together.
template <class Job>
auto on_threads(unsigned count, Job job) {
    std::vector<decltype(job(0u))> results(count);
    std::atomic<unsigned> ready{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < count; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < count) {
            }
            results[t] = job(t);
        });
    }
    for (std::thread &t : threads)
        t.join();
    return results;
}

TEST(Threads, SeparateRecordsGiveTheSameResultsAsOneThread) {
    const std::vector<uint64_t> concurrent = on_threads(4, work);
    for (unsigned t = 0; t < concurrent.size(); ++t)
        EXPECT_EQ(concurrent[t], work(t)) << "thread " << t;
}

// Each thread runs RTPS and RTPT with hooks of its own, given per call, while
// the others do the same: every call reaches its own thread's hooks only.
struct Seen {
    uint64_t sum = 0;
    unsigned calls = 0;
};
void count_vertex(int32_t vx, int32_t vy, int32_t vz, int32_t sx2, int32_t sy2, void *user) {
    Seen &seen = *static_cast<Seen *>(user);
    seen.sum = seen.sum * 31 + static_cast<uint32_t>(vx + vy + vz + sx2 + sy2);
    ++seen.calls;
}
void count_precise(const psx_gte_precise_vertex *v, void *user) {
    Seen &seen = *static_cast<Seen *>(user);
    seen.sum = seen.sum * 31 + static_cast<uint64_t>(v->screen_x + v->screen_y + v->z + v->quotient);
    ++seen.calls;
}

Seen hooked_work(uint32_t w) {
    Seen seen;
    const psx_gte_hooks hooks{count_vertex, count_precise, &seen};
    for (uint32_t i = 0; i < 500; ++i) {
        psx_gte_state s = make_record(w, i);
        psx_gte_command_with_hooks(&s, i % 2 == 0 ? 0x80001u : 0x80030u, &hooks);
        seen.sum = seen.sum * 31 + static_cast<uint32_t>(s.data[PSX_GTE_SXY2]);
    }
    return seen;
}

TEST(Threads, HooksGivenPerCallStayWithTheirThread) {
    const std::vector<Seen> concurrent = on_threads(4, hooked_work);
    for (unsigned t = 0; t < concurrent.size(); ++t) {
        const Seen alone = hooked_work(t);
        EXPECT_EQ(concurrent[t].calls, 2u * 1000u) << "thread " << t; // 250 RTPS and 250 RTPT, two hooks each
        EXPECT_EQ(concurrent[t].calls, alone.calls) << "thread " << t;
        EXPECT_EQ(concurrent[t].sum, alone.sum) << "thread " << t;
    }
}

} // namespace
