// A fault every hardware capture misses (blind_faults.h): the interpolation drops its MACn_POS flags.
#include "adapter_base.h"
#include "blind_faults.h"

namespace {

void command(void *gte, uint32_t word) { blind::interpolation_without_mac_pos(adapter::state(gte), word); }

} // namespace

PSX_GTE_TEST_ADAPTER("interpolation without MACn_POS", adapter::write_data, adapter::write_ctrl, command, adapter::unr_divide)
