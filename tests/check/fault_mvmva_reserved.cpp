// MVMVA's fourth matrix (mx=3), which is no stored matrix, taken as all zeros
// instead of the hardware's mix of RGBC's red, IR0, RT13 and RT22.
#include "adapter_base.h"

namespace {

void command(void *gte, uint32_t word) {
    if (adapter::opcode(word) != PSX_GTE_OP_MVMVA || (word & PSX_GTE_MX_MASK) >> PSX_GTE_MX_SHIFT != PSX_GTE_MX_RESERVED) {
        adapter::command(gte, word);
        return;
    }
    // The rotation matrix (RT11RT12-RT33) zeroed for one command, then put back.
    psx_gte_state *s = adapter::state(gte);
    int32_t rt[PSX_GTE_RT33 - PSX_GTE_RT11RT12 + 1];
    for (int r = PSX_GTE_RT11RT12; r <= PSX_GTE_RT33; ++r) {
        rt[r - PSX_GTE_RT11RT12] = s->ctrl[r];
        s->ctrl[r] = 0;
    }
    adapter::command(gte, (word & ~PSX_GTE_MX_MASK) | PSX_GTE_MX_RT << PSX_GTE_MX_SHIFT);
    for (int r = PSX_GTE_RT11RT12; r <= PSX_GTE_RT33; ++r)
        s->ctrl[r] = rt[r - PSX_GTE_RT11RT12];
}

} // namespace

PSX_GTE_TEST_ADAPTER("reserved matrix as zeros", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
