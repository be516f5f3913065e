// RTPS and RTPT decide IR3's saturation flag by IR3's own clamp of MAC3, as
// the other commands do, instead of by the depth.
#include "adapter_base.h"

namespace {

struct Vertices {
    psx_gte_state *s;
    int32_t low; // IR3's lower bound: 0 with lm
    uint32_t flag;
};

// Called with the record holding each vertex's MAC1-MAC3.
void vertex(const psx_gte_precise_vertex *, void *user) {
    Vertices &v = *static_cast<Vertices *>(user);
    const int32_t mac3 = v.s->data[PSX_GTE_MAC3];
    if (mac3 < v.low || mac3 > 0x7FFF)
        v.flag |= PSX_GTE_FLAG_IR3_SAT;
}

void command(void *gte, uint32_t word) {
    if (adapter::opcode(word) != PSX_GTE_OP_RTPS && adapter::opcode(word) != PSX_GTE_OP_RTPT) {
        adapter::command(gte, word);
        return;
    }
    Vertices v{adapter::state(gte), (word & PSX_GTE_LM_MASK) != 0 ? 0 : -0x8000, 0};
    const psx_gte_hooks hooks{nullptr, vertex, &v};
    psx_gte_command_with_hooks(v.s, word, &hooks);
    adapter::change_flag(v.s, PSX_GTE_FLAG_IR3_SAT, v.flag);
}

} // namespace

PSX_GTE_TEST_ADAPTER("IR3's flag from its clamp", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
