// The divider returns 0x1FFFF for divisors above 0xFFFF, which no command
// divides by: an implementer's choice, not a fault.
#include "adapter_base.h"

namespace {

uint32_t divide(uint32_t n, uint32_t d) { return d > 0xFFFF ? 0x1FFFF : adapter::unr_divide(n, d); }

} // namespace

PSX_GTE_TEST_ADAPTER("divider saturating above 16 bits", adapter::write_data, adapter::write_ctrl, adapter::command,
                     divide)
