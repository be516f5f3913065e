// NCLIP runs out of memory: std::bad_alloc thrown out of the adapter.
#include "adapter_base.h"

#include <new>

namespace {

void command(void *gte, uint32_t word) {
    if (adapter::opcode(word) == PSX_GTE_OP_NCLIP)
        throw std::bad_alloc();
    adapter::command(gte, word);
}

} // namespace

PSX_GTE_TEST_ADAPTER("out of memory in NCLIP", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
