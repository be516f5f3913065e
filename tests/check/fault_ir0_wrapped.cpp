// RTPS clamps IR0 from MAC0 as stored (wrapped to 32 bits) instead of the full-width sum.
#include "adapter_base.h"

namespace {

void command(void *gte, uint32_t word) {
    psx_gte_state *s = adapter::state(gte);
    psx_gte_command(s, word);
    if ((word & 0x3F) != 0x01)
        return;
    int32_t ir0 = s->data[PSX_GTE_MAC0] >> 12;
    uint32_t flag = static_cast<uint32_t>(s->ctrl[PSX_GTE_FLAG]) & ~PSX_GTE_FLAG_IR0_SAT;
    if (ir0 < 0 || ir0 > 0x1000) {
        ir0 = ir0 < 0 ? 0 : 0x1000;
        flag |= PSX_GTE_FLAG_IR0_SAT; // not a summary bit: bit 31 stands
    }
    s->data[PSX_GTE_IR0] = ir0;
    s->ctrl[PSX_GTE_FLAG] = static_cast<int32_t>(flag);
}

} // namespace

PSX_GTE_TEST_ADAPTER("IR0 from the wrapped MAC0", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
