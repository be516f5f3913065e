// This library, taking 2 ms for every command.
#include "adapter_base.h"

#include <chrono>
#include <thread>

namespace {

void command(void *gte, uint32_t word) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    adapter::command(gte, word);
}

} // namespace

PSX_GTE_TEST_ADAPTER("slow", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
