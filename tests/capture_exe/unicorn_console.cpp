/*
 * Emulates a console program up to a given address and reports what it printed, its final RAM and
 * why it stopped early, if it did. The caller gets the range to hook from coprocessor_range and
 * hands it to run_console, which loads the program, installs the hooks and starts the CPU. From
 * then on control returns here only through the hooks, which share one Console as their user
 * pointer. A hook either does the work of an instruction or BIOS call itself and sets the PC past
 * it, or ends the run with a reason through Console::stop.
 */
#include "unicorn_console.h"

#include "capture_exe/exe_format.h"
#include "psx/gte.h"

#include <chrono>
#include <cstdio>
#include <unicorn/unicorn.h>

namespace psx::capture_exe::test {
namespace {

// Values of an instruction word's top six bits.
constexpr uint32_t OP_COP0 = 0x10, OP_COP2 = 0x12, OP_LWC2 = 0x32, OP_SWC2 = 0x3A;
// STATUS is a register number; the other two are bits within that register.
constexpr uint32_t STATUS = 12, STATUS_IEC = 1u << 0, STATUS_CU2 = 1u << 30;
// What the harness's Status holds when the executable starts: interrupts on, CU2 clear.
constexpr uint32_t STATUS_AT_START = 0x00000401u;

// What the hooks share during one run. Status lives here and not in unicorn, so the program's
// moves to and from it touch only this copy.
struct Console {
    uc_engine *uc = nullptr;
    psx_gte_state gte{};
    uint32_t status = STATUS_AT_START;
    ConsoleOptions options;
    ConsoleRun *run = nullptr;
    // Address of the last word on_coprocessor saw. An exception raised outside the hooked range
    // reports it only as a hint of how far the program got.
    uint32_t last_hooked = 0;

    // Keeps the first reason: a later complaint, or the error unicorn returns because of this
    // stop, must not hide the cause.
    void stop(const std::string &why) {
        if (run->error.empty())
            run->error = why;
        uc_emu_stop(uc);
    }
    uint32_t reg(uint32_t n) {
        uint32_t v = 0;
        uc_reg_read(uc, UC_MIPS_REG_0 + static_cast<int>(n), &v);
        return v;
    }
    // Register 0 always reads as zero on MIPS, so a write to it is dropped.
    void set_reg(uint32_t n, uint32_t v) {
        if (n != 0)
            uc_reg_write(uc, UC_MIPS_REG_0 + static_cast<int>(n), &v);
    }
    // Numbers 0-31 are data registers and 32-63 control registers, so control register 31 is 63
    // here.
    uint32_t read_gte(uint32_t r) {
        uint32_t v = r < 32 ? psx_gte_read_data(&gte, static_cast<int>(r)) : psx_gte_read_ctrl(&gte, static_cast<int>(r - 32));
        // The fault touches only the value handed to the program; the state keeps the true one, so
        // commands still compute from it. With the default mask, 0x80001000 is read as 0x00001000.
        // A fault_register of -1 matches no register.
        if (static_cast<int>(r) == options.fault_register)
            v &= ~options.fault_clear;
        return v;
    }
    void write_gte(uint32_t r, uint32_t v) {
        if (r < 32)
            psx_gte_write_data(&gte, static_cast<int>(r), v);
        else
            psx_gte_write_ctrl(&gte, static_cast<int>(r - 32), v);
    }
};

std::string at(const char *what, uint64_t address) {
    char text[160];
    std::snprintf(text, sizeof text, "%s at 0x%08x", what, static_cast<uint32_t>(address));
    return text;
}

// One coprocessor instruction; false when the program may not issue it.
bool coprocessor(Console &c, uint64_t address, uint32_t w) {
    // For example 0x40886000 splits into op 0x10, rs 4, rt 8 and rd 12: a move of general register
    // 8 into Status.
    const uint32_t op = w >> 26, rs = w >> 21 & 31, rt = w >> 16 & 31, rd = w >> 11 & 31;
    if (op == OP_COP0) {
        // An rs of 0 reads Status into a general register and 4 writes it.
        if (rd != STATUS || (rs != 0 && rs != 4)) {
            c.stop(at("a coprocessor-0 instruction other than a move of Status", address));
            return false;
        }
        if (rs == 0)
            c.set_reg(rt, c.status);
        else
            c.status = c.reg(rt);
        return true;
    }
    // The starting Status, 0x401, fails both this check and the next, so the program has to write
    // Status before its first coprocessor-2 instruction.
    if ((c.status & STATUS_CU2) == 0) {
        c.stop(at("a coprocessor-2 instruction before CU2 is set", address));
        return false;
    }
    if ((c.status & STATUS_IEC) != 0) {
        c.stop(at("a coprocessor-2 instruction with interrupts on", address));
        return false;
    }
    if (op == OP_LWC2 || op == OP_SWC2) {
        // The offset is signed: 0xFFFC means 4 bytes below the base register.
        const uint32_t where = c.reg(rs) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w & 0xFFFF)));
        uint32_t v = 0;
        // The range is checked by hand because the copy below does not go through the CPU. Testing
        // against RAM_BASE first keeps the subtraction from wrapping; the last word, at offset
        // RAM_BYTES - 4, still passes.
        if ((where & 3) != 0 || where < RAM_BASE || where - RAM_BASE + 4 > RAM_BYTES) {
            c.stop(at("an LWC2 or SWC2 outside RAM or unaligned", address));
            return false;
        }
        if (op == OP_LWC2) {
            uc_mem_read(c.uc, where - RAM_BASE, &v, 4);
            c.write_gte(rt, v);
        } else {
            v = c.read_gte(rt);
            uc_mem_write(c.uc, where - RAM_BASE, &v, 4);
        }
        c.run->moves += 1;
        return true;
    }
    // Bit 25 marks a command and the 25 bits below it are its word. This has to come before the
    // switch, as bit 25 is also the top bit of rs.
    if ((w & (1u << 25)) != 0) {
        psx_gte_command(&c.gte, w & 0x01FFFFFFu);
        c.run->commands += 1;
        return true;
    }
    switch (rs) {
    case 0: c.set_reg(rt, c.read_gte(rd)); break;
    case 2: c.set_reg(rt, c.read_gte(rd + 32)); break;
    case 4: c.write_gte(rd, c.reg(rt)); break;
    case 6: c.write_gte(rd + 32, c.reg(rt)); break;
    default: c.stop(at("a coprocessor-2 move of no kind the console has", address)); return false;
    }
    c.run->moves += 1;
    return true;
}

