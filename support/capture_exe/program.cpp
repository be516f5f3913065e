/*
 * Cuts a list of cases into parts that fit the console's RAM and turns each part into an
 * executable. CodeWriter emits the MIPS routines against labels that may still be unbound;
 * build_program() then lays out strings, case descriptors, templates and RAM areas behind the
 * code, binds their labels, and only then takes the patched words for the image. On the console,
 * main_loop walks the descriptors, runs each case, stores its read-backs in a record and hands its
 * template to print_template. printed_log() expands the same templates on the host.
 */
#include "capture_exe/program.h"

#include "capture_exe/exe_format.h"
#include "capture_exe/mips.h"

#include "support/capture_format.h"
#include "support/suite_v2.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

namespace psx::capture_exe {
namespace {

using namespace mips;

// main_loop turns a register number into a stub's offset with a shift by 4, so this must stay 16
// and match the four words each stub emits.
constexpr uint32_t STUB_BYTES = 16;    // a register's write or read stub: the move, jr ra, two nops
// plan_parts() charges this much for each distinct command, so it must match the three words
// coprocessor_routines() emits.
constexpr uint32_t COMMAND_BYTES = 12; // a command routine: COP2, jr ra, nop
constexpr uint32_t REGISTERS = gte_support::CAPTURE_REGISTERS;
// Command words that differ only above these bits run the same instruction and share one routine.
constexpr uint32_t COMMAND_BITS = ~gte_support::COP2_COMMAND_MASK; // the 25 bits a COP2 instruction carries

// The program's variables: whether the case's checksum runs, the case's and the file's CRC-32 state.
constexpr int32_t VAR_ON = 0, VAR_CASE = 4, VAR_FILE = 8;
constexpr uint32_t VAR_BYTES = 16;
constexpr uint32_t CRC_TABLE_BYTES = 256 * 4;
constexpr uint32_t TRAILER_BYTES = 8; // after the records: their count and CRC-32

// align(5, 4) is 8, while 0 and 8 stay as they are.
constexpr uint32_t align(uint32_t v, uint32_t to) { return (v + to - 1) / to * to; }

// A case in the data: its template's address, its command routine's (0: none), its
// number of writes, their values, their register numbers (a byte each), padded to a word.
constexpr uint32_t descriptor_bytes(size_t writes) {
    // Five writes take 12 + 20 + 8 = 40 bytes, none take 12. main_loop steps to the next case by
    // the same arithmetic in MIPS code, so the two must change together.
    return 12 + 4 * static_cast<uint32_t>(writes) + align(static_cast<uint32_t>(writes), 4);
}

// StringId's values index this array and Labels::strings alike, so all three keep one order.
const char *const STRINGS[] = {"> r[", "< r[", "] = 0x", "# crc32 0x", "0123456789abcdef"};
enum StringId { STR_WRITE, STR_READ, STR_EQUALS, STR_CRC, STR_HEX };

// The places that code refers to, often before they have an address. CodeWriter binds those in the
// code, build_program() those in the data and RAM; `commands` is filled as the command routines
// are placed.
struct Labels {
    Label start, hang, main_loop, print_template, write_line, print_string, print_dec, print_hex8, emit, crc_table_init,
        crc_bytes, cu2_enable, interrupts_off, interrupts_restore, write_stubs, read_stubs;
    Label strings[std::size(STRINGS)];
    Label header, footer, first_case, vars, crc_table, records, trailer;
    std::map<uint32_t, Label> commands; // by the 25-bit command
};

// The code, in the order it is placed; `routines` gets each routine's name as it starts.
class CodeWriter {
  public:
    CodeWriter(Assembler &a, Labels &l, std::vector<Routine> &routines) : a_(a), l_(l), routines_(routines) {}

    // Binding a label twice throws, so a routine can be written only once per assembler.
    void routine(Label at, const std::string &name) {
        a_.bind(at);
        routines_.push_back({a_.here(), name});
    }

