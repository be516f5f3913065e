// NCLIP leaves MAC0's overflow flags out.
#include "adapter_base.h"

namespace {

void command(void *gte, uint32_t word) {
    adapter::command(gte, word);
    // MAC0 itself stays right. change_flag also recomputes bit 31, so an overflow that set only
    // these flags loses its summary bit too.
    if (adapter::opcode(word) == PSX_GTE_OP_NCLIP)
        adapter::change_flag(adapter::state(gte), PSX_GTE_FLAG_MAC0_POS | PSX_GTE_FLAG_MAC0_NEG, 0);
}

} // namespace

PSX_GTE_TEST_ADAPTER("NCLIP without MAC0's flags", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
