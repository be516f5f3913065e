// The C loop that psx_gte.run is measured against, built by throughput.py from
// the module's sources into a shared library and called through ctypes on the
// very same array, its rounds taken in turn with run's so that both see the
// same machine.
//
// c_loop_entry runs the function psx_gte_command_entry gives, looked up once,
// as run does; c_loop_command calls psx_gte_command for each record, as a plain
// host does.
#include "psx/gte.h"

#include <cstddef>

extern "C" {

PSX_GTE_API void c_loop_entry(psx_gte_state *records, size_t n, uint32_t word) {
    const psx_gte_command_fn fn = psx_gte_command_entry(word);
    for (size_t i = 0; i < n; ++i)
        fn(&records[i], word);
}

PSX_GTE_API void c_loop_command(psx_gte_state *records, size_t n, uint32_t word) {
    for (size_t i = 0; i < n; ++i)
        psx_gte_command(&records[i], word);
}
}
