// gte_hdl_package: writes hdl/psx_gte_pkg.sv, the SystemVerilog package of the
// model's facts (register numbers and names, FLAG bits, opcodes, command
// fields, cycles, the memh layout, the version), from psx/gte.h and the memh
// writer, so that no constant of it is written by hand. --check says whether
// FILE is what it would write now (exit 1 when not, naming the command that
// rewrites it); --write writes it.
//
//   gte_hdl_package --check|--write FILE
#include "support/memh.h"
#include "support/suite_v2.h"

#include "psx/gte.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace psx::gte_support;

namespace {

constexpr int REGISTERS = 32;
constexpr int OPCODES = 64;
constexpr int NAME_CHARS = 8;       // a register or command name: RT11RT12 is the longest
constexpr int FLAG_NAME_CHARS = 16; // a FLAG bit's name: DIV_OVERFLOW is the longest

std::string hex32(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "32'h%08X", v);
    return text;
}

class Package {
  public:
    void line(const std::string &text = "") { text_ += text.empty() ? "\n" : "  " + text + "\n"; }
    void param(const std::string &type, const std::string &name, const std::string &value, const char *comment = nullptr) {
        line("localparam " + type + (type.empty() ? "" : " ") + name + " = " + value + ";" + (comment != nullptr ? std::string("  // ") + comment : ""));
    }
    void number(const std::string &name, long value, const char *comment = nullptr) {
        param("int", name, std::to_string(value), comment);
    }
    // A packed vector of `count` entries `width` bits wide, entry i at [width*i +: width]:
    // written highest entry first, `per_line` to a line.
    void packed(const std::string &name, int count, int width, const std::vector<std::string> &entries, int per_line) {
        line("localparam logic [" + std::to_string(count * width - 1) + ":0] " + name + " = {");
        std::string row;
        for (int i = count - 1; i >= 0; --i) {
            row += entries[static_cast<size_t>(i)] + (i > 0 ? ", " : "");
            if (i % per_line == 0) {
                line("  " + row.substr(0, row.find_last_not_of(' ') + 1));
                row.clear();
            }
        }
        line("};");
    }
    const std::string &text() const { return text_; }
    void raw(const std::string &text) { text_ += text; }

  private:
    std::string text_;
};

// A name as a packed string of `chars` characters, padded with NULs on the left
// (which %s prints as spaces: benches drop them).
std::string name_entry(const char *name, int chars) {
    const int length = name != nullptr ? static_cast<int>(std::strlen(name)) : 0;
    if (length > chars) { // a new name longer than its field: widen the field, and the benches that read it
        std::fprintf(stderr, "gte_hdl_package: %s is longer than its %d characters\n", name, chars);
        std::exit(1);
    }
    const int pad = 8 * (chars - length);
    if (length == 0)
        return std::to_string(8 * chars) + "'h0";
    return pad == 0 ? "\"" + std::string(name) + "\"" : "{" + std::to_string(pad) + "'h0, \"" + name + "\"}";
}

