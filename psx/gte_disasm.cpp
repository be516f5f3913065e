// Readable command words and register names, for hosts' debuggers.
#include "psx/private/gte_commands.h"

#include <cstddef>

namespace psx::gte {
namespace {

#define PSX_GTE_NAME_(name) #name,
// Names are looked up by register number, so the register lists must stay in numeric order.
constexpr const char *data_names[REGISTER_COUNT] = {PSX_GTE_DATA_REGISTERS(PSX_GTE_NAME_)};
constexpr const char *control_names[REGISTER_COUNT] = {PSX_GTE_CONTROL_REGISTERS(PSX_GTE_NAME_)};
#undef PSX_GTE_NAME_

// Appends text to a caller's buffer, snprintf-like: counts every character,
// stores only what fits before the terminator.
class Writer {
  public:
    // Borrows the buffer; with size 0 nothing is stored, so buf may then be null.
    Writer(char *buf, size_t size) : buf_(buf), size_(size) {}

    Writer &text(const char *s) {
        for (; *s != '\0'; ++s)
            put(*s);
        return *this;
    }
    // Holds for 0 to 9 only.
    Writer &digit(unsigned d) {
        put(static_cast<char>('0' + d));
        return *this;
    }
    Writer &hex2(unsigned v) {
        constexpr char digits[] = "0123456789abcdef";
        put(digits[(v >> 4) & 0xF]);
        put(digits[v & 0xF]);
        return *this;
    }
    // Terminates the text and returns its untruncated length: "NCLIP" into 4 bytes leaves "NCL"
    // and returns 5, so a result of size or more means truncation.
    size_t finish() {
        if (size_ > 0)
            buf_[length_ < size_ ? length_ : size_ - 1] = '\0';
        return length_;
    }

  private:
    void put(char c) {
        // Adding to the length, not subtracting from size_, keeps a size of 0 from wrapping round.
        if (length_ + 1 < size_)
            buf_[length_] = c;
        ++length_;
    }

    char *buf_;
    size_t size_;
    size_t length_ = 0;
};

} // namespace
} // namespace psx::gte

using namespace psx::gte;

extern "C" size_t psx_gte_disassemble(uint32_t command, char *buf, size_t size) {
    Writer out(buf, size);
    const uint32_t op = cmd_opcode(command);
    const Command &c = command_table[op];
    // Opcode 0x02 has no table entry and gives "UNRECOGNISED op=0x02".
    if (c.cycles == 0)
        return out.text("UNRECOGNISED op=0x").hex2(op).finish();
    out.text(mnemonics[op]);
    for (const Field &f : fields) {
        // Bits the command ignores are left out, even when set in the word.
        if ((c.fields & f.mask) == 0)
            continue;
        out.text(" ").text(f.name).text("=");
        // Fields with named values print the name, others their number.
        if (f.value_names != nullptr)
            out.text(f.value_names[f.of(command)]);
        else
            out.digit(f.of(command));
    }
    return out.finish();
}

// The mask wraps an out-of-range number onto a register, so the result is never out of bounds.
extern "C" const char *psx_gte_data_register_name(int reg) { return data_names[reg & REGISTER_INDEX_MASK]; }

extern "C" const char *psx_gte_control_register_name(int reg) { return control_names[reg & REGISTER_INDEX_MASK]; }
