// Benchmarks of the GTE module.
#include "psx/gte.h"

#include <benchmark/benchmark.h>

namespace {

psx_gte_state rtps_record() {
    psx_gte_state s;
    psx_gte_reset(&s);
    psx_gte_write_ctrl(&s, PSX_GTE_RT11RT12, 0x0FB50000);
    psx_gte_write_ctrl(&s, PSX_GTE_RT13RT21, 0x0000031A);
    psx_gte_write_ctrl(&s, PSX_GTE_RT22RT23, 0x00001000);
    psx_gte_write_ctrl(&s, PSX_GTE_RT31RT32, 0x0000FCE6);
    psx_gte_write_ctrl(&s, PSX_GTE_RT33, 0x0FB5);
    psx_gte_write_ctrl(&s, PSX_GTE_TRZ, 2000);
    psx_gte_write_ctrl(&s, PSX_GTE_OFX, 160 << 16);
    psx_gte_write_ctrl(&s, PSX_GTE_OFY, 120 << 16);
    psx_gte_write_ctrl(&s, PSX_GTE_H, 300);
    psx_gte_write_ctrl(&s, PSX_GTE_DQA, static_cast<uint32_t>(-100));
    psx_gte_write_ctrl(&s, PSX_GTE_DQB, 0x1400000);
    psx_gte_write_data(&s, PSX_GTE_VXY0, 0x00C8FF38);
    psx_gte_write_data(&s, PSX_GTE_VZ0, 150);
    return s;
}

void BM_Rtps(benchmark::State &state) {
    psx_gte_state s = rtps_record();
    for (auto _ : state) {
        psx_gte_command(&s, 0x80001);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Rtps);

} // namespace

BENCHMARK_MAIN();
