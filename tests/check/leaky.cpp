// This library, keeping 16 KiB (written, so resident) at every command and
// never giving it back.
#include "adapter_base.h"

#include <cstdlib>
#include <cstring>

namespace {

void *kept = nullptr; // a chain of every block kept

void command(void *gte, uint32_t word) {
    void *block = std::malloc(16384);
    if (block != nullptr) {
        std::memset(block, 0x5a, 16384);
        std::memcpy(block, &kept, sizeof kept);
        kept = block;
    }
    adapter::command(gte, word);
}

} // namespace

PSX_GTE_TEST_ADAPTER("leaky", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