    void start(uint32_t cases, uint32_t first_index) {
        routine(l_.start, "start");
        a_.li(sp, STACK_TOP);
        // The table must exist before the first checksummed character is printed, and CU2 must be
        // set before the first coprocessor 2 instruction runs.
        a_.jal(l_.crc_table_init);
        a_.emit(nop());
        a_.jal(l_.cu2_enable);
        a_.emit(nop());
        a_.la(t0, l_.vars);
        // With VAR_ON at 0 the header is printed without being counted. The file's state starts at
        // all ones, as CRC-32 does; the case's state is set when its template begins its
        // checksummed lines.
        a_.emit({addiu(t1, zero, -1), sw(zero, VAR_ON, t0), sw(t1, VAR_FILE, t0)});
        a_.la(t0, l_.trailer); // no count, no CRC: unfinished until the last case is printed
        a_.emit({sw(t1, 0, t0), sw(t1, 4, t0)});
        a_.la(a0, l_.header);
        a_.jal(l_.print_template);
        // Sits in the delay slot, so it runs before print_template's first instruction. The header
        // has no write or read-back codes, so the other pointers do not matter.
        a_.emit(move(a1, zero));
        // s0 the case, s1 the cases left, s2 its record, s3 its index in the list.
        a_.la(s0, l_.first_case);
        a_.li(s1, cases);
        a_.la(s2, l_.records);
        a_.li(s3, first_index);

        routine(l_.main_loop, "main_loop");
        const Label writes = a_.label(), writes_done = a_.label(), no_command = a_.label(), reads = a_.label(),
                    finish = a_.label();
        a_.beq(s1, zero, finish);
        a_.emit(nop());
        // Interrupts stay off from before the case's first write until after its last read-back,
        // so no handler runs in between; printing happens after they are restored.
        a_.jal(l_.interrupts_off);
        a_.emit(nop());
        // Copied at once, because the read stubs return their values in v0 too.
        a_.emit(move(s4, v0)); // the Status to restore
        // t2 writes left, t3 their values, t4 their register numbers; s5, s6 the same for printing.
        a_.emit({lw(t2, 8, s0), addiu(t3, s0, 12), sll(t4, t2, 2), addu(t4, t3, t4), move(s5, t3), move(s6, t4)});
        a_.la(t5, l_.write_stubs);
        a_.bind(writes);
        a_.beq(t2, zero, writes_done);
        a_.emit(nop());
        // Loading the value between the lbu and the shift gives the register number time to
        // arrive. Register 33 gives 33 * 16 = 528 bytes past the first stub, which is the CTC2 of
        // control register 1. The stubs leave t2 to t5 alone, so the loop's state survives the
        // call.
        a_.emit({lbu(t0, 0, t4), lw(a0, 0, t3), sll(t0, t0, 4), addu(t0, t0, t5), jalr(t0), nop(), addiu(t3, t3, 4),
                 addiu(t4, t4, 1)});
        a_.b(writes);
        // In the delay slot of the jump back, so the count drops once per write.
        a_.emit(addiu(t2, t2, -1));
        a_.bind(writes_done);
        // A case without a command has 0 here, and jumping to it must be avoided. The nop lets the
        // load finish before the test reads t0.
        a_.emit({lw(t0, 4, s0), nop()});
        a_.beq(t0, zero, no_command);
        a_.emit(nop());
        a_.emit({jalr(t0), nop()});
        a_.bind(no_command);
        a_.la(t5, l_.read_stubs);
        a_.emit({addiu(t3, s2, 4), addiu(t2, zero, REGISTERS)});
        a_.bind(reads);
        // t5 walks the read stubs in register order while t3 walks the record, so word 1 + r of
        // the record receives register r. The jr and nop in each stub pass before v0 is stored.
        a_.emit({jalr(t5), nop(), sw(v0, 0, t3), addiu(t5, t5, STUB_BYTES), addiu(t2, t2, -1)});
        a_.bne(t2, zero, reads);
        a_.emit(addiu(t3, t3, 4));
        a_.emit(sw(s3, 0, s2));
        a_.jal(l_.interrupts_restore);
        a_.emit(move(a0, s4));
        // s5 and s6 still point at the first write, whereas t3 and t4 were advanced while writing.
        // The two moves also keep the load of a0 away from the call.
        a_.emit({lw(a0, 0, s0), move(a1, s5), move(a2, s6)});
        a_.jal(l_.print_template);
        a_.emit(move(a3, s2));
        // The next case: after the register numbers, padded to a word.
        a_.emit({lw(t2, 8, s0), nop(), addiu(t2, t2, 3), srl(t2, t2, 2), sll(t2, t2, 2), addu(s0, s6, t2),
                 addiu(s2, s2, RECORD_BYTES), addiu(s3, s3, 1)});
        a_.b(l_.main_loop);
        a_.emit(addiu(s1, s1, -1));

        a_.bind(finish);
        a_.la(a0, l_.records);
        a_.li(a1, cases * RECORD_BYTES);
        a_.jal(l_.crc_bytes);
        a_.emit(nop());
        a_.la(t0, l_.trailer);
        a_.li(t1, cases);
        // v0 still holds the result of crc_bytes, since loading the address and the count changes
        // only t0 and t1. This replaces the all-ones words stored at the start.
        a_.emit({sw(t1, 0, t0), sw(v0, 4, t0)});
        a_.la(a0, l_.footer);
        a_.jal(l_.print_template);
        a_.emit(move(a1, zero));
        // The program ends by looping here rather than returning; the address is passed on as
        // Program::hang.
        routine(l_.hang, "hang");
        a_.b(l_.hang);
        a_.emit(nop());
    }

