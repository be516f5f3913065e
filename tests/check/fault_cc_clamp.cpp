// CC clamps its colours to 0..0xFE, one short of the hardware's 0..0xFF: a
// channel of 0xFF or more is stored as 0xFE and flagged.
#include "adapter_base.h"

namespace {

void command(void *gte, uint32_t word) {
    adapter::command(gte, word);
    if (adapter::opcode(word) != PSX_GTE_OP_CC)
        return;
    psx_gte_state *s = adapter::state(gte);
    uint32_t rgb = static_cast<uint32_t>(s->data[PSX_GTE_RGB2]), flag = 0;
    const uint32_t saturated[] = {PSX_GTE_FLAG_COLOR_R_SAT, PSX_GTE_FLAG_COLOR_G_SAT, PSX_GTE_FLAG_COLOR_B_SAT};
    for (int c = 0; c < 3; ++c)
        if ((rgb >> 8 * c & 0xFF) == 0xFF) {
            rgb ^= 1u << 8 * c;
            flag |= saturated[c];
        }
    s->data[PSX_GTE_RGB2] = static_cast<int32_t>(rgb);
    adapter::change_flag(s, 0, flag);
}

} // namespace

PSX_GTE_TEST_ADAPTER("CC clamping colours at 0xFE", adapter::write_data, adapter::write_ctrl, command,
                     adapter::unr_divide)
