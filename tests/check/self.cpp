// This library, unchanged: nothing may differ.
#include "adapter_base.h"

PSX_GTE_TEST_ADAPTER("this library", adapter::write_data, adapter::write_ctrl, adapter::command, adapter::unr_divide)