    // print_template(a0 template, a1 values, a2 register numbers, a3 record): prints it, codes interpreted.
    void print_template() {
        routine(l_.print_template, "print_template");
        const Label next = a_.label(), code = a_.label(), done = a_.label(), writes = a_.label(), more = a_.label(),
                    open = a_.label(), reads = a_.label(), read = a_.label(), crc_begin = a_.label(),
                    crc_line = a_.label();
        // main_loop keeps its own values in s0 to s5 across this call, and write_line advances s1
        // and s2 in place, so all six are saved. s6 is not used here and needs no saving.
        a_.enter({s0, s1, s2, s3, s4, s5});
        a_.emit({move(s0, a0), move(s1, a1), move(s2, a2), move(s3, a3)});
        a_.bind(next);
        // Advancing s0 fills the slot after the load, before the comparison reads a0. Bytes from
        // TPL_CODES up go straight to emit, which takes its character in a0.
        a_.emit({lbu(a0, 0, s0), addiu(s0, s0, 1), sltiu(t0, a0, TPL_CODES)});
        a_.bne(t0, zero, code);
        a_.emit(nop());
        call(l_.emit);
        a_.b(next);
        a_.emit(nop());
        a_.bind(code);
        a_.beq(a0, zero, done);
        a_.emit(nop());
        // What matches none of these falls through to the file checksum, so a new code needs an
        // entry here and a case in LogPrinter::print().
        const std::pair<TemplateCode, Label> cases[] = {
            {TPL_WRITES, writes}, {TPL_WRITE_OPEN, open}, {TPL_READS, reads}, {TPL_CRC_BEGIN, crc_begin}, {TPL_CRC_LINE, crc_line}};
        for (const auto &[value, to] : cases) {
            a_.emit(addiu(t0, zero, value));
            a_.beq(a0, t0, to);
            a_.emit(nop());
        }
        // TPL_FILE_CRC
        a_.la(t0, l_.vars);
        a_.emit({lw(a0, VAR_FILE, t0), nop()});
        a_.jal(l_.print_hex8);
        // The variable holds the running state; inverting only the printed copy gives the finished
        // CRC-32 and leaves the state able to continue.
        a_.emit(nor(a0, a0, zero));
        a_.b(next);
        a_.emit(nop());

        a_.bind(writes); // s4 lines to go
        // The count byte is stepped over here, so `next` resumes at the byte after it.
        a_.emit({lbu(s4, 0, s0), addiu(s0, s0, 1)});
        a_.bind(more);
        a_.beq(s4, zero, next);
        a_.emit(nop());
        call(l_.write_line);
        a_.jal(l_.emit);
        a_.emit(addiu(a0, zero, '\n'));
        a_.b(more);
        a_.emit(addiu(s4, s4, -1));

        a_.bind(open);
        call(l_.write_line);
        a_.b(next);
        a_.emit(nop());

        a_.bind(reads); // s4 the register, s5 its read-back
        // The record's first word is the case's index, so the read-backs start 4 bytes in.
        a_.emit({move(s4, zero), addiu(s5, s3, 4)});
        a_.bind(read);
        a_.la(a0, l_.strings[STR_READ]);
        call(l_.print_string);
        a_.jal(l_.print_dec);
        a_.emit(move(a0, s4));
        a_.la(a0, l_.strings[STR_EQUALS]);
        call(l_.print_string);
        a_.emit({lw(a0, 0, s5), nop()});
        call(l_.print_hex8);
        a_.jal(l_.emit);
        a_.emit(addiu(a0, zero, '\n'));
        a_.emit({addiu(s4, s4, 1), addiu(s5, s5, 4), sltiu(t0, s4, REGISTERS)});
        a_.bne(t0, zero, read);
        a_.emit(nop());
        a_.b(next);
        a_.emit(nop());

        a_.bind(crc_begin);
        a_.la(t0, l_.vars);
        // Only the case's state is reset; the file's runs on from the case before. t1 serves
        // twice, first as the starting state and then as the flag.
        a_.emit({addiu(t1, zero, -1), sw(t1, VAR_CASE, t0), addiu(t1, zero, 1), sw(t1, VAR_ON, t0)});
        a_.b(next);
        a_.emit(nop());

        a_.bind(crc_line);
        a_.la(t0, l_.vars);
        // Cleared before the checksum line is printed, so that line is in neither checksum.
        a_.emit(sw(zero, VAR_ON, t0));
        a_.la(a0, l_.strings[STR_CRC]);
        call(l_.print_string);
        // Set again because t registers are not kept across a call.
        a_.la(t0, l_.vars);
        a_.emit({lw(a0, VAR_CASE, t0), nop()});
        a_.jal(l_.print_hex8);
        a_.emit(nor(a0, a0, zero));
        a_.jal(l_.emit);
        a_.emit(addiu(a0, zero, '\n'));
        a_.b(next);
        a_.emit(nop());

        a_.bind(done);
        a_.leave({s0, s1, s2, s3, s4, s5});
    }

