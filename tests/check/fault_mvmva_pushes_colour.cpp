// MVMVA pushes the colour FIFO as the colour commands do (a shared tail of
// code): RGB0-RGB2 change, which MVMVA never writes.
#include "adapter_base.h"

namespace {

void command(void *gte, uint32_t word) {
    adapter::command(gte, word);
    if (adapter::opcode(word) != PSX_GTE_OP_MVMVA)
        return;
    psx_gte_state *s = adapter::state(gte);
    s->data[PSX_GTE_RGB0] = s->data[PSX_GTE_RGB1];
    s->data[PSX_GTE_RGB1] = s->data[PSX_GTE_RGB2];
    s->data[PSX_GTE_RGB2] = s->data[PSX_GTE_RGBC];
}

} // namespace

PSX_GTE_TEST_ADAPTER("MVMVA pushing colours", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
