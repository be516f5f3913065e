/*
 * Parses a suite file's text into a SuiteRead and stops at the first thing malformed. A top-level
 * array is format v1, whose kind comes from its first case; an object is v2, whose header states
 * the kind and is checked before any case. The kind must be settled first because read_case uses
 * it to choose which members a case needs. In a command file, of_command then checks each word
 * just read against the file's command. Errors gain the path and, for a case, its number counted
 * from 1.
 */
#include "support/suite_reader.h"

#include "support/command_names.h"
#include "support/json_reader.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <numeric>
#include <string_view>

namespace psx::gte_support {
namespace {

// Reads one case; false, with what is wrong in `why`, when it is malformed.
class CaseReader {
  public:
    // Keeps references to both arguments, so the case and the string must outlive the reader.
    CaseReader(const JsonValue &c, std::string &why) : c_(c), why_(why) {}

    // Fills out with data registers at 0-31 and control registers at 32-63, so ctrl[3] lands in
    // out[35]. A bad word stops the loop with the earlier ones already stored, so out is of use
    // only after true.
    bool registers(const char *key, Registers &out) {
        const JsonValue *v = c_.find(key);
        if (v == nullptr)
            return missing(key);
        for (const auto &[bank, base] : {std::pair{"data", 0}, std::pair{"ctrl", 32}}) {
            const JsonValue *list = v->find(bank);
            if (list == nullptr || !list->all_numbers() || list->size() != 32)
                return wrong(std::string(key) + "." + bank + " is not 32 words");
            for (size_t r = 0; r < 32; ++r)
                if (!word(list->numbers()[r], out[static_cast<size_t>(base) + r]))
                    return wrong(std::string(key) + "." + bank + " holds a value that is not a 32-bit word");
        }
        return true;
    }
    bool number(const char *key, uint32_t &out) {
        const JsonValue *v = c_.find(key);
        if (v == nullptr)
            return missing(key);
        return (v->is(JsonValue::number) && word(v->as_int(), out)) || wrong(std::string(key) + " is not a 32-bit word");
    }
    bool has(const char *key) const { return c_.find(key) != nullptr; }
    bool wrong(const std::string &why) {
        why_ = why;
        return false;
    }