    // write_line: "> r[R] = 0xVVVVVVVV" for the write at print_template's s1 (value) and s2 (register), both advanced.
    void write_line() {
        routine(l_.write_line, "write_line");
        // Saves ra alone: s1 and s2 are left out on purpose, as the caller continues from their
        // advanced values.
        a_.enter({});
        a_.la(a0, l_.strings[STR_WRITE]);
        call(l_.print_string);
        a_.emit({lbu(a0, 0, s2), nop()});
        call(l_.print_dec);
        a_.la(a0, l_.strings[STR_EQUALS]);
        call(l_.print_string);
        a_.emit({lw(a0, 0, s1), nop()});
        call(l_.print_hex8);
        a_.emit({addiu(s1, s1, 4), addiu(s2, s2, 1)});
        a_.leave({});
    }

    // Prints up to the NUL through emit, so its characters enter the checksums as template text
    // does. The pointer lives in s0, which emit leaves alone.
    void print_string() {
        routine(l_.print_string, "print_string");
        const Label loop = a_.label(), done = a_.label();
        a_.enter({s0});
        a_.emit(move(s0, a0));
        a_.bind(loop);
        a_.emit({lbu(a0, 0, s0), addiu(s0, s0, 1)});
        a_.beq(a0, zero, done);
        a_.emit(nop());
        call(l_.emit);
        a_.b(loop);
        a_.emit(nop());
        a_.bind(done);
        a_.leave({s0});
    }

    // print_dec(a0): a number 0-99 in decimal, no leading zero.
    void print_dec() {
        routine(l_.print_dec, "print_dec");
        const Label tens = a_.label(), ones = a_.label(), last = a_.label();
        a_.enter({s0});
        a_.emit({move(s0, a0), move(t1, zero)});
        a_.bind(tens);
        // Subtracts tens until less than 10 is left: 47 ends with 4 in t1 and 7 in s0. From 100
        // on, the tens digit would leave the range '0' to '9'.
        a_.emit(sltiu(t0, s0, 10));
        a_.bne(t0, zero, ones);
        a_.emit(nop());
        a_.emit(addiu(s0, s0, -10));
        a_.b(tens);
        a_.emit(addiu(t1, t1, 1));
        a_.bind(ones);
        a_.beq(t1, zero, last);
        a_.emit(nop());
        a_.jal(l_.emit);
        // t1 is read for the last time in this delay slot, before emit overwrites it; the ones
        // digit waits in s0.
        a_.emit(addiu(a0, t1, '0'));
        a_.bind(last);
        a_.jal(l_.emit);
        a_.emit(addiu(a0, s0, '0'));
        a_.leave({s0});
    }

    // print_hex8(a0): eight lower-case hex digits.
    void print_hex8() {
        routine(l_.print_hex8, "print_hex8");
        const Label loop = a_.label();
        a_.enter({s0, s1, s2});
        a_.emit({move(s0, a0), addiu(s1, zero, 8)});
        a_.la(s2, l_.strings[STR_HEX]);
        a_.bind(loop);
        // Takes the top four bits as an index into the digit string, then shifts the next four up,
        // so the most significant digit comes first. The final shift also fills the slot after the
        // load.
        a_.emit({srl(t0, s0, 28), addu(t0, t0, s2), lbu(a0, 0, t0), sll(s0, s0, 4)});
        call(l_.emit);
        a_.emit(addiu(s1, s1, -1));
        a_.bne(s1, zero, loop);
        a_.emit(nop());
        a_.leave({s0, s1, s2});
    }

    // emit(a0): one character through the BIOS's putchar, counted in both CRC-32s while a case's run.
    void emit() {
        routine(l_.emit, "emit");
        const Label out = a_.label();
        a_.enter({});
        a_.la(t0, l_.vars);
        // Loading the case's state here keeps the flag from being read by the instruction right
        // after its own load.
        a_.emit({lw(t1, VAR_ON, t0), lw(t2, VAR_CASE, t0)});
        a_.beq(t1, zero, out);
        a_.emit(nop());
        a_.emit(lw(t3, VAR_FILE, t0));
        a_.la(t4, l_.crc_table);
        // This loop runs while the program is built and emits the update twice, once per checksum:
        // table[(state ^ character) & 0xFF] ^ (state >> 8), stored back at once. a0 is only read,
        // so the character is still there for the BIOS.
        for (const auto &[crc, var] : {std::pair{t2, VAR_CASE}, std::pair{t3, VAR_FILE}})
            a_.emit({xor_(t5, crc, a0), andi(t5, t5, 0xFF), sll(t5, t5, 2), addu(t5, t5, t4), lw(t5, 0, t5),
                     srl(crc, crc, 8), xor_(crc, crc, t5), sw(crc, var, t0)});
        a_.bind(out);
        // Reached whether or not the character was counted. jalr overwrites ra, which is why even
        // this short routine keeps a frame.
        a_.emit({addiu(t1, zero, BIOS_PUTCHAR), addiu(t2, zero, BIOS_A_FUNCTIONS), jalr(t2), nop()});
        a_.leave({});
    }