void on_coprocessor(uc_engine *uc, uint64_t address, uint32_t, void *user) {
    Console &c = *static_cast<Console *>(user);
    c.last_hooked = static_cast<uint32_t>(address);
    uint32_t w = 0;
    // Dropping the top three bits turns a kseg0 or kseg1 address into the physical one RAM is
    // mapped at: 0x80010000 becomes 0x00010000.
    uc_mem_read(uc, (address & 0x1FFFFFFF), &w, 4);
    const uint32_t op = w >> 26;
    if (op != OP_COP0 && op != OP_COP2 && op != OP_LWC2 && op != OP_SWC2)
        return; // unicorn runs it
    // The run has been stopped, so the PC is left alone.
    if (!coprocessor(c, address, w))
        return;
    uint32_t next = static_cast<uint32_t>(address) + 4;
    uc_reg_write(uc, UC_MIPS_REG_PC, &next);
}

void on_bios(uc_engine *uc, uint64_t address, uint32_t, void *user) {
    Console &c = *static_cast<Console *>(user);
    const uint32_t function = c.reg(9); // t1
    // The low byte names the vector whether it was reached at 0xA0 or at 0x800000A0.
    if ((address & 0xFF) != BIOS_A_FUNCTIONS || function != BIOS_PUTCHAR) {
        char what[96];
        std::snprintf(what, sizeof what, "a call of BIOS function %c(%02Xh), which the harness does not serve",
                      (address & 0xFF) == 0xA0 ? 'A' : (address & 0xFF) == 0xB0 ? 'B' : 'C', function);
        // Register 31 holds the return address, which tells callers apart; the vector's own
        // address would not.
        c.stop(at(what, c.reg(31)));
        return;
    }
    // Only the interrupt bit is compared; CU2 may be set or clear during a putchar.
    if ((c.status & STATUS_IEC) != (STATUS_AT_START & STATUS_IEC)) {
        c.stop(at("a putchar with interrupts not restored, called from", c.reg(31)));
        return;
    }
    c.run->printed += static_cast<char>(c.reg(4) & 0xFF);
    c.run->characters += 1;
    // Setting the PC to the return address does the work of the BIOS routine's own return.
    uint32_t back = c.reg(31);
    uc_reg_write(uc, UC_MIPS_REG_PC, &back);
}

void on_exception(uc_engine *, uint32_t number, void *user) {
    Console &c = *static_cast<Console *>(user);
    char text[160];
    std::snprintf(text, sizeof text, "unicorn raised exception %u (last hooked instruction 0x%08x)", number, c.last_hooked);
    c.stop(text);
}

bool on_bad_memory(uc_engine *, uc_mem_type, uint64_t address, int, int64_t, void *user) {
    static_cast<Console *>(user)->stop(at("an access to unmapped memory", address));
    // False tells unicorn the access was not dealt with, so it ends the run with an error of its
    // own; the reason recorded here came first and stays.
    return false;
}

} // namespace

