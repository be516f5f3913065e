// The DPI-C bridge compiled as C++, as Verilator compiles it.
#include "psx_gte_dpi.c"