    // crc_table_init: the 256 words of the reflected CRC-32 (polynomial 0xEDB88320).
    void crc_table_init() {
        routine(l_.crc_table_init, "crc_table_init");
        const Label entry = a_.label(), bit = a_.label(), next = a_.label();
        a_.la(t0, l_.crc_table);
        a_.emit(move(t1, zero));
        a_.li(t5, 0xEDB88320u);
        a_.bind(entry);
        // Each entry is its index put through eight shift steps. Entry 128 is shifted down to 1 by
        // the first seven; the eighth shifts that bit out and leaves 0xEDB88320.
        a_.emit({move(t2, t1), addiu(t3, zero, 8)});
        a_.bind(bit);
        // The low bit is taken before the shift drops it, as it decides whether the polynomial is
        // applied.
        a_.emit({andi(t4, t2, 1), srl(t2, t2, 1)});
        a_.beq(t4, zero, next);
        a_.emit(nop());
        a_.emit(xor_(t2, t2, t5));
        a_.bind(next);
        a_.emit(addiu(t3, t3, -1));
        a_.bne(t3, zero, bit);
        a_.emit(nop());
        a_.emit({sw(t2, 0, t0), addiu(t0, t0, 4), addiu(t1, t1, 1), sltiu(t4, t1, 256)});
        a_.bne(t4, zero, entry);
        a_.emit(nop());
        a_.emit({jr(ra), nop()});
    }

    // crc_bytes(a0 address, a1 bytes): their CRC-32 in v0.
    void crc_bytes() {
        routine(l_.crc_bytes, "crc_bytes");
        const Label loop = a_.label(), done = a_.label();
        a_.la(t5, l_.crc_table);
        // Starting at all ones and inverting at the end gives the checksum zlib computes; for no
        // bytes the result is 0.
        a_.emit(addiu(v0, zero, -1));
        a_.bind(loop);
        a_.beq(a1, zero, done);
        a_.emit(nop());
        // The same step as in emit, but over memory and with the state held in v0. crc_table_init
        // must have run. The routine calls nothing, so ra stays intact without a frame.
        a_.emit({lbu(t0, 0, a0), addiu(a0, a0, 1), xor_(t0, t0, v0), andi(t0, t0, 0xFF), sll(t0, t0, 2),
                 addu(t0, t0, t5), lw(t0, 0, t0), srl(v0, v0, 8), xor_(v0, v0, t0)});
        a_.b(loop);
        a_.emit(addiu(a1, a1, -1));
        a_.bind(done);
        a_.emit({jr(ra), nor(v0, v0, zero)});
    }

