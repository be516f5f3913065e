// Adapters over this library for the checker's tests: each planted fault is
// the kind of mistake a real implementation makes, with one step changed.
#ifndef PSX_GTE_TESTS_CHECK_ADAPTER_BASE_H
#define PSX_GTE_TESTS_CHECK_ADAPTER_BASE_H

#include "psx/gte.h"
#include "psx/gte_check.h"

#include "change_flag.h"

namespace adapter {

inline psx_gte_state *state(void *gte) { return static_cast<psx_gte_state *>(gte); }
inline void *create() { return new psx_gte_state{}; }
inline void destroy(void *gte) { delete state(gte); }
inline uint32_t read_data(void *gte, int reg) { return psx_gte_read_data(state(gte), reg); }
inline void write_data(void *gte, int reg, uint32_t value) { psx_gte_write_data(state(gte), reg, value); }
inline uint32_t read_ctrl(void *gte, int reg) { return psx_gte_read_ctrl(state(gte), reg); }
inline void write_ctrl(void *gte, int reg, uint32_t value) { psx_gte_write_ctrl(state(gte), reg, value); }
inline void command(void *gte, uint32_t word) { psx_gte_command(state(gte), word); }
inline uint32_t unr_divide(uint32_t n, uint32_t d) { return psx_gte_unr_divide(n, d); }

inline uint32_t opcode(uint32_t word) { return word & PSX_GTE_OPCODE_MASK; }

using planted::change_flag;

} // namespace adapter

// Defines the adapter's exported function over a table of functions.
#define PSX_GTE_TEST_ADAPTER(name, write_data_fn, write_ctrl_fn, command_fn, divide_fn)                          \
    extern "C" PSX_GTE_CHECK_ADAPTER_EXPORT const psx_gte_check_impl *psx_gte_check_adapter(void) {                \
        static const psx_gte_check_impl impl = {PSX_GTE_CHECK_ABI_VERSION, name, adapter::create, adapter::destroy,  \
                                                adapter::read_data,        write_data_fn, adapter::read_ctrl,       \
                                                write_ctrl_fn,             command_fn,    divide_fn};               \
        return &impl;                                                                                              \
    }

#endif
