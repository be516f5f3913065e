// MVMVA's fourth matrix (mx=3), which is no stored matrix, taken as all zeros
// instead of the hardware's mix of RGBC's red, IR0, RT13 and RT22.
#include "adapter_base.h"

namespace {

void command(void *gte, uint32_t word) {
    if (adapter::opcode(word) != PSX_GTE_OP_MVMVA || (word & PSX_GTE_MX_MASK) >> PSX_GTE_MX_SHIFT != PSX_GTE_MX_RESERVED) {
        adapter::command(gte, word);
        return;
    }
    // The rotation matrix (control registers 0-4) zeroed for one command, then put back.
    psx_gte_state *s = adapter::state(gte);
    int32_t rt[5];
    for (int r = 0; r < 5; ++r) {
        rt[r] = s->ctrl[r];
        s->ctrl[r] = 0;
    }
    adapter::command(gte, (word & ~PSX_GTE_MX_MASK) | PSX_GTE_MX_RT << PSX_GTE_MX_SHIFT);
    for (int r = 0; r < 5; ++r)
        s->ctrl[r] = rt[r];
}

} // namespace

PSX_GTE_TEST_ADAPTER("reserved matrix as zeros", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
