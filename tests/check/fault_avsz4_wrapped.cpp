// AVSZ4 clamps OTZ from MAC0 as stored (wrapped to 32 bits) instead of the full product.
#include "adapter_base.h"

namespace {

void command(void *gte, uint32_t word) {
    adapter::command(gte, word);
    if (adapter::opcode(word) != PSX_GTE_OP_AVSZ4)
        return;
    psx_gte_state *s = adapter::state(gte);
    const int32_t otz = s->data[PSX_GTE_MAC0] >> 12;
    s->data[PSX_GTE_OTZ] = otz < 0 ? 0 : otz > 0xFFFF ? 0xFFFF : otz;
    adapter::change_flag(s, PSX_GTE_FLAG_SZ_OTZ_SAT, otz < 0 || otz > 0xFFFF ? PSX_GTE_FLAG_SZ_OTZ_SAT : 0);
}

} // namespace

PSX_GTE_TEST_ADAPTER("AVSZ4's OTZ from the wrapped MAC0", adapter::write_data, adapter::write_ctrl, command,
                     adapter::unr_divide)
