// A FLAG write keeps bits 12-30 but leaves the summary bit 31 out.
#include "adapter_base.h"

namespace {

void write_ctrl(void *gte, int reg, uint32_t value) {
    if ((reg & 31) == PSX_GTE_FLAG)
        adapter::state(gte)->ctrl[PSX_GTE_FLAG] = static_cast<int32_t>(value & PSX_GTE_FLAG_WRITE_MASK);
    else
        adapter::write_ctrl(gte, reg, value);
}

} // namespace

PSX_GTE_TEST_ADAPTER("FLAG write without its summary bit", adapter::write_data, write_ctrl, adapter::command,
                     adapter::unr_divide)
