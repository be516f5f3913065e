// SQR does not clear FLAG first: it keeps the bits of the FLAG before it.
#include "adapter_base.h"

namespace {

void command(void *gte, uint32_t word) {
    psx_gte_state *s = adapter::state(gte);
    const uint32_t before = static_cast<uint32_t>(s->ctrl[PSX_GTE_FLAG]);
    adapter::command(gte, word);
    if (adapter::opcode(word) == PSX_GTE_OP_SQR)
        adapter::change_flag(s, 0, before);
}

} // namespace

PSX_GTE_TEST_ADAPTER("SQR keeping FLAG", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
