// MIPS I machine code for the console's R3000A: the registers, one builder
// per instruction the case program uses, and an assembler that places them
// with labels resolved once every address is known.
#ifndef PSX_GTE_CAPTURE_EXE_MIPS_H
#define PSX_GTE_CAPTURE_EXE_MIPS_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace psx::capture_exe::mips {

enum Reg : uint32_t {
    zero = 0, at = 1, v0 = 2, v1 = 3, a0 = 4, a1 = 5, a2 = 6, a3 = 7,
    t0 = 8, t1 = 9, t2 = 10, t3 = 11, t4 = 12, t5 = 13, t6 = 14, t7 = 15,
    s0 = 16, s1 = 17, s2 = 18, s3 = 19, s4 = 20, s5 = 21, s6 = 22, s7 = 23,
    t8 = 24, t9 = 25, k0 = 26, k1 = 27, gp = 28, sp = 29, fp = 30, ra = 31,
};

// Coprocessor 0's Status register: bit 0 IEc enables interrupts, bit 30 CU2 coprocessor 2.
inline constexpr uint32_t COP0_STATUS = 12;
inline constexpr uint32_t STATUS_IEC = 1u << 0;
inline constexpr uint32_t STATUS_CU2 = 1u << 30;

namespace encode {
constexpr uint32_t i_type(uint32_t op, Reg rs, Reg rt, uint32_t imm) { return op << 26 | rs << 21 | rt << 16 | (imm & 0xFFFF); }
constexpr uint32_t r_type(uint32_t funct, Reg rs, Reg rt, Reg rd, uint32_t sa = 0) {
    return rs << 21 | rt << 16 | rd << 11 | (sa & 31) << 6 | funct;
}
constexpr uint32_t cop_move(uint32_t cop, uint32_t rs, Reg rt, uint32_t rd) { return (0x10 | cop) << 26 | rs << 21 | rt << 16 | (rd & 31) << 11; }
} // namespace encode

// ALU, immediate and register forms.
constexpr uint32_t lui(Reg rt, uint32_t imm) { return encode::i_type(0x0F, zero, rt, imm); }
constexpr uint32_t addiu(Reg rt, Reg rs, int32_t imm) { return encode::i_type(0x09, rs, rt, static_cast<uint32_t>(imm)); }
constexpr uint32_t sltiu(Reg rt, Reg rs, int32_t imm) { return encode::i_type(0x0B, rs, rt, static_cast<uint32_t>(imm)); }
constexpr uint32_t andi(Reg rt, Reg rs, uint32_t imm) { return encode::i_type(0x0C, rs, rt, imm); }
constexpr uint32_t ori(Reg rt, Reg rs, uint32_t imm) { return encode::i_type(0x0D, rs, rt, imm); }
constexpr uint32_t sll(Reg rd, Reg rt, uint32_t sa) { return encode::r_type(0x00, zero, rt, rd, sa); }
constexpr uint32_t srl(Reg rd, Reg rt, uint32_t sa) { return encode::r_type(0x02, zero, rt, rd, sa); }
constexpr uint32_t addu(Reg rd, Reg rs, Reg rt) { return encode::r_type(0x21, rs, rt, rd); }
constexpr uint32_t and_(Reg rd, Reg rs, Reg rt) { return encode::r_type(0x24, rs, rt, rd); }
constexpr uint32_t or_(Reg rd, Reg rs, Reg rt) { return encode::r_type(0x25, rs, rt, rd); }
constexpr uint32_t xor_(Reg rd, Reg rs, Reg rt) { return encode::r_type(0x26, rs, rt, rd); }
constexpr uint32_t nor(Reg rd, Reg rs, Reg rt) { return encode::r_type(0x27, rs, rt, rd); }
constexpr uint32_t nop() { return sll(zero, zero, 0); }
constexpr uint32_t move(Reg rd, Reg rs) { return addu(rd, rs, zero); }

// Loads and stores: base register plus a signed 16-bit offset.
constexpr uint32_t lbu(Reg rt, int32_t offset, Reg base) { return encode::i_type(0x24, base, rt, static_cast<uint32_t>(offset)); }
constexpr uint32_t lw(Reg rt, int32_t offset, Reg base) { return encode::i_type(0x23, base, rt, static_cast<uint32_t>(offset)); }
constexpr uint32_t sw(Reg rt, int32_t offset, Reg base) { return encode::i_type(0x2B, base, rt, static_cast<uint32_t>(offset)); }

// Jumps through a register; jalr links in ra.
constexpr uint32_t jr(Reg rs) { return encode::r_type(0x08, rs, zero, zero); }
constexpr uint32_t jalr(Reg rs) { return encode::r_type(0x09, rs, zero, ra); }

// Coprocessor moves and the COP2 command, whose 25 bits the coprocessor takes as its command word.
constexpr uint32_t mfc0(Reg rt, uint32_t rd) { return encode::cop_move(0, 0, rt, rd); }
constexpr uint32_t mtc0(Reg rt, uint32_t rd) { return encode::cop_move(0, 4, rt, rd); }
constexpr uint32_t mfc2(Reg rt, uint32_t rd) { return encode::cop_move(2, 0, rt, rd); }
constexpr uint32_t cfc2(Reg rt, uint32_t rd) { return encode::cop_move(2, 2, rt, rd); }
constexpr uint32_t mtc2(Reg rt, uint32_t rd) { return encode::cop_move(2, 4, rt, rd); }
constexpr uint32_t ctc2(Reg rt, uint32_t rd) { return encode::cop_move(2, 6, rt, rd); }
constexpr uint32_t cop2(uint32_t command) { return 0x12u << 26 | 1u << 25 | (command & 0x01FFFFFFu); }

// A place in the code or data, bound to an address before the words are taken.
struct Label {
    int id = -1;
};

// Code at a known origin: words in order, branches and address loads to
// labels patched by words(); every label must be bound by then.
class Assembler {
  public:
    explicit Assembler(uint32_t origin) : origin_(origin) {}

    uint32_t here() const { return origin_ + 4 * static_cast<uint32_t>(words_.size()); }
    Label label();
    void bind(Label l) { bind(l, here()); }
    void bind(Label l, uint32_t address);
    uint32_t address_of(Label l) const;

    void emit(uint32_t word) { words_.push_back(word); }
    void emit(std::initializer_list<uint32_t> words) { words_.insert(words_.end(), words); }

    // Branches (16-bit word offsets from the delay slot) and jal (same 256 MB region).
    void beq(Reg rs, Reg rt, Label to);
    void bne(Reg rs, Reg rt, Label to);
    void b(Label to) { beq(zero, zero, to); }
    void jal(Label to);
    // A 32-bit address or number into a register: lui then addiu, always two words.
    void la(Reg rt, Label what);
    void li(Reg rt, uint32_t value);

    // A call's stack frame: ra and the registers given, saved on entry, restored on exit.
    void enter(std::initializer_list<Reg> saved);
    void leave(std::initializer_list<Reg> saved); // ends with jr ra and a nop in its delay slot

    std::vector<uint32_t> words() const;

  private:
    enum class Fix { branch, jump, hi, lo };
    struct Patch {
        size_t at;
        Label to;
        Fix fix;
    };
    void patch_to(Label to, Fix fix) { patches_.push_back({words_.size(), to, fix}); }

    uint32_t origin_;
    std::vector<uint32_t> words_;
    std::vector<int64_t> labels_; // address, or -1 while unbound
    std::vector<Patch> patches_;
};

} // namespace psx::capture_exe::mips

#endif
