// create() leaves a register set: a new coprocessor whose H is not 0.
#include "adapter_base.h"

namespace {

void *create() {
    auto *s = new psx_gte_state{};
    s->ctrl[PSX_GTE_H] = 0x100;
    return s;
}

} // namespace

extern "C" PSX_GTE_CHECK_ADAPTER_EXPORT const psx_gte_check_impl *psx_gte_check_adapter(void) {
    static const psx_gte_check_impl impl = {PSX_GTE_CHECK_ABI_VERSION, "H set at creation", create, adapter::destroy,
                                            adapter::read_data, adapter::write_data, adapter::read_ctrl,
                                            adapter::write_ctrl, adapter::command, adapter::unr_divide};
    return &impl;
}
