// Cases as the checker runs them: a list of operations on a new coprocessor,
// each register move, command word or division as a CPU would issue it, with
// snapshots (all 64 registers read back) where results are compared.
#ifndef PSX_GTE_CHECK_PROGRAM_H
#define PSX_GTE_CHECK_PROGRAM_H

#include "psx/gte.h"
#include "psx/gte_check.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace psx::gte_check {

inline constexpr int REGISTERS = 32;       // per bank
inline constexpr int SNAPSHOT_VALUES = 64; // data 0-31, then control 0-31

// What an op does.
enum class Action : uint8_t {
    write_data, // MTC2
    write_ctrl, // CTC2
    read_data,  // MFC2: yields one value
    read_ctrl,  // CFC2: yields one value
    command,    // COP2 word
    divide,     // the divider on its own: yields one value
    snapshot,   // reads data 0-31 then control 0-31: yields 64 values
};

struct Op {
    Action action;
    uint8_t reg; // 0-31 for moves
    uint32_t a;  // value written, command word, or dividend
    uint32_t b;  // divisor
};

inline Op write_data(int reg, uint32_t v) { return {Action::write_data, static_cast<uint8_t>(reg), v, 0}; }
inline Op write_ctrl(int reg, uint32_t v) { return {Action::write_ctrl, static_cast<uint8_t>(reg), v, 0}; }
inline Op read_data(int reg) { return {Action::read_data, static_cast<uint8_t>(reg), 0, 0}; }
inline Op read_ctrl(int reg) { return {Action::read_ctrl, static_cast<uint8_t>(reg), 0, 0}; }
inline Op command(uint32_t word) { return {Action::command, 0, word, 0}; }
inline Op divide(uint32_t n, uint32_t d) { return {Action::divide, 0, n, d}; }
inline Op snapshot() { return {Action::snapshot, 0, 0, 0}; }

// A write to register r of the capture format's 64 (data 0-31, control 32-63).
inline Op write_register(int r, uint32_t v) { return r < REGISTERS ? write_data(r, v) : write_ctrl(r - REGISTERS, v); }

constexpr size_t yields(Action k) {
    switch (k) {
    case Action::read_data: case Action::read_ctrl: case Action::divide: return 1;
    case Action::snapshot: return SNAPSHOT_VALUES;
    default: return 0;
    }
}
constexpr bool changes_state(Action k) {
    return k == Action::write_data || k == Action::write_ctrl || k == Action::command;
}

inline size_t yields(const std::vector<Op> &ops) {
    size_t n = 0;
    for (const Op &op : ops)
        n += yields(op.action);
    return n;
}

// The report's rows: opcodes 0x00-0x3F (recognised ones by mnemonic), every
// unrecognised opcode in one row, register-move sequences, the divider, new
// coprocessors.
inline constexpr int ROW_UNRECOGNISED = 64;
inline constexpr int ROW_MOVES = 65;
inline constexpr int ROW_DIVIDER = 66;
inline constexpr int ROW_CREATE = 67;
inline constexpr int ROWS = 68;

struct Case {
    std::vector<Op> ops;
    int row = ROW_MOVES;
    uint64_t index = 0; // its place in the run's cases, whichever shard runs it
};

// Runs one op on a coprocessor `g` (an Adapter or a Model), writing what it
// yields at `out`; returns where the next op's values go.
template <class Gte>
uint32_t *apply(Gte &g, const Op &op, uint32_t *out) {
    switch (op.action) {
    case Action::write_data: g.write_data(op.reg, op.a); break;
    case Action::write_ctrl: g.write_ctrl(op.reg, op.a); break;
    case Action::read_data: *out++ = g.read_data(op.reg); break;
    case Action::read_ctrl: *out++ = g.read_ctrl(op.reg); break;
    case Action::command: g.command(op.a); break;
    case Action::divide: *out++ = g.divide(op.a, op.b); break;
    case Action::snapshot:
        for (int r = 0; r < REGISTERS; ++r)
            *out++ = g.read_data(r);
        for (int r = 0; r < REGISTERS; ++r)
            *out++ = g.read_ctrl(r);
        break;
    }
    return out;
}

// A new coprocessor of an implementation, moved through its adapter.
class Adapter {
  public:
    explicit Adapter(const psx_gte_check_impl &impl) : impl_(impl), gte_(impl.create()) {}
    ~Adapter() { impl_.destroy(gte_); }
    Adapter(const Adapter &) = delete;
    Adapter &operator=(const Adapter &) = delete;
    void write_data(int r, uint32_t v) { impl_.write_data(gte_, r, v); }
    void write_ctrl(int r, uint32_t v) { impl_.write_ctrl(gte_, r, v); }
    uint32_t read_data(int r) { return impl_.read_data(gte_, r); }
    uint32_t read_ctrl(int r) { return impl_.read_ctrl(gte_, r); }
    void command(uint32_t word) { impl_.command(gte_, word); }
    uint32_t divide(uint32_t n, uint32_t d) { return impl_.unr_divide != nullptr ? impl_.unr_divide(n, d) : 0; }

  private:
    const psx_gte_check_impl &impl_;
    void *gte_;
};

// This model, in a record of its own, every register 0.
class Model {
  public:
    Model() { psx_gte_reset(&s_); }
    void write_data(int r, uint32_t v) { psx_gte_write_data(&s_, r, v); }
    void write_ctrl(int r, uint32_t v) { psx_gte_write_ctrl(&s_, r, v); }
    uint32_t read_data(int r) const { return psx_gte_read_data(&s_, r); }
    uint32_t read_ctrl(int r) const { return psx_gte_read_ctrl(&s_, r); }
    void command(uint32_t word) { psx_gte_command(&s_, word); }
    static uint32_t divide(uint32_t n, uint32_t d) { return psx_gte_unr_divide(n, d); }
    const psx_gte_state &state() const { return s_; }

  private:
    psx_gte_state s_;
};

// Runs ops on a new coprocessor of `impl`, writing what they yield to out.
// `at(i)` is called before op i (and with ops.size() at the end), so that a
// child process can say where it stopped.
template <class At>
void run_ops(const psx_gte_check_impl &impl, const Op *ops, size_t n, uint32_t *out, At &&at) {
    Adapter gte(impl);
    for (size_t i = 0; i < n; ++i) {
        at(i);
        out = apply(gte, ops[i], out);
    }
    at(n);
}

// The same on this model.
inline void run_model(const Op *ops, size_t n, uint32_t *out) {
    Model model;
    for (size_t i = 0; i < n; ++i)
        out = apply(model, ops[i], out);
}

} // namespace psx::gte_check

#endif
