// RTPS and NCLIP written; every other command word a stub that only clears
// FLAG, as the hardware does for a word it does not recognise.
#include "adapter_base.h"

namespace {

void command(void *gte, uint32_t word) {
    switch (adapter::opcode(word)) {
    case PSX_GTE_OP_RTPS: case PSX_GTE_OP_NCLIP: adapter::command(gte, word); break;
    default: adapter::state(gte)->ctrl[PSX_GTE_FLAG] = 0; break;
    }
}

} // namespace

PSX_GTE_TEST_ADAPTER("stubs that clear FLAG", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
