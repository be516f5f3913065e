// A gte-check adapter over the example core as Verilator compiles it (Vgte_core):
// each coprocessor is one simulated core, clocked through its ports as the CPU
// drives it, so gte-check checks the design itself and shrinks what differs to its
// smallest case (docs/hdl.md). PSX_GTE_CORE_FAULT=N in the environment plants the
// core's fault N. The core has no divider: unr_divide is left null.
//
//   build: verilator --cc --build -CFLAGS -fPIC --Mdir core psx_gte_pkg.sv gte_core.sv
//          c++ -std=c++20 -shared -fPIC -Icore -I$(verilator's include) gte_core_adapter.cpp
//              core/Vgte_core__ALL.a core/verilated.o core/verilated_threads.o -o gte_core_adapter.so
#include "Vgte_core.h"
#include "verilated.h"

#include "psx/gte_check.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// One simulation context for every core: a context is costly to make, a model is not.
VerilatedContext &context() {
    static VerilatedContext shared;
    return shared;
}

struct Core {
    Vgte_core top{&context()};
};

Core &core(void *gte) { return *static_cast<Core *>(gte); }

void tick(Core &c) {
    c.top.clk = 0;
    c.top.eval();
    c.top.clk = 1;
    c.top.eval();
}

void *create() {
    Core *c = new (std::nothrow) Core;
    if (c == nullptr)
        return nullptr;
    const char *fault = std::getenv("PSX_GTE_CORE_FAULT");
    c->top.fault = fault != nullptr ? static_cast<uint8_t>(std::atoi(fault) & 3) : 0;
    c->top.rst = 1;
    tick(*c);
    c->top.rst = 0;
    return c;
}

void destroy(void *gte) {
    core(gte).top.final();
    delete &core(gte);
}

// r[0-63]: data registers 0-31, control 32-63.
void write(void *gte, int r, uint32_t value) {
    Core &c = core(gte);
    c.top.r = static_cast<uint8_t>(r & 63);
    c.top.wdata = value;
    c.top.write = 1;
    tick(c);
    c.top.write = 0;
}

uint32_t read(void *gte, int r) {
    Core &c = core(gte);
    c.top.r = static_cast<uint8_t>(r & 63);
    c.top.eval();
    return c.top.rdata;
}

uint32_t read_data(void *gte, int reg) { return read(gte, reg & 31); }
void write_data(void *gte, int reg, uint32_t value) { write(gte, reg & 31, value); }
uint32_t read_ctrl(void *gte, int reg) { return read(gte, 32 + (reg & 31)); }
void write_ctrl(void *gte, int reg, uint32_t value) { write(gte, 32 + (reg & 31), value); }

// COP2: the word taken at one clock, then clocks until busy falls.
void command(void *gte, uint32_t word) {
    Core &c = core(gte);
    c.top.word = word;
    c.top.start = 1;
    tick(c);
    c.top.start = 0;
    while (c.top.busy)
        tick(c);
}

const psx_gte_check_impl impl = {
    PSX_GTE_CHECK_ABI_VERSION, "the example HDL core (Verilator)", create, destroy, read_data, write_data, read_ctrl,
    write_ctrl, command, nullptr,
};

} // namespace

extern "C" PSX_GTE_CHECK_ADAPTER_EXPORT const psx_gte_check_impl *psx_gte_check_adapter(void) { return &impl; }
