/*
 * Collects instruction words in order and notes which of them refer to labels, so code can name
 * places whose addresses come later. A label is created, then bound once, before or after its
 * uses. words() fills the addresses into a copy, so it can be taken again, and throws for a label
 * still unbound or a target out of reach.
 */
#include "capture_exe/mips.h"

#include <stdexcept>

namespace psx::capture_exe::mips {

Label Assembler::label() {
    labels_.push_back(-1);
    return Label{static_cast<int>(labels_.size() - 1)};
}

void Assembler::bind(Label l, uint32_t address) {
    if (labels_.at(static_cast<size_t>(l.id)) >= 0)
        throw std::logic_error("a label bound twice");
    labels_[static_cast<size_t>(l.id)] = address;
}

uint32_t Assembler::address_of(Label l) const {
    const int64_t address = labels_.at(static_cast<size_t>(l.id));
    if (address < 0)
        throw std::logic_error("a label used but never bound");
    return static_cast<uint32_t>(address);
}

void Assembler::beq(Reg rs, Reg rt, Label to) {
    // Noted before the word is emitted: the patch takes the current word count as the index of the
    // instruction it will change.
    patch_to(to, Fix::branch);
    emit(encode::i_type(0x04, rs, rt, 0));
}

void Assembler::bne(Reg rs, Reg rt, Label to) {
    patch_to(to, Fix::branch);
    emit(encode::i_type(0x05, rs, rt, 0));
}

void Assembler::jal(Label to) {
    patch_to(to, Fix::jump);
    emit(0x03u << 26);
}

void Assembler::la(Reg rt, Label what) {
    patch_to(what, Fix::hi);
    emit(lui(rt, 0));
    patch_to(what, Fix::lo);
    emit(addiu(rt, rt, 0));
}

void Assembler::li(Reg rt, uint32_t value) {
    // addiu sign-extends its half: the upper half is raised by one when the lower is negative.
    emit(lui(rt, (value + 0x8000u) >> 16));
    emit(addiu(rt, rt, static_cast<int32_t>(static_cast<int16_t>(value & 0xFFFF))));
}

void Assembler::enter(std::initializer_list<Reg> saved) {
    // With two registers the frame is 12 bytes: they lie at 0 and 4, ra at 8. leave() derives the
    // same offsets from its own list, so it must be given the same registers in the same order.
    const auto frame = static_cast<int32_t>(4 * (saved.size() + 1));
    emit(addiu(sp, sp, -frame));
    emit(sw(ra, frame - 4, sp));
    int32_t at = 0;
    for (const Reg r : saved)
        emit(sw(r, 4 * at++, sp));
}

void Assembler::leave(std::initializer_list<Reg> saved) {
    // ra first, so that no load is followed by the instruction that reads its register.
    const auto frame = static_cast<int32_t>(4 * (saved.size() + 1));
    emit(lw(ra, frame - 4, sp));
    int32_t at = 0;
    for (const Reg r : saved)
        emit(lw(r, 4 * at++, sp));
    // With no registers saved, this also stands between the load of ra and the jr that reads it.
    emit(addiu(sp, sp, frame));
    emit(jr(ra));
    emit(nop());
}

std::vector<uint32_t> Assembler::words() const {
    std::vector<uint32_t> out = words_;
    for (const Patch &p : patches_) {
        const uint32_t target = address_of(p.to);
        const uint32_t self = origin_ + 4 * static_cast<uint32_t>(p.at);
        uint32_t &w = out[p.at];
        switch (p.fix) {
        case Fix::branch: {
            // Counted in words from the delay slot: a branch to itself gives -1, one to the second
            // word after it gives 1.
            const int64_t offset = (static_cast<int64_t>(target) - (static_cast<int64_t>(self) + 4)) / 4;
            if (offset < -0x8000 || offset > 0x7FFF)
                throw std::logic_error("a branch beyond 128 KiB");
            w |= static_cast<uint32_t>(offset) & 0xFFFF;
            break;
        }
        case Fix::jump:
            if (((self + 4) & 0xF0000000u) != (target & 0xF0000000u))
                throw std::logic_error("a jump out of its 256 MiB region");
            w |= (target >> 2) & 0x03FFFFFFu;
            break;
        // Raised by one when the low half is negative to addiu: 0x8009E3F4 splits into 0x800A and
        // 0xE3F4, and 0x800A0000 - 0x1C0C is the address again.
        case Fix::hi: w |= ((target + 0x8000u) >> 16) & 0xFFFF; break;
        case Fix::lo: w |= target & 0xFFFF; break;
        }
    }
    return out;
}

} // namespace psx::capture_exe::mips
