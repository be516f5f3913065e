// NCDT never returns.
#include "adapter_base.h"

namespace {

// Volatile makes each pass a real read, so the compiler cannot assume the empty loop ends.
volatile bool spinning = true;

void command(void *gte, uint32_t word) {
    while ((word & 0x3F) == 0x16 && spinning) {
    }
    adapter::command(gte, word);
}

} // namespace

PSX_GTE_TEST_ADAPTER("hangs in NCDT", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
