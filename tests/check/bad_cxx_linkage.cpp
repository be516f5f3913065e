// The adapter's function declared without extern "C": exported under its mangled name only.
#include "adapter_base.h"

PSX_GTE_CHECK_ADAPTER_EXPORT const psx_gte_check_impl *psx_gte_check_adapter() {
    static const psx_gte_check_impl impl = {PSX_GTE_CHECK_ABI_VERSION, "C++ linkage", adapter::create,
                                            adapter::destroy, adapter::read_data, adapter::write_data,
                                            adapter::read_ctrl, adapter::write_ctrl, adapter::command,
                                            adapter::unr_divide};
    return &impl;
}
