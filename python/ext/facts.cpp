// What the module knows without a record: register and FLAG bit names, the
// facts of a command word, its disassembly and cycles, the divider, command
// words from their fields, and the header's constants, all asked of the
// module or its header (never restated here).
#include "arguments.h"
#include "bindings.h"

#include <string>
#include <vector>

namespace psx_gte_python {

namespace {

// Null is how the C interface says there is no name, and it must become None before py::str sees
// it, since building a string from a null pointer reads through it. Both branches are spelled
// py::object because the conditional operator needs one common type.
py::object name_or_none(const char *name) { return name != nullptr ? py::object(py::str(name)) : py::object(py::none()); }

// The fields of the command word, in the order a disassembly shows them.
struct Field {
    // A string literal made by the preprocessor, so the pointer stays valid for the whole process.
    // It also serves as the argument name in word()'s errors.
    const char *name;
    // The mask is in place, not shifted down: mask >> shift is the largest value the field takes.
    // For sf, at bit 19, the mask is 0x80000 and the largest value 1.
    uint32_t shift, mask;
};
// Expanded once for each entry of the header's list: #name gives the Python spelling and the
// prefix picks the matching SHIFT and MASK constants. The comma at its end separates the
// initialisers.
#define PSX_GTE_PYTHON_FIELD(name, prefix) {#name, PSX_GTE_##prefix##_SHIFT, PSX_GTE_##prefix##_MASK},
// The order is relied on: word() pairs its arguments with these entries by position, and both
// FIELDS and the "fields" tuple of describe_command keep it.
const std::vector<Field> fields = {PSX_GTE_COMMAND_FIELDS(PSX_GTE_PYTHON_FIELD)};
#undef PSX_GTE_PYTHON_FIELD

// The C function fills `info`, which is then copied member by member into a dict; the keys are the
// struct's member names. Only "fields" is translated, from a bit mask to a tuple of names.
py::dict describe_command(py::handle word) {
    psx_gte_command_info info{};
    psx_gte_describe_command(word_arg(word, "describe_command", "word"), &info);
    py::list read;
    // info.fields is a mask over the command word's own bits, so it is tested against each field's
    // mask in place, without a shift.
    for (const Field &f : fields)
        if ((info.fields & f.mask) != 0)
            read.append(f.name);
    py::dict d;
    d["mnemonic"] = name_or_none(info.mnemonic);
    d["opcode"] = info.opcode;
    d["cycles"] = info.cycles;
    d["fields"] = py::tuple(read);
    d["data_reads"] = info.data_reads;
    d["data_writes"] = info.data_writes;
    d["ctrl_reads"] = info.ctrl_reads;
    d["ctrl_writes"] = info.ctrl_writes;
    d["mx"] = name_or_none(info.mx);
    d["v"] = name_or_none(info.v);
    d["cv"] = name_or_none(info.cv);
    return d;
}

// Two calls: the first, with no buffer, only returns the text's length without its terminator, the
// second writes the text. "NCLIP" gives a string of 5 and a buffer size of 6.
std::string disassemble(py::handle word) {
    const uint32_t w = word_arg(word, "disassemble", "word");
    std::string text(psx_gte_disassemble(w, nullptr, 0), '\0');
    psx_gte_disassemble(w, text.data(), text.size() + 1); // writes its terminator into the string's own
    return text;
}

// Each value is checked against its field's width before it is shifted, so none can spill into a
// neighbouring field. With op = 1 and sf = 1 the result is 1 | 1 << 19 = 0x80001.
uint32_t word(py::handle op, py::handle sf, py::handle lm, py::handle mx, py::handle v, py::handle cv) {
    const py::handle values[] = {sf, lm, mx, v, cv}; // in the order of PSX_GTE_COMMAND_FIELDS
    // The range check comes first, so narrowing from long long to uint32_t loses nothing.
    auto w = static_cast<uint32_t>(ranged_arg(op, 0, PSX_GTE_OPCODE_MASK >> PSX_GTE_OPCODE_SHIFT, "word", "op"))
             << PSX_GTE_OPCODE_SHIFT;
    // The loop runs over `fields` but also indexes `values`, so a field added to the header's list
    // needs its argument added to that array, at the same position.
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        // Passing f.name makes the error name the Python keyword, as in "word: mx must be ...".
        w |= static_cast<uint32_t>(ranged_arg(values[i], 0, f.mask >> f.shift, "word", f.name)) << f.shift;
    }
    return w;
}

// Builds (name, opcode) pairs in the order of the header's list, with the names turned into text
// by the preprocessor. The list is only for appending; callers get an immutable tuple.
py::tuple pairs_of_commands() {
    py::list list;
#define PSX_GTE_PYTHON_COMMAND(name, opcode) list.append(py::make_tuple(#name, opcode));
    PSX_GTE_COMMANDS(PSX_GTE_PYTHON_COMMAND)
#undef PSX_GTE_PYTHON_COMMAND
    return py::tuple(list);
}

// These three lists hold only names, in the header's order, which tuple_of keeps when it hands
// them to Python.
#define PSX_GTE_PYTHON_NAME(name) #name,
const std::vector<const char *> matrices = {PSX_GTE_MVMVA_MATRICES(PSX_GTE_PYTHON_NAME)};
const std::vector<const char *> vectors = {PSX_GTE_MVMVA_VECTORS(PSX_GTE_PYTHON_NAME)};
const std::vector<const char *> translations = {PSX_GTE_MVMVA_TRANSLATIONS(PSX_GTE_PYTHON_NAME)};
#undef PSX_GTE_PYTHON_NAME

// py::tuple(size) starts with empty slots, so the loop must fill each one before the tuple reaches
// Python.
py::tuple tuple_of(const std::vector<const char *> &names) {
    py::tuple t(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        t[i] = py::str(names[i]);
    return t;
}

} // namespace

void bind_facts(py::module_ &m) {
    // std::string cannot be built from null, so this relies on the C function having a name for
    // each number register_arg lets through, 0..31. The same holds for control_register_name.
    m.def(
        "data_register_name", [](py::handle reg) { return std::string(psx_gte_data_register_name(register_arg(reg, RegisterKind::data, "data_register_name", "reg"))); },
        "data_register_name(reg, /)\n--\n\nThe mnemonic of data register `reg` (0..31): \"VXY0\" ... \"LZCR\".");
    m.def(
        "control_register_name",
        [](py::handle reg) { return std::string(psx_gte_control_register_name(register_arg(reg, RegisterKind::ctrl, "control_register_name", "reg"))); },
        "control_register_name(reg, /)\n--\n\nThe mnemonic of control register `reg` (0..31): \"RT11RT12\" ... \"FLAG\".");
    m.def(
        "flag_bit_name",
        [](py::handle bit) {
            // Bits outside 0..31 have no name, as bits 0-11 have none.
            const py::int_ b = integer_arg(bit, "flag_bit_name", "bit");
            // Compared as Python integers, before any conversion: -1 or 2**100 would make the cast
            // to unsigned throw, where this function promises None.
            if (b < py::int_(0) || b > py::int_(31))
                return py::object(py::none());
            return name_or_none(psx_gte_flag_bit_name(b.cast<unsigned>()));
        },
        "flag_bit_name(bit, /)\n--\n\n"
        "The name of FLAG bit `bit` as Flag has it: \"ERROR\" (31), \"MAC1_POS\" (30) ... \"IR0_SAT\"\n"
        "(12); None for bits 0-11, which are always 0, and for numbers outside 0..31.");
    m.def(
        "command_cycles", [](py::handle word) { return psx_gte_command_cycles(word_arg(word, "command_cycles", "word")); },
        "command_cycles(word, /)\n--\n\n"
        "The CPU cycles (33.8688 MHz) the coprocessor is busy with this command word: RTPS 15,\n"
        "RTPT 23, NCDT 44, MVMVA 8 whatever its fields; 0 for an unrecognised opcode.");
    m.def("disassemble", &disassemble,
          "disassemble(word, /)\n--\n\n"
          "A readable form of a command word: the mnemonic and every field the command reads,\n"
          "\"RTPS sf=1 lm=0\", \"NCLIP\", \"MVMVA sf=1 lm=0 mx=RT v=V0 cv=TR\"; an unrecognised opcode\n"
          "reads \"UNRECOGNISED op=0x3c\".");
    m.def("_describe_command", &describe_command,
          "_describe_command(word, /)\n--\n\nThe members of psx_gte_command_info for `word`, as a dict (describe_command's core).");
    m.def(
        "unr_divide",
        [](py::handle n, py::handle d) {
            // n is converted in a statement of its own, because C++ leaves the evaluation order of
            // a call's arguments open. With both arguments bad, the error thus names n.
            const uint32_t a = word_arg(n, "unr_divide", "n");
            return psx_gte_unr_divide(a, word_arg(d, "unr_divide", "d"));
        },
        "unr_divide(n, d, /)\n--\n\n"
        "The coprocessor's reciprocal division, as the perspective transformation uses it:\n"
        "about n * 0x10000 / d, unsigned, 16 fraction bits, within 3 units of the rounded\n"
        "quotient, saturated at 0x1FFFF (so 0x1FFFF when n >= 2 * d, and for d = 0). n and d\n"
        "are 32-bit words; a divisor above 0xFFFF, which the hardware never sees, is handled by\n"
        "shifting both right until it fits 16 bits.");
    // Only op may be given by position. The fields default to 0, so word(op) is the bare opcode.
    m.def("word", &word, py::arg("op"), py::kw_only(), py::arg("sf") = 0, py::arg("lm") = 0, py::arg("mx") = 0,
          py::arg("v") = 0, py::arg("cv") = 0,
          "word(op, *, sf=0, lm=0, mx=0, v=0, cv=0)\n--\n\n"
          "A command word from its opcode (0..0x3F; Op names the 22 commands) and fields:\n"
          "sf (0..1) shifts results right by 12, lm (0..1) clamps IR results at 0, and MVMVA's\n"
          "mx, v and cv (0..3; Mx, V and Cv name them) pick its matrix, vector and\n"
          "translation. word(Op.RTPS, sf=1) is 0x80001. A value out of its range is a\n"
          "ValueError, not masked.");
    m.def(
        "version", [] { return std::string(psx_gte_version()); },
        "version()\n--\n\nThe C module's version, \"MAJOR.MINOR.PATCH\" (psx_gte.__version__).");

    // From here on the header's tables and constants become plain tuples and integers, computed
    // once at import.
    m.attr("COMMANDS") = pairs_of_commands();
    m.attr("MX_NAMES") = tuple_of(matrices);
    m.attr("V_NAMES") = tuple_of(vectors);
    m.attr("CV_NAMES") = tuple_of(translations);
    py::list field_list;
    for (const Field &f : fields)
        field_list.append(py::make_tuple(f.name, f.shift, f.mask));
    // Each entry is (name, shift, mask) with the mask in place, so sf appears as ("sf", 19,
    // 0x80000).
    m.attr("FIELDS") = py::tuple(field_list);
    m.attr("OPCODE_SHIFT") = PSX_GTE_OPCODE_SHIFT;
    m.attr("OPCODE_MASK") = PSX_GTE_OPCODE_MASK;
    m.attr("FLAG_ERROR_MASK") = PSX_GTE_FLAG_ERROR_MASK;
    m.attr("FLAG_WRITE_MASK") = PSX_GTE_FLAG_WRITE_MASK;
}

} // namespace psx_gte_python