  private:
    // The range is tested on the 64-bit value, because the cast alone would make -1 look like
    // 0xFFFFFFFF. The cast result is stored even on failure: 0x100000001 leaves 1 in out and
    // returns false.
    static bool word(int64_t v, uint32_t &out) {
        out = static_cast<uint32_t>(v);
        return v >= 0 && v <= 0xFFFFFFFF;
    }
    bool missing(const char *key) { return wrong(std::string("no \"") + key + "\""); }
    const JsonValue &c_;
    std::string &why_;
};

// Appends one Move for each object in the list; an empty list is valid and adds none. Moves read
// before a malformed one stay in out.
bool operations(const JsonValue &list, std::vector<Move> &out, std::string &why) {
    if (list.all_numbers() && list.size() > 0) {
        why = "\"operations\" is not a list of objects";
        return false;
    }
    constexpr std::pair<std::string_view, Move::Kind> KINDS[] = {
        {"write_data", Move::write_data}, {"write_ctrl", Move::write_ctrl},
        {"read_data", Move::read_data},   {"read_ctrl", Move::read_ctrl}};
    for (size_t i = 0; i < list.size() && !list.all_numbers(); ++i) {
        const JsonValue &o = list.item(i);
        // A reader over the operation itself, so reg and value are looked up there and not in the
        // case. Both are required, even when the move is a read.
        CaseReader reader(o, why);
        const JsonValue *op = o.find("op");
        uint32_t reg = 0, value = 0;
        if (!reader.number("reg", reg) || !reader.number("value", value))
            return false;
        const auto *kind = op != nullptr && op->is(JsonValue::string)
                               ? std::find_if(std::begin(KINDS), std::end(KINDS),
                                              [&](const auto &k) { return k.first == op->as_string(); })
                               : std::end(KINDS);
        // The operation's name already picks the bank, so reg is the index within it: control
        // register 40 of the 64 is write_ctrl or read_ctrl with reg 8.
        if (kind == std::end(KINDS) || reg > 31)
            return reader.wrong("operation " + std::to_string(i + 1) + " is not { op, reg 0-31, value }");
        out.push_back({kind->second, static_cast<int>(reg), value});
    }
    return true;
}

// Name and tags are optional and do not fail the case when absent. Everything the file's kind
// calls for must be present and well formed.
bool read_case(const JsonValue &c, SuiteRead &file, SuiteCase &out, std::string &why) {
    CaseReader reader(c, why);
    if (!c.is(JsonValue::object))
        return reader.wrong("a case is not an object");
    if (const JsonValue *name = c.find("name"); name != nullptr && name->is(JsonValue::string))
        out.name = name->as_string();
    if (const JsonValue *tags = c.find("tags"); tags != nullptr && !tags->all_numbers())
        for (size_t i = 0; i < tags->size(); ++i)
            out.tags.push_back(tags->item(i).as_string());
    // Divider cases hold no registers, so they are complete here.
    if (file.kind == SuiteRead::divider)
        return reader.number("n", out.n) && reader.number("d", out.d) && reader.number("quotient", out.quotient);
    // The before registers may be left out, but if the key is there they must be valid.
    out.has_before = reader.has("before");
    if (!reader.registers("initial", out.initial) || (out.has_before && !reader.registers("before", out.before)) ||
        !reader.registers("final", out.final_reads))
        return false;
    if (file.kind == SuiteRead::command)
        return reader.number("word", out.word);
    // A register case without operations is accepted and has no moves.
    const JsonValue *ops = c.find("operations");
    return ops == nullptr || operations(*ops, out.operations, why);
}

// v1 files say nothing of their kind: their first case does.
SuiteRead::Kind kind_of_case(const JsonValue &c) {
    // The quotient is tested first, so it decides even if the case also has a word. A case with
    // neither is taken as a register case.
    if (c.find("quotient") != nullptr)
        return SuiteRead::divider;
    return c.find("word") != nullptr ? SuiteRead::command : SuiteRead::registers;
}

// A command file's case runs its file's command (v1: its first case's).
bool of_command(SuiteRead &file, size_t i, std::string &why) {
    if (file.kind != SuiteRead::command)
        return true;
    const uint32_t word = file.cases[i].word;
    // All unrecognised opcodes share one name, so a single file may mix them.
    const std::string name = recognised(word) ? mnemonic(word) : "UNRECOGNISED";
    // A v1 file names no command, so its first case supplies the name and passes the test below;
    // later cases must match it.
    if (file.format == 1 && i == 0)
        file.command_name = name;
    if (name == file.command_name)
        return true;
    char text[96];
    std::snprintf(text, sizeof text, "its word 0x%08x (opcode 0x%02x, %s) is not of the file's command, %s",
                  static_cast<unsigned>(word), static_cast<unsigned>(word & PSX_GTE_OPCODE_MASK), name.c_str(),
                  file.command_name.c_str());
    why = text;
    return false;
}

bool v2_header(const JsonValue &top, SuiteRead &out, std::string &error) {
    const JsonValue *format = top.find("format"), *kind = top.find("kind");
    if (format == nullptr || format->as_string() != "psx-gte-suite/2") {
        error = "not a suite file: an object without \"format\": \"psx-gte-suite/2\"";
        return false;
    }
    out.format = 2;
    if (kind == nullptr) {
        error = "not a file of cases: no \"kind\" (names.json and manifest.json hold the suite's facts)";
        return false;
    }
    const std::string k = kind->as_string();
    if (k != "command" && k != "registers" && k != "divider") {
        error = "\"kind\" is not \"command\", \"registers\" or \"divider\"";
        return false;
    }
    out.kind = k == "command" ? SuiteRead::command : k == "registers" ? SuiteRead::registers : SuiteRead::divider;
    if (out.kind == SuiteRead::command) {
        const JsonValue *command = top.find("command");
        out.command_name = command != nullptr && command->is(JsonValue::string) ? command->as_string() : "";
        if (out.command_name != "UNRECOGNISED" && opcode_of(out.command_name) < 0) {
            error = "a command file whose \"command\" is no mnemonic (nor \"UNRECOGNISED\")";
            return false;
        }
    }
    // Divider files write no registers and so need no write order.
    if (out.kind == SuiteRead::divider)
        return true;
    const JsonValue *order = top.find("write_order");
    std::array<bool, CAPTURE_REGISTERS> seen{};
    // Exactly 64 entries, each in range and none repeated, must be a full permutation. The loop
    // ends at the first bad entry, and the range test comes before the lookup in seen so that the
    // index is valid.
    bool good = order != nullptr && order->all_numbers() && order->size() == CAPTURE_REGISTERS;
    for (size_t i = 0; good && i < CAPTURE_REGISTERS; ++i) {
        const int64_t r = order->numbers()[i];
        good = r >= 0 && r < CAPTURE_REGISTERS && !seen[static_cast<size_t>(r)];
        if (good) {
            seen[static_cast<size_t>(r)] = true;
            out.write_order[i] = static_cast<int>(r);
        }
    }
    if (!good)
        error = "\"write_order\" is not the 64 register numbers 0-63, each once";
    return good;
}

} // namespace

bool parse_suite_text(const std::string &text, const std::string &path, SuiteRead &out, std::string &error) {
    JsonValue top;
    // Text that is not JSON leaves out untouched; any later failure leaves it reset or partly
    // filled.
    if (!parse_json(text, top, error)) {
        error = path + ": not JSON (" + error + ")";
        return false;
    }
    out = SuiteRead{};
    // Registers are in plain order 0-63 unless a v2 header replaces it, so this has to come after
    // the reset and before v2_header.
    std::iota(out.write_order.begin(), out.write_order.end(), 0);
    const JsonValue *cases = &top;
    if (top.is(JsonValue::object)) {
        if (!v2_header(top, out, error)) {
            error = path + ": " + error;
            return false;
        }
        cases = top.find("cases");
    }
    // An empty array gets past this test and is reported below as having no case.
    if (cases == nullptr || !cases->is(JsonValue::array) || (cases->all_numbers() && cases->size() > 0)) {
        error = path + ": not a suite file: no list of cases";
        return false;
    }
    if (cases->size() == 0) {
        error = path + ": no case in it";
        return false;
    }
    if (out.format == 1)
        out.kind = kind_of_case(cases->item(0));
    out.cases.resize(cases->size());
    for (size_t i = 0; i < cases->size(); ++i) {
        std::string why;
        // of_command looks at the word that read_case has just stored, so the order of the two
        // calls matters.
        if (!read_case(cases->item(i), out, out.cases[i], why) || !of_command(out, i, why)) {
            error = path + ": case " + std::to_string(i + 1) + ": " + why;
            return false;
        }
    }
    return true;
}

} // namespace psx::gte_support