    // Every coprocessor instruction is in the routines from here on.
    void coprocessor_routines(const std::set<uint32_t> &commands) {
        routine(l_.cu2_enable, "cu2_enable");
        a_.emit({mfc0(t0, COP0_STATUS), nop()});
        // Sets bit 30 (0x4000 in the upper half) and keeps the rest of Status. The nops give the
        // write time to take effect before a coprocessor 2 instruction can follow.
        a_.emit({lui(t1, STATUS_CU2 >> 16), or_(t0, t0, t1), mtc0(t0, COP0_STATUS), nop(), nop(), jr(ra), nop()});

        routine(l_.interrupts_off, "interrupts_off"); // v0: the Status before
        // The mask is -2 as a signed immediate, which sign-extends to 0xFFFFFFFE and so clears bit
        // 0 alone. v0 keeps the value from before for interrupts_restore.
        a_.emit({mfc0(v0, COP0_STATUS), nop(), addiu(t0, zero, static_cast<int32_t>(~STATUS_IEC)), and_(t0, v0, t0),
                 mtc0(t0, COP0_STATUS), nop(), nop(), jr(ra), nop()});

        routine(l_.interrupts_restore, "interrupts_restore"); // a0: the Status to restore
        // Puts the whole earlier Status back, so interrupts are enabled again only if they were
        // before.
        a_.emit({mtc0(a0, COP0_STATUS), nop(), nop(), jr(ra), nop()});

        for (uint32_t r = 0; r < REGISTERS; ++r) {
            // One label serves all 64 stubs, which are reached by offset; nothing may be placed
            // between them, and they must stay in register order.
            if (r == 0)
                a_.bind(l_.write_stubs);
            routines_.push_back({a_.here(), stub_name("write", r)});
            // Numbers from 32 up are control registers: 40 becomes CTC2 to register 8. The jr and
            // the first nop keep a command from following the move too closely.
            a_.emit({r < 32 ? mtc2(a0, r) : ctc2(a0, r - 32), jr(ra), nop(), nop()});
        }
        for (uint32_t r = 0; r < REGISTERS; ++r) {
            if (r == 0)
                a_.bind(l_.read_stubs);
            routines_.push_back({a_.here(), stub_name("read", r)});
            a_.emit({r < 32 ? mfc2(v0, r) : cfc2(v0, r - 32), jr(ra), nop(), nop()});
        }
        for (const uint32_t command : commands) {
            char name[160];
            std::string line = gte_support::capture_command_line(command);
            // Drops the newline, so the routine's name stays on one line of the map.
            line.pop_back();
            std::snprintf(name, sizeof name, "command 0x%07x: %s", command, line.c_str());
            // Keyed by the masked command, the same key build_program() uses to find the routine
            // for a case.
            l_.commands[command] = a_.label();
            routine(l_.commands[command], name);
            a_.emit({cop2(command), jr(ra), nop()});
        }
    }

  private:
    // A call with nothing in its delay slot.
    void call(Label to) {
        a_.jal(to);
        a_.emit(nop());
    }

    static std::string stub_name(const char *what, uint32_t r) {
        const char *move = what[0] == 'w' ? (r < 32 ? "MTC2" : "CTC2") : (r < 32 ? "MFC2" : "CFC2");
        return std::string(what) + " r[" + std::to_string(r) + "] " + gte_support::register_name(static_cast<int>(r)) +
               " (" + move + ")";
    }

