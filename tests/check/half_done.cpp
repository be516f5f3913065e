// Half written, as most implementations start: register moves, RTPS, RTPT,
// NCLIP and AVSZ3 done, every other command word (unrecognised ones too)
// doing nothing yet.
#include "adapter_base.h"

namespace {

void command(void *gte, uint32_t word) {
    switch (adapter::opcode(word)) {
    case PSX_GTE_OP_RTPS: case PSX_GTE_OP_RTPT: case PSX_GTE_OP_NCLIP: case PSX_GTE_OP_AVSZ3:
        adapter::command(gte, word);
        break;
    default: break;
    }
}

} // namespace

PSX_GTE_TEST_ADAPTER("half done", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
