// A library that is no adapter: it exports something else.
#include "adapter_base.h"

extern "C" PSX_GTE_CHECK_ADAPTER_EXPORT int not_an_adapter(void) { return 0; }
