// libFuzzer target: the input becomes a starting record and a sequence of
// operations (register reads and writes with any int register number, any
// command word, divisions with any operands). After each operation the
// module's invariants are checked; a violation aborts.
#include "invariants.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what, int step) {
    std::fprintf(stderr, "invariant violated at operation %d: %s\n", step, what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    FuzzedDataProvider in(bytes, size);
    psx_gte_state s;
    for (int r = 0; r < 32; ++r)
        s.data[r] = in.ConsumeIntegral<int32_t>();
    for (int r = 0; r < 32; ++r)
        s.ctrl[r] = in.ConsumeIntegral<int32_t>();

    for (int step = 0; in.remaining_bytes() > 0 && step < 64; ++step) {
        const char *bad = nullptr;
        switch (in.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
            bad = gte_invariants::run_and_check_command(s, in.ConsumeIntegral<uint32_t>());
            break;
        case 1:
        case 2: {
            const int reg = in.ConsumeIntegral<int>();
            bad = gte_invariants::run_and_check_write(s, false, reg, in.ConsumeIntegral<uint32_t>());
            break;
        }
        case 3: {
            const int reg = in.ConsumeIntegral<int>();
            bad = gte_invariants::run_and_check_write(s, true, reg, in.ConsumeIntegral<uint32_t>());
            break;
        }
        case 4: {
            const int reg = in.ConsumeIntegral<int>();
            const psx_gte_state before = s;
            volatile uint32_t sink = psx_gte_read_data(&s, reg) ^ psx_gte_read_ctrl(&s, reg);
            (void)sink;
            if (std::memcmp(&before, &s, sizeof s) != 0)
                bad = "a register read changed the record";
            break;
        }
        default: {
            const uint32_t n = in.ConsumeIntegral<uint32_t>(), d = in.ConsumeIntegral<uint32_t>();
            bad = gte_invariants::check_division(n, d, psx_gte_unr_divide(n, d));
            break;
        }
        }
        if (bad != nullptr)
            fail(bad, step);
    }
    return 0;
}
