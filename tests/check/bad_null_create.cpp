// create() returns null: the implementation cannot make a coprocessor.
#include "adapter_base.h"

namespace {

void *create() { return nullptr; }

} // namespace

extern "C" PSX_GTE_CHECK_ADAPTER_EXPORT const psx_gte_check_impl *psx_gte_check_adapter(void) {
    // The table holds a matching ABI number and working functions apart from create, which
    // resolves to the one above, so only the null it gives can cause a refusal.
    static const psx_gte_check_impl impl = {PSX_GTE_CHECK_ABI_VERSION, "null create", create, adapter::destroy,
                                            adapter::read_data, adapter::write_data, adapter::read_ctrl,
                                            adapter::write_ctrl, adapter::command, adapter::unr_divide};
    return &impl;
}