// Finds the smallest range holding all coprocessor words, judging by opcode alone, so a data word
// with such top bits widens it too. Returns false for a bad header, a code range outside the
// loaded image or no match.
bool coprocessor_range(const std::vector<uint8_t> &exe, uint32_t code_begin, uint32_t code_end, uint32_t &begin,
                       uint32_t &end) {
    ExeHeader h;
    std::string error;
    if (!read_exe_header(exe, h, error) || code_begin < h.load || code_end > h.load + h.size)
        return false;
    // The range starts inside out, so the first match sets both ends and no match leaves begin at
    // or above end. Matches at 0x80010010 and 0x80010040 give 0x80010010 up to 0x80010044.
    begin = code_end;
    end = code_begin;
    for (uint32_t a = code_begin; a + 4 <= code_end; a += 4) {
        // The image follows the header in the file, so the load address corresponds to offset
        // HEADER_BYTES.
        const size_t at_file = HEADER_BYTES + (a - h.load);
        const uint32_t w = static_cast<uint32_t>(exe[at_file]) | static_cast<uint32_t>(exe[at_file + 1]) << 8 |
                           static_cast<uint32_t>(exe[at_file + 2]) << 16 | static_cast<uint32_t>(exe[at_file + 3]) << 24;
        const uint32_t op = w >> 26;
        if (op == OP_COP0 || op == OP_COP2 || op == OP_LWC2 || op == OP_SWC2) {
            begin = std::min(begin, a);
            end = std::max(end, a + 4);
        }
    }
    return begin < end;
}

ConsoleRun run_console(const std::vector<uint8_t> &exe, uint32_t cop_begin, uint32_t cop_end, uint32_t until,
                       const ConsoleOptions &options) {
    ConsoleRun run;
    Console c;
    c.options = options;
    c.run = &run;
    psx_gte_reset(&c.gte);
    ExeHeader h;
    if (!read_exe_header(exe, h, run.error))
        return run;
    if (uc_open(UC_ARCH_MIPS, static_cast<uc_mode>(UC_MODE_MIPS32 | UC_MODE_LITTLE_ENDIAN), &c.uc) != UC_ERR_OK) {
        run.error = "unicorn cannot open a MIPS32 CPU";
        return run;
    }
    // RAM at physical 0: kseg0 (0x80000000) and kseg1 (0xA0000000) reach it unmapped, and so does kuseg while unicorn's
    // Status keeps the ERL bit it starts with, since the harness keeps its own.
    uc_mem_map(c.uc, 0, RAM_BYTES, UC_PROT_ALL);
    uc_mem_write(c.uc, h.load - RAM_BASE, exe.data() + HEADER_BYTES, h.size);
    const uint32_t nops[3] = {0, 0, 0};
    uc_mem_write(c.uc, 0xA0, nops, sizeof nops); // the BIOS vectors: never run, the hook returns first
    uc_mem_write(c.uc, 0xB0, nops, 4);
    uc_mem_write(c.uc, 0xC0, nops, 4);
    const uint32_t sp = h.stack + h.stack_size;
    uc_reg_write(c.uc, UC_MIPS_REG_SP, &sp);
    uc_reg_write(c.uc, UC_MIPS_REG_GP, &h.gp);
    uc_hook hook;
    // Unicorn's hook ranges include their last address, while cop_end is one past the range.
    uc_hook_add(c.uc, &hook, UC_HOOK_CODE, reinterpret_cast<void *>(on_coprocessor), &c, cop_begin, cop_end - 1);
    // A hook compares the address as the program jumped to it, so both forms of each vector need
    // their own.
    for (const uint64_t vector : {0xA0ull, 0xB0ull, 0xC0ull, 0x800000A0ull, 0x800000B0ull, 0x800000C0ull})
        uc_hook_add(c.uc, &hook, UC_HOOK_CODE, reinterpret_cast<void *>(on_bios), &c, vector, vector);
    // A begin above the end, here 1 and 0, makes a hook apply at all addresses.
    uc_hook_add(c.uc, &hook, UC_HOOK_INTR, reinterpret_cast<void *>(on_exception), &c, 1, 0);
    uc_hook_add(c.uc, &hook, UC_HOOK_MEM_INVALID, reinterpret_cast<void *>(on_bad_memory), &c, 1, 0);

    const auto started = std::chrono::steady_clock::now();
    // The timeout is in microseconds, so 600 seconds become 600000000; the final 0 sets no limit
    // on the number of instructions.
    const uc_err e = uc_emu_start(c.uc, h.pc, until, static_cast<uint64_t>(options.timeout_seconds * 1e6), 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    uint32_t pc = 0;
    uc_reg_read(c.uc, UC_MIPS_REG_PC, &pc);
    if (run.error.empty() && e != UC_ERR_OK)
        run.error = std::string("unicorn: ") + uc_strerror(e);
    // Unicorn returns UC_ERR_OK after a timeout as well, so only the PC shows whether the program
    // reached its final loop.
    if (run.error.empty() && pc != until)
        run.error = at("stopped before its final loop (time out?)", pc);
    // RAM is copied after a failed run too, and before uc_close frees it.
    run.ram.resize(RAM_BYTES);
    uc_mem_read(c.uc, 0, run.ram.data(), RAM_BYTES);
    uc_close(c.uc);
    return run;
}

} // namespace psx::capture_exe::test
