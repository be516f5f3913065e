// A fault every hardware capture misses (blind_faults.h): MVMVA with v = IR multiplies |IR|.
#include "adapter_base.h"
#include "blind_faults.h"

namespace {

void command(void *gte, uint32_t word) { blind::mvmva_abs_ir(adapter::state(gte), word); }

} // namespace

PSX_GTE_TEST_ADAPTER("MVMVA with |IR|", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