std::string package_text() {
    Package p;
    p.raw("// psx_gte_pkg: the model's facts for designs and testbenches, as parameters and\n"
          "// typedefs. Written by gte_hdl_package from psx/gte.h: do not edit, rewrite it with\n"
          "//   build/default/gte_hdl_package --write hdl/psx_gte_pkg.sv\n"
          "// Read by Verilator, Icarus Verilog (-g2012) and yosys (read_verilog -sv); refer to\n"
          "// its names as psx_gte_pkg::NAME (yosys takes no import of a package).\n"
          "// Registers are numbered as the hardware numbers them: data 0-31 (MTC2, MFC2),\n"
          "// control 0-31 (CTC2, CFC2); r[0-63] numbers all 64, control register n as 32 + n.\n"
          "/* verilator lint_off UNUSEDPARAM */\n"
          "package psx_gte_pkg;\n");

    p.line("// The model's version; psx_gte_dpi::psx_gte_dpi_version() returns the same string.");
    char version[32];
    std::snprintf(version, sizeof version, "\"%d.%d.%d\"", PSX_GTE_VERSION_MAJOR, PSX_GTE_VERSION_MINOR,
                  PSX_GTE_VERSION_PATCH);
    p.param("", "VERSION", version);
    p.number("VERSION_MAJOR", PSX_GTE_VERSION_MAJOR);
    p.number("VERSION_MINOR", PSX_GTE_VERSION_MINOR);
    p.number("VERSION_PATCH", PSX_GTE_VERSION_PATCH);

    p.line();
    p.line("typedef logic [31:0] word_t;       // a register's value, a command word");
    p.line("typedef logic [4:0] reg_number_t;  // a data or a control register number");
    p.line("typedef logic [5:0] reg64_t;       // r[0-63]: data 0-31, control 32-63");
    p.line("typedef logic [5:0] opcode_t;      // a command word's bits 0-5");
    p.number("CONTROL_BASE", REGISTERS, "r[CONTROL_BASE + n] is control register n");

    p.line();
    p.line("// Data register numbers.");
    int n = 0;
#define PSX_GTE_HDL_REGISTER_(name) p.number(#name, n++);
    PSX_GTE_DATA_REGISTERS(PSX_GTE_HDL_REGISTER_)
    p.line("// Control register numbers.");
    n = 0;
    PSX_GTE_CONTROL_REGISTERS(PSX_GTE_HDL_REGISTER_)
#undef PSX_GTE_HDL_REGISTER_
    std::vector<std::string> data_names, control_names;
    for (int r = 0; r < REGISTERS; ++r) {
        data_names.push_back(name_entry(psx_gte_data_register_name(r), NAME_CHARS));
        control_names.push_back(name_entry(psx_gte_control_register_name(r), NAME_CHARS));
    }
    p.line("// The names, 8 characters each, NUL-padded on the left: register n at [64*n +: 64].");
    p.packed("DATA_REGISTER_NAMES", REGISTERS, 8 * NAME_CHARS, data_names, 4);
    p.packed("CONTROL_REGISTER_NAMES", REGISTERS, 8 * NAME_CHARS, control_names, 4);
    p.line("// The moves that are plain loads and stores (bit n: register n): no 16-bit view, no side effect.");
    p.param("logic [31:0]", "PLAIN_DATA_READS", hex32(PSX_GTE_PLAIN_DATA_READS));
    p.param("logic [31:0]", "PLAIN_DATA_WRITES", hex32(PSX_GTE_PLAIN_DATA_WRITES));
    p.param("logic [31:0]", "PLAIN_CTRL_READS", hex32(PSX_GTE_PLAIN_CTRL_READS));
    p.param("logic [31:0]", "PLAIN_CTRL_WRITES", hex32(PSX_GTE_PLAIN_CTRL_WRITES));

    p.line();
    p.line("// FLAG (control register 31): bit positions. Bits 0-11 are always 0.");
    std::vector<std::string> flag_names;
    for (unsigned bit = 0; bit < 32; ++bit) {
        const char *name = psx_gte_flag_bit_name(bit);
        flag_names.push_back(name_entry(name, FLAG_NAME_CHARS));
        if (name != nullptr)
            p.number(std::string("FLAG_") + name, static_cast<long>(bit));
    }
    p.param("logic [31:0]", "FLAG_ERROR_MASK", hex32(PSX_GTE_FLAG_ERROR_MASK), "the bits whose OR is bit 31 (ERROR)");
    p.param("logic [31:0]", "FLAG_WRITE_MASK", hex32(PSX_GTE_FLAG_WRITE_MASK), "the bits a FLAG write keeps");
    p.line("// The names, 16 characters each, NUL-padded on the left: bit b at [128*b +: 128] (0 for bits 0-11).");
    p.packed("FLAG_BIT_NAMES", 32, 8 * FLAG_NAME_CHARS, flag_names, 4);

    p.line();
    p.line("// The command word's fields: FIELD = (word & FIELD_MASK) >> FIELD_SHIFT, FIELD_WIDTH bits.");
    const auto field = [&p](const char *prefix, int shift, uint32_t mask) {
        p.number(std::string(prefix) + "_SHIFT", shift);
        p.number(std::string(prefix) + "_WIDTH", std::popcount(mask));
        p.param("logic [31:0]", std::string(prefix) + "_MASK", hex32(mask));
    };
    field("OPCODE", PSX_GTE_OPCODE_SHIFT, PSX_GTE_OPCODE_MASK);
#define PSX_GTE_HDL_FIELD_(name, prefix) field(#prefix, PSX_GTE_##prefix##_SHIFT, PSX_GTE_##prefix##_MASK);
    PSX_GTE_COMMAND_FIELDS(PSX_GTE_HDL_FIELD_)
#undef PSX_GTE_HDL_FIELD_
    p.line("// MVMVA's operands, by the value of their field.");
    std::vector<const char *> names;
#define PSX_GTE_HDL_NAME_(name) names.push_back(#name);
    const auto operands = [&](const std::string &prefix) {
        for (size_t value = 0; value < names.size(); ++value)
            p.number(prefix + names[value], static_cast<long>(value));
        names.clear();
    };
    PSX_GTE_MVMVA_MATRICES(PSX_GTE_HDL_NAME_)
    operands("MX_");
    PSX_GTE_MVMVA_VECTORS(PSX_GTE_HDL_NAME_)
    operands("V_");
    PSX_GTE_MVMVA_TRANSLATIONS(PSX_GTE_HDL_NAME_)
    operands("CV_");
#undef PSX_GTE_HDL_NAME_

    p.line();
    p.line("// Opcodes; the other 42 only clear FLAG. CYCLES_x: CPU cycles the coprocessor is busy;");
    p.line("// FIELDS_x: the fields the command reads, as a mask of the word.");
    std::vector<std::string> mnemonics(OPCODES), cycles(OPCODES);
    for (uint32_t op = 0; op < OPCODES; ++op) {
        psx_gte_command_info info;
        const bool known = psx_gte_describe_command(op, &info) != 0;
        mnemonics[op] = name_entry(known ? info.mnemonic : nullptr, NAME_CHARS);
        if (psx_gte_command_cycles(op) > 0xFF) { // COMMAND_CYCLES and the example's counter hold 8 bits
            std::fprintf(stderr, "gte_hdl_package: opcode 0x%02x takes more than 255 cycles\n", op);
            std::exit(1);
        }
        cycles[op] = "8'd" + std::to_string(psx_gte_command_cycles(op));
        if (!known)
            continue;
        char opcode[16];
        std::snprintf(opcode, sizeof opcode, "6'h%02X", op);
        p.param("opcode_t", std::string("OP_") + info.mnemonic, opcode);
        p.number(std::string("CYCLES_") + info.mnemonic, psx_gte_command_cycles(op));
        p.param("logic [31:0]", std::string("FIELDS_") + info.mnemonic, hex32(info.fields));
    }
    p.line("// By opcode: the cycles at [8*op +: 8] (0: the opcode only clears FLAG), the mnemonic at");
    p.line("// [64*op +: 64] (8 characters, NUL-padded on the left; 0 for the opcodes that run no command).");
    p.packed("COMMAND_CYCLES", OPCODES, 8, cycles, 8);
    p.packed("COMMAND_NAMES", OPCODES, 8 * NAME_CHARS, mnemonics, 4);

    p.line();
    p.line("// The memh vectors (gte-vectors --format memh, gte-suite --to-memh): one MEMH_BITS-bit word");
    p.line("// a case. Entry i of a 64-value field lies at [FIELD_LSB + 32*(63-i) +: 32]: the values written");
    p.line("// after a reset, to r[MEMH_WRITE_ORDER[6*i +: 6]] in turn; the command word at");
    p.line("// [MEMH_COMMAND_LSB +: 32]; the registers read after it, r[i] at entry i.");
    p.number("MEMH_BITS", MEMH_BITS);
    p.number("MEMH_WRITTEN_LSB", MEMH_WRITTEN_LSB);
    p.number("MEMH_COMMAND_LSB", MEMH_COMMAND_LSB);
    p.number("MEMH_READ_LSB", MEMH_READ_LSB);
    // A literal width: Icarus 11 fails on a package typedef sized by a package parameter.
    p.line("typedef logic [" + std::to_string(MEMH_BITS - 1) + ":0] memh_word_t;  // one case");
    std::vector<std::string> order;
    for (const int r : SUITE_V2_WRITE_ORDER)
        order.push_back("6'd" + std::to_string(r));
    p.packed("MEMH_WRITE_ORDER", CAPTURE_REGISTERS, 6, order, 16);

    p.raw("endpackage\n/* verilator lint_on UNUSEDPARAM */\n");
    return p.text();
}

} // namespace

int main(int argc, char **argv) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 3 || (!check && std::strcmp(argv[1], "--write") != 0)) {
        std::fprintf(stderr, "usage: gte_hdl_package --check|--write FILE (hdl/psx_gte_pkg.sv)\n");
        return 2;
    }
    const std::string text = package_text();
    const char *path = argv[2];
    if (check) {
        std::ifstream in(path, std::ios::binary);
        const bool opened = in.is_open();
        const std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (have == text)
            return 0;
        std::fprintf(stderr, "%s %s; rewrite it: %s --write %s\n", path,
                     opened ? "is not what gte_hdl_package writes now" : "cannot be read", argv[0], path);
        return 1;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (out.fail()) {
        std::fprintf(stderr, "gte_hdl_package: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
