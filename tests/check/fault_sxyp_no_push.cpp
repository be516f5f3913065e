// A write to SXYP lands in SXY2 without moving the FIFO.
#include "adapter_base.h"

namespace {

void write_data(void *gte, int reg, uint32_t value) {
    if ((reg & 31) == PSX_GTE_SXYP)
        adapter::state(gte)->data[PSX_GTE_SXY2] = static_cast<int32_t>(value);
    else
        adapter::write_data(gte, reg, value);
}

} // namespace

PSX_GTE_TEST_ADAPTER("SXYP without the push", write_data, adapter::write_ctrl, adapter::command, adapter::unr_divide)
