// This model behind the adapter interface.
#include "psx/gte.h"
#include "psx/gte_check.h"

namespace {

// The braces value-initialise the record, so a plain struct starts with every register 0.
void *create() { return new psx_gte_state{}; }
void destroy(void *gte) { delete static_cast<psx_gte_state *>(gte); }
psx_gte_state *state(void *gte) { return static_cast<psx_gte_state *>(gte); }
uint32_t read_data(void *gte, int reg) { return psx_gte_read_data(state(gte), reg); }
void write_data(void *gte, int reg, uint32_t value) { psx_gte_write_data(state(gte), reg, value); }
uint32_t read_ctrl(void *gte, int reg) { return psx_gte_read_ctrl(state(gte), reg); }
void write_ctrl(void *gte, int reg, uint32_t value) { psx_gte_write_ctrl(state(gte), reg, value); }
void command(void *gte, uint32_t word) { psx_gte_command(state(gte), word); }
// Takes no coprocessor, as the quotient depends on the two operands alone.
uint32_t unr_divide(uint32_t n, uint32_t d) { return psx_gte_unr_divide(n, d); }

// The initialisers are positional and must follow the member order of psx_gte_check_impl.
const psx_gte_check_impl model = {
    PSX_GTE_CHECK_ABI_VERSION, "psx_gte", create, destroy, read_data, write_data, read_ctrl, write_ctrl, command,
    unr_divide,
};

} // namespace

// The table has static storage, so the pointer stays valid and the caller must not free it.
extern "C" const psx_gte_check_impl *psx_gte_check_model(void) { return &model; }
