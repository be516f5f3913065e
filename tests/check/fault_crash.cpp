// RTPT brings the process down.
#include "adapter_base.h"

#include <csignal>

namespace {

void command(void *gte, uint32_t word) {
    // Raised before the model runs, so RTPT dies with no result, whatever its other fields hold.
    if ((word & 0x3F) == 0x30)
        std::raise(SIGSEGV);
    adapter::command(gte, word);
}

} // namespace

PSX_GTE_TEST_ADAPTER("crashes in RTPT", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
