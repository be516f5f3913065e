// A fault every hardware capture misses (blind_faults.h): SQR with sf = 1 never clamps.
#include "adapter_base.h"
#include "blind_faults.h"

namespace {

void command(void *gte, uint32_t word) { blind::sqr_unclamped(adapter::state(gte), word); }

} // namespace

PSX_GTE_TEST_ADAPTER("SQR unclamped with sf = 1", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
