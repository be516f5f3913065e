// An adapter built for another version of the contract.
#include "adapter_base.h"

extern "C" PSX_GTE_CHECK_ADAPTER_EXPORT const psx_gte_check_impl *psx_gte_check_adapter(void) {
    // The version is one above the header's, so a checker that needs 1 reads 2 and reports that
    // rather than the null divider.
    static const psx_gte_check_impl impl = {PSX_GTE_CHECK_ABI_VERSION + 1, "from the future", adapter::create,
                                            adapter::destroy, adapter::read_data, adapter::write_data,
                                            adapter::read_ctrl, adapter::write_ctrl, adapter::command, nullptr};
    return &impl;
}
