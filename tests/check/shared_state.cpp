// Every coprocessor is one record, never cleared: a new one reads what the
// one before it left, as an emulator's global GTE would.
#include "adapter_base.h"

namespace {

psx_gte_state shared{};

void *create() { return &shared; }
void destroy(void *) {}

} // namespace

extern "C" PSX_GTE_CHECK_ADAPTER_EXPORT const psx_gte_check_impl *psx_gte_check_adapter(void) {
    static const psx_gte_check_impl impl = {PSX_GTE_CHECK_ABI_VERSION, "one global record", create, destroy,
                                            adapter::read_data, adapter::write_data, adapter::read_ctrl,
                                            adapter::write_ctrl, adapter::command, adapter::unr_divide};
    return &impl;
}
