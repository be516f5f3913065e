// This library, printing a line on both standard streams for every command.
#include "adapter_base.h"

#include <cstdio>

namespace {

void command(void *gte, uint32_t word) {
    std::printf("command 0x%08x\n", word);
    std::fprintf(stderr, "debug: command 0x%08x\n", word);
    adapter::command(gte, word);
}

} // namespace

PSX_GTE_TEST_ADAPTER("noisy", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
