// Seeded property test: about a million random, edge-biased records, each
// given one operation (a command word, a register write or read with any
// register number, or a division), checked against the module's invariants.
// PSX_GTE_PROPERTY_SEED replays a run; PSX_GTE_PROPERTY_CASES sets its length.
#include "invariants.h"
#include "seeded_run.h"
#include "support/edge_random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

int register_number(psx::gte_support::EdgeRandom &rng) {
    switch (rng.below(8)) {
    case 0: return static_cast<int>(rng.next()); // anything, negative and huge included
    case 1: { constexpr int extremes[] = {INT_MIN, INT_MAX, -1, 32, 63, 64, -32}; return extremes[rng.below(7)]; }
    default: return static_cast<int>(rng.below(32));
    }
}

TEST(Properties, InvariantsHoldOnEdgeBiasedInputs) {
    const auto [seed, cases] = seeded_run("property test", "PSX_GTE_PROPERTY", 1000000);
    psx::gte_support::EdgeRandom rng(seed);
    for (uint64_t i = 0; i < cases; ++i) {
        psx_gte_state s = rng.record();
        const char *bad = nullptr;
        uint64_t detail = 0;
        const uint32_t kind = rng.below(20);
        if (kind < 14) {
            const uint32_t command = rng.command();
            detail = command;
            bad = gte_invariants::run_and_check_command(s, command);
        } else if (kind < 17) {
            const int reg = register_number(rng);
            detail = static_cast<uint32_t>(reg);
            bad = gte_invariants::run_and_check_write(s, kind == 16, reg, rng.word());
        } else if (kind < 19) {
            const psx_gte_state before = s;
            const int reg = register_number(rng);
            const uint32_t a = psx_gte_read_data(&s, reg), b = psx_gte_read_ctrl(&s, reg);
            detail = uint64_t{a} << 32 | b;
            if (std::memcmp(&before, &s, sizeof s) != 0)
                bad = "a register read changed the record";
        } else {
            const uint32_t n = rng.word(), d = rng.word();
            detail = uint64_t{n} << 32 | d;
            bad = gte_invariants::check_division(n, d, psx_gte_unr_divide(n, d));
        }
        ASSERT_EQ(bad, nullptr) << bad << " (case " << i << ", seed " << seed << ", operand 0x" << std::hex
                                << detail << ")";
    }
}

} // namespace
