// The suite's case lines, formats v1 and v2: what a command or a run of
// register moves gives on this module, written as JSON.
#include "support/suite.h"
#include "support/suite_v2.h"

#include "support/command_names.h"
#include "support/json_writer.h"

#include <array>

namespace psx::gte_support {
namespace {

// Splits the 64 values at index 32: 0-31 go under "data" and 32-63 under "ctrl", so index 40
// becomes element 8 of "ctrl".
void registers(JsonWriter &json, const char *name, const Registers &values) {
    json.key(name).begin_object();
    json.key("data").words(values.data(), 32);
    json.key("ctrl").words(values.data() + 32, 32);
    json.end_object();
}

using Vertex = std::array<int32_t, 5>; // vx, vy, vz, sx2, sy2

// `user` is the vector whose address run_command puts in the hooks, so the cast holds only for
// hooks built that way. Appending keeps the vertices in the order of the calls.
void take_vertex(int32_t vx, int32_t vy, int32_t vz, int32_t sx2, int32_t sy2, void *user) {
    static_cast<std::vector<Vertex> *>(user)->push_back({vx, vy, vz, sx2, sy2});
}

// The two commands that call the vertex hook.
bool calls_vertex_hook(uint32_t word) {
    // Only the opcode bits count, so the two commands match whatever their other fields hold.
    const uint32_t op = word & PSX_GTE_OPCODE_MASK;
    return op == PSX_GTE_OP_RTPS || op == PSX_GTE_OP_RTPT;
}

// Registers go in by ascending number onto a reset state. The order matters because some writes
// change other registers: an SXYP write pushes the screen FIFO and an IRGB write sets IR1-IR3, so
// reads afterwards need not give back `initial`.
psx_gte_state loaded(const Registers &initial) {
    psx_gte_state s;
    psx_gte_reset(&s);
    for (int r = 0; r < CAPTURE_REGISTERS; ++r)
        write_register(s, r, initial[static_cast<size_t>(r)]);
    return s;
}

// The hook's calls of one command, and its record after it.
std::vector<Vertex> run_command(psx_gte_state &s, uint32_t word) {
    std::vector<Vertex> vertices;
    // The hooks hold the address of `vertices`, which must therefore live until the command
    // returns.
    const psx_gte_hooks hooks{take_vertex, nullptr, &vertices};
    psx_gte_command_with_hooks(&s, word, &hooks);
    return vertices;
}

// "cycles", and for RTPS and RTPT "vertices".
void command_facts(JsonWriter &json, uint32_t word, const std::vector<Vertex> &vertices) {
    json.key("cycles").value(int64_t{psx_gte_command_cycles(word)});
    if (calls_vertex_hook(word)) {
        json.key("vertices").begin_array();
        for (const Vertex &v : vertices) {
            json.begin_array();
            for (const int32_t x : v)
                json.value(int64_t{x});
            json.end_array();
        }
        json.end_array();
    }
}

void tags(JsonWriter &json, const std::vector<std::string> &values) {
    json.key("tags").begin_array();
    for (const std::string &t : values)
        json.value(t);
    json.end_array();
}

const char *move_name(Move::Kind kind) {
    switch (kind) {
    case Move::write_data: return "write_data";
    case Move::write_ctrl: return "write_ctrl";
    case Move::read_data: return "read_data";
    default: return "read_ctrl";
    }
}

} // namespace

// An empty head gives a bare array. Any other head must open an object and end where an array can
// start, since "]}" closes both. Cases A and B without a head give the four lines "[", "A,", "B"
// and "]": the last case takes no comma, which JSON forbids there.
std::string suite_text(const SuiteFile &file) {
    std::string text = file.head + "[\n";
    for (size_t i = 0; i < file.cases.size(); ++i) {
        text += file.cases[i];
        text += i + 1 < file.cases.size() ? ",\n" : "\n";
    }
    return text + (file.head.empty() ? "]\n" : "]}\n");
}

std::string command_file_name(uint32_t word) { return mnemonic(word) + ".json.gz"; }

// Goes through register reads rather than the stored fields, so "before" and "final" show what a
// read returns.
Registers read_all(const psx_gte_state &s) {
    Registers values;
    for (int r = 0; r < CAPTURE_REGISTERS; ++r)
        values[static_cast<size_t>(r)] = read_register(s, r);
    return values;
}

// Given `final_reads`, "final" holds those values and "before", which would be this module's own
// reads, is left out; cycles and vertices still come from running the command here. `before` must
// be taken ahead of run_command, which changes `s` in place.
std::string command_case(const std::string &name, const Registers &initial, uint32_t word,
                         const Registers *final_reads) {
    psx_gte_state s = loaded(initial);
    const Registers before = read_all(s);
    const std::vector<Vertex> vertices = run_command(s, word);

    JsonWriter json;
    json.begin_object().key("name").value(name);
    registers(json, "initial", initial);
    if (final_reads == nullptr)
        registers(json, "before", before);
    json.key("word").value(int64_t{word});
    registers(json, "final", final_reads != nullptr ? *final_reads : read_all(s));
    command_facts(json, word, vertices);
    return json.end_object().text();
}

namespace {

// "operations": each move done on `s`, a read's value what `s` reads there.
void operations(JsonWriter &json, psx_gte_state &s, const std::vector<Move> &moves) {
    json.key("operations").begin_array();
    for (const Move &m : moves) {
        // A write records the value it was given; a read replaces the move's value with what it
        // gets, after the effects of the moves ahead of it.
        uint32_t value = m.value;
        switch (m.kind) {
        case Move::write_data: psx_gte_write_data(&s, m.reg, value); break;
        case Move::write_ctrl: psx_gte_write_ctrl(&s, m.reg, value); break;
        case Move::read_data: value = psx_gte_read_data(&s, m.reg); break;
        case Move::read_ctrl: value = psx_gte_read_ctrl(&s, m.reg); break;
        }
        json.begin_object().key("op").value(move_name(m.kind)).key("reg").value(int64_t{m.reg});
        json.key("value").value(int64_t{value}).end_object();
    }
    json.end_array();
}

} // namespace

// The moves run inside operations, so "final" can be read only after that call. An empty list
// gives an empty "operations" and leaves `s` as loaded.
std::string move_case(const std::string &name, const Registers &initial, const std::vector<Move> &moves,
                      const Registers *final_reads) {
    psx_gte_state s = loaded(initial);
    JsonWriter json;
    json.begin_object().key("name").value(name);
    registers(json, "initial", initial);
    operations(json, s, moves);
    registers(json, "final", final_reads != nullptr ? *final_reads : read_all(s));
    return json.end_object().text();
}

// Differs from loaded in its order, SUITE_V2_WRITE_ORDER. A register absent from that list would
// keep its reset value.
psx_gte_state suite_v2_loaded(const Registers &initial) {
    psx_gte_state s;
    psx_gte_reset(&s);
    for (const int r : SUITE_V2_WRITE_ORDER)
        write_register(s, r, initial[static_cast<size_t>(r)]);
    return s;
}

std::string command_case_v2(const std::string &name, const std::vector<std::string> &tag_list,
                            const Registers &initial, uint32_t word) {
    psx_gte_state s = suite_v2_loaded(initial);
    JsonWriter json;
    json.begin_object().key("name").value(name);
    tags(json, tag_list);
    json.key("word").value(int64_t{word});
    registers(json, "initial", initial);
    // Has to come before run_command, as "final" has to come after it: both read the same `s`.
    registers(json, "before", read_all(s));
    const std::vector<Vertex> vertices = run_command(s, word);
    registers(json, "final", read_all(s));
    command_facts(json, word, vertices);
    return json.end_object().text();
}

std::string move_case_v2(const std::string &name, const std::vector<std::string> &tag_list, const Registers &initial,
                         const std::vector<Move> &moves) {
    psx_gte_state s = suite_v2_loaded(initial);
    JsonWriter json;
    json.begin_object().key("name").value(name);
    tags(json, tag_list);
    registers(json, "initial", initial);
    registers(json, "before", read_all(s));
    operations(json, s, moves);
    registers(json, "final", read_all(s));
    return json.end_object().text();
}

} // namespace psx::gte_support
