// The divider replaced by an exact, rounded division.
#include "adapter_base.h"

namespace {

uint32_t divide(uint32_t n, uint32_t d) {
    if (d == 0 || n >= 2ull * d)
        return 0x1FFFF;
    const uint64_t q = ((uint64_t{n} << 16) + d / 2) / d;
    return q > 0x1FFFF ? 0x1FFFF : static_cast<uint32_t>(q);
}

} // namespace

PSX_GTE_TEST_ADAPTER("exact divider", adapter::write_data, adapter::write_ctrl, adapter::command, divide)