    Assembler &a_;
    Labels &l_;
    std::vector<Routine> &routines_;
};

// Gives every fixed label its id before any code is written, so routines can call ones placed
// later. A label left out of this list would keep id -1, which bind() and address_of() refuse by
// throwing.
Labels new_labels(Assembler &a) {
    Labels l;
    for (Label *p : {&l.start, &l.hang, &l.main_loop, &l.print_template, &l.write_line, &l.print_string, &l.print_dec,
                     &l.print_hex8, &l.emit, &l.crc_table_init, &l.crc_bytes, &l.cu2_enable, &l.interrupts_off,
                     &l.interrupts_restore, &l.write_stubs, &l.read_stubs, &l.header, &l.footer, &l.first_case,
                     &l.vars, &l.crc_table, &l.records, &l.trailer})
        *p = a.label();
    for (Label &s : l.strings)
        s = a.label();
    return l;
}

std::set<uint32_t> commands_of(const CaseList &list, const Part &part) {
    // A set, so repeated commands get one routine and the order in the code depends on their
    // values, not on the cases.
    std::set<uint32_t> out;
    for (size_t i = part.first; i < part.first + part.count; ++i)
        if (list.cases[i].has_command)
            out.insert(list.cases[i].command & COMMAND_BITS);
    return out;
}

// The whole code, in the order it is placed: the program, its printing, its coprocessor routines.
void write_code(Assembler &a, Labels &l, std::vector<Routine> &routines, uint32_t cases, uint32_t first_index,
                const std::set<uint32_t> &commands) {
    CodeWriter w(a, l, routines);
    w.start(cases, first_index);
    w.print_template();
    w.write_line();
    w.print_string();
    w.print_dec();
    w.print_hex8();
    w.emit();
    w.crc_table_init();
    w.crc_bytes();
    w.coprocessor_routines(commands);
}

// The code's size with no command routine: what every part has.
uint32_t fixed_code_bytes() {
    // A trial run that only measures. Counts of 0 do not change the size, because li always takes
    // two words, and the unbound data labels do no harm since words() is never called.
    Assembler a(LOAD_ADDRESS);
    Labels l = new_labels(a);
    std::vector<Routine> routines;
    write_code(a, l, routines, 0, 0, {});
    return a.here() - LOAD_ADDRESS;
}

void put32(std::vector<uint8_t> &b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

std::vector<Part> plan_parts(const CaseList &list) {
    uint32_t strings = 0;
    for (const char *s : STRINGS)
        strings += static_cast<uint32_t>(std::char_traits<char>::length(s)) + 1;
    // What a part holds besides its cases: code, strings, header and footer
    // (at their longest), alignment, the file's padding, variables, CRC table, trailer.
    const uint32_t reserve = fixed_code_bytes() + strings + 256 + static_cast<uint32_t>(list.after.size()) + 64 +
                             HEADER_BYTES + VAR_BYTES + CRC_TABLE_BYTES + TRAILER_BYTES;
    // 0x1D0000 bytes, 1900544, for everything from the code to the records' trailer.
    const uint32_t budget = RAM_LIMIT - LOAD_ADDRESS;
    // A part that starts within a group prints the group's line first.
    auto opening = [&](const ListedCase &c) { return reserve + (c.opens_group ? 0 : c.group.size() + 1); };
    std::vector<Part> parts;
    Part part;
    uint64_t used = 0;
    std::set<uint32_t> commands;
    for (size_t i = 0; i < list.cases.size(); ++i) {
        const ListedCase &c = list.cases[i];
        // The 1 is the template's terminating NUL; the record is counted too, though it takes RAM
        // and no room in the file.
        const uint64_t bytes = descriptor_bytes(c.writes) + case_template(c).size() + 1 + RECORD_BYTES;
        const bool known = c.has_command && commands.count(c.command & COMMAND_BITS) != 0;
        if (part.count == 0)
            used = opening(c);
        // Tests with the command's routine included, but records nothing yet: the case may still
        // move to a new part.
        if (part.count > 0 && used + bytes + (c.has_command && !known ? COMMAND_BYTES : 0) > budget) {
            parts.push_back(part);
            part = Part{i, 0};
            used = opening(c);
            commands.clear();
        }
        // Inserted only after a possible cut has emptied the set, so a command known in the
        // previous part is charged again in the new one, which needs its own routine.
        used += bytes + (c.has_command && commands.insert(c.command & COMMAND_BITS).second ? COMMAND_BYTES : 0);
        // Reached only when the part is still empty, since the test above has already moved the
        // case out of a part it would overfill.
        if (used > budget)
            throw std::length_error(c.where + ": Test " + c.name + " alone does not fit the console's RAM");
        part.count += 1;
    }
    if (part.count > 0)
        parts.push_back(part);
    return parts;
}

// Works in fixed stages: emit the code, measure the templates, assign every address, then fill the
// image in that same order. The image is addressed by offset from LOAD_ADDRESS, so a size computed
// in one stage and not matched in the other would shift all that follows.
Program build_program(const CaseList &list, const Part &part, int number, int parts,
                      const std::function<void(size_t)> &progress) {
    Program p;
    p.part = number;
    p.parts = parts;
    p.first = part.first;
    p.count = part.count;
    p.total = list.cases.size();
    const auto cases = static_cast<uint32_t>(part.count);
    const std::set<uint32_t> commands = commands_of(list, part);

    Assembler a(LOAD_ADDRESS);
    Labels l = new_labels(a);
    write_code(a, l, p.routines, cases, static_cast<uint32_t>(part.first), commands);
    p.entry = a.address_of(l.start);
    p.hang = a.address_of(l.hang);
    p.code_end = a.here();

    // The data after the code: strings, the header and footer, the cases, their templates.
    const ListedCase &first = list.cases.at(part.first);
    const bool last = part.first + part.count == list.cases.size();
    auto header = [&](uint32_t records) {
        return header_template(first, records, part.count, part.first, list.cases.size(), number, parts);
    };
    // Only its length matters here, as the records' address follows from the sizes of everything
    // before them.
    p.templates.push_back(header(0));
    for (size_t i = part.first; i < part.first + part.count; ++i)
        p.templates.push_back(case_template(list.cases[i]));
    p.templates.push_back(footer_template(last ? list.after : std::string(), part.count));

    uint32_t at = p.code_end;
    // Aligns the position, binds the label to it, lists it for the map and moves past it; `at` is
    // thus the next free address.
    auto place = [&](Label label, uint32_t bytes, uint32_t alignment, const std::string &name) {
        at = align(at, alignment);
        a.bind(label, at);
        p.routines.push_back({at, name});
        at += bytes;
    };
    // Holds pointers to strings in `strings` and `p.templates`, so neither may grow from here on.
    // Replacing the header's text later is fine, because the string object stays where it is.
    std::vector<std::pair<Label, const std::string *>> texts; // NUL-terminated, in order
    const std::vector<std::string> strings(std::begin(STRINGS), std::end(STRINGS));
    for (size_t s = 0; s < strings.size(); ++s) {
        place(l.strings[s], static_cast<uint32_t>(strings[s].size()) + 1, 1, "string \"" + strings[s] + "\"");
        texts.push_back({l.strings[s], &strings[s]});
    }
    place(l.header, static_cast<uint32_t>(p.templates.front().size()) + 1, 1, "header template");
    texts.push_back({l.header, &p.templates.front()});
    place(l.footer, static_cast<uint32_t>(p.templates.back().size()) + 1, 1, "footer template");
    texts.push_back({l.footer, &p.templates.back()});
    // Takes no bytes itself: it aligns and names the start, and the loop below adds the
    // descriptors' sizes.
    place(l.first_case, 0, 4, "cases");
    const uint32_t descriptors = at;
    for (size_t i = part.first; i < part.first + part.count; ++i)
        at += descriptor_bytes(list.cases[i].writes);
    std::vector<uint32_t> template_at;
    const uint32_t templates = at;
    // Skips the first and last templates, the header and footer, which are placed already.
    for (size_t i = 1; i + 1 < p.templates.size(); ++i) {
        template_at.push_back(at);
        at += static_cast<uint32_t>(p.templates[i].size()) + 1;
    }
    p.routines.push_back({templates, "case templates"});
    p.image_end = at;

    // RAM the file does not hold: after its last 2048-byte block.
    at = LOAD_ADDRESS + align(p.image_end - LOAD_ADDRESS, HEADER_BYTES);
    // An image that ends at 0x8009E3F4 puts this at 0x8009E800, just past the zeros exe_file()
    // pads with. The file holds none of these areas, so the program must set them itself before
    // reading them.
    place(l.vars, VAR_BYTES, 4, "variables");
    place(l.crc_table, CRC_TABLE_BYTES, 4, "CRC-32 table");
    place(l.records, cases * RECORD_BYTES, 4, "records");
    p.records = a.address_of(l.records);
    // Records are whole words, so the trailer follows the last one without a gap.
    place(l.trailer, TRAILER_BYTES, 4, "records' count and CRC-32");
    p.ram_end = at;
    if (p.ram_end > RAM_LIMIT)
        throw std::logic_error("a part planned to fit does not");
    p.templates.front() = header(p.records); // the same length: the address is eight hex digits

    // The image: code, then the data in the order placed above.
    std::vector<uint8_t> image;
    // Patching needs all labels bound, which is why the image starts only after the last area is
    // placed.
    for (const uint32_t word : a.words())
        put32(image, word);
    auto text_at = [&](uint32_t address, const std::string &text) {
        // Extends the image with zeros up to the text's address. Texts must come in ascending
        // order, as a lower address would cut off what is already written.
        image.resize(address - LOAD_ADDRESS, 0);
        image.insert(image.end(), text.begin(), text.end());
        image.push_back(TPL_END);
    };
    for (const auto &[label, text] : texts)
        text_at(a.address_of(label), *text);
    image.resize(descriptors - LOAD_ADDRESS, 0);
    for (size_t i = part.first; i < part.first + part.count; ++i) {
        const ListedCase &c = list.cases[i];
        put32(image, template_at[i - part.first]);
        put32(image, c.has_command ? a.address_of(l.commands.at(c.command & COMMAND_BITS)) : 0);
        // This count sized the descriptor, while the loops below count the write lines themselves;
        // the two must agree or the later cases shift.
        put32(image, static_cast<uint32_t>(c.writes));
        for (const ListedCase::Line &line : c.lines)
            if (line.write)
                put32(image, line.value);
        for (const ListedCase::Line &line : c.lines)
            if (line.write)
                image.push_back(static_cast<uint8_t>(line.reg));
        // LOAD_ADDRESS is a multiple of 4, so aligning the offset aligns the next descriptor's
        // address too, as its word loads require.
        image.resize(align(static_cast<uint32_t>(image.size()), 4), 0);
        if (progress)
            progress(i);
    }
    for (size_t i = 1; i + 1 < p.templates.size(); ++i)
        text_at(template_at[i - 1], p.templates[i]);

    std::sort(p.routines.begin(), p.routines.end(), [](const Routine &x, const Routine &y) { return x.address < y.address; });
    ExeHeader h;
    h.pc = p.entry;
    h.load = LOAD_ADDRESS;
    h.stack = STACK_TOP;
    p.exe = exe_file(h, image);
    return p;
}

std::string printed_log(const Program &program, const CaseList &list, const std::vector<Record> &records) {
    LogPrinter out;
    out.print(program.templates.front(), nullptr, nullptr);
    // Case i of the part uses template i + 1, after the header, and at() throws when there are
    // fewer records than cases. One printer serves them all, so the footer's checksum covers every
    // case.
    for (size_t i = 0; i < program.count; ++i)
        out.print(program.templates[i + 1], &list.cases[program.first + i], &records.at(i));
    out.print(program.templates.back(), nullptr, nullptr);
    return out.text();
}

size_t printed_bytes(const Program &program, const CaseList &list) {
    // Zeroed records will do, because a read-back prints as eight digits whatever its value.
    return printed_log(program, list, std::vector<Record>(program.count)).size();
}

} // namespace psx::capture_exe
