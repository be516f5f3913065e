// OP ignores lm: negative results are not clamped at 0.
#include "adapter_base.h"

namespace {

void command(void *gte, uint32_t word) {
    adapter::command(gte, (word & 0x3F) == 0x0C ? word & ~(1u << 10) : word);
}

} // namespace

PSX_GTE_TEST_ADAPTER("OP without lm", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
