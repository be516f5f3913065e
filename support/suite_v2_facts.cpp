// The two files of facts beside the v2 cases: names.json (registers, FLAG
// bits and commands by name, from the module's own facts) and manifest.json
// (what each file holds and its SHA-256).
#include "support/suite_v2.h"

#include "support/command_fields.h"
#include "support/command_names.h"
#include "support/json_reader.h"
#include "support/json_writer.h"

#include <bit>

namespace psx::gte_support {
namespace {

// A JSON object of lists, one member a line and one item a line in the lists.
class Lines {
  public:
    // The text stays open while members are added; text() puts the closing brace on the copy it
    // returns.
    Lines() { text_ = "{\n"; }
    // The key is quoted here, but json must already be valid JSON text, as must the items given to
    // list.
    void member(const std::string &key, const std::string &json) { add(quoted(key) + ": " + json); }
    void list(const std::string &key, const std::vector<std::string> &items) {
        std::string text = "[\n";
        for (size_t i = 0; i < items.size(); ++i)
            text += items[i] + (i + 1 < items.size() ? ",\n" : "\n");
        add(quoted(key) + ": " + text + "]");
    }
    std::string text() const { return text_ + "\n}\n"; }

  private:
    static std::string quoted(const std::string &s) { return JsonWriter().value(s).text(); }
    void add(const std::string &line) {
        // The opening brace and its newline are two characters, so a longer text already holds a
        // member and needs a comma first.
        if (text_.size() > 2)
            text_ += ",\n";
        text_ += line;
    }
    std::string text_;
};

// The names of the registers whose bits are set: data in the low word, control in the high.
void register_names(JsonWriter &json, const char *key, uint64_t registers) {
    json.key(key).begin_array();
    for (int r = 0; r < CAPTURE_REGISTERS; ++r)
        if ((registers >> r & 1) != 0)
            json.value(register_name(r));
    json.end_array();
}

// The cast comes before the shift because shifting a 32-bit value by 32 is undefined. Control
// register 0 becomes bit 32, matching its number among the 64.
uint64_t both(uint32_t data, uint32_t ctrl) { return uint64_t{ctrl} << 32 | data; }

// Builds one command's entry. Its reads and writes come from the command's description, while sets
// and reaches come from the reach passed in.
std::string command_line(uint32_t opcode, const CommandReach &reach) {
    psx_gte_command_info info;
    uint64_t reads = 0, writes = 0;
    // What MVMVA reads depends on its mx, v and cv fields, so its entry lists the union over all
    // their combinations. Other opcodes need one pass.
    const uint32_t combinations = opcode == PSX_GTE_OP_MVMVA ? MVMVA_COMBINATIONS : 1;
    for (uint32_t c = 0; c < combinations; ++c) {
        psx_gte_describe_command(opcode | c << PSX_GTE_CV_SHIFT, &info);
        reads |= both(info.data_reads, info.ctrl_reads);
        writes |= both(info.data_writes, info.ctrl_writes);
    }
    JsonWriter json;
    // These members come from info as the last pass left it, so the loop has to run at least once.
    json.begin_object().key("mnemonic").value(info.mnemonic).key("opcode").value(int64_t{opcode});
    json.key("cycles").value(int64_t{info.cycles}).key("fields").begin_array();
    for (const CommandField &f : COMMAND_FIELDS)
        if ((info.fields & f.mask) != 0)
            json.value(f.name);
    json.end_array();
    register_names(json, "reads", reads);
    register_names(json, "writes", writes);
    json.key("sets").begin_array();
    for (int bit = 31; bit >= 12; --bit)
        if ((reach.flags >> bit & 1) != 0)
            json.value(psx_gte_flag_bit_name(static_cast<unsigned>(bit)));
    json.end_array().key("reaches").begin_array();
    // Sides are written by name, lowest bit first. reach_from_names finds the bits again by
    // comparing with the same side_name, so both must use the same spelling.
    for (uint64_t sides = reach.sides; sides != 0; sides &= sides - 1)
        json.value(side_name(std::countr_zero(sides)));
    return json.end_array().end_object().text();
}

// The combination number fills three adjacent two-bit fields, cv lowest, then v, then mx: 27 is mx
// 1, v 2, cv 3.
std::string mvmva_line(uint32_t combination) {
    psx_gte_command_info info;
    psx_gte_describe_command(PSX_GTE_OP_MVMVA | combination << PSX_GTE_CV_SHIFT, &info);
    JsonWriter json;
    json.begin_object().key("mx").value(info.mx).key("v").value(info.v).key("cv").value(info.cv);
    register_names(json, "reads", both(info.data_reads, info.ctrl_reads));
    register_names(json, "writes", both(info.data_writes, info.ctrl_writes));
    return json.end_object().text();
}

} // namespace

// Lists registers, flag bits, commands, MVMVA combinations and unrecognised opcodes in a fixed
// order, so the same reach gives the same text.
std::string names_json(const std::map<uint32_t, CommandReach> &reach) {
    Lines out;
    out.member("format", JsonWriter().value(SUITE_V2_FORMAT).text());
    std::vector<std::string> items;
    for (int r = 0; r < CAPTURE_REGISTERS; ++r) {
        JsonWriter json;
        json.begin_object().key("number").value(int64_t{r}).key("bank").value(r < 32 ? "data" : "ctrl");
        // Number runs over all 64 registers and index restarts in each bank: number 40 is index 8
        // of ctrl.
        items.push_back(json.key("index").value(int64_t{r % 32}).key("name").value(register_name(r)).end_object().text());
    }
    out.list("registers", items);
    items.clear();
    for (unsigned bit = 31; bit >= 12; --bit) {
        JsonWriter json;
        json.begin_object().key("bit").value(int64_t{bit}).key("name").value(psx_gte_flag_bit_name(bit));
        items.push_back(json.key("error_summary").boolean((PSX_GTE_FLAG_ERROR_MASK >> bit & 1) != 0).end_object().text());
    }
    out.list("flag_bits", items);
    items.clear();
    for (const uint32_t op : RECOGNISED_OPCODES) {
        // An opcode without an entry in reach is still listed, with a default CommandReach. The
        // map is const, so it is searched with find.
        const auto found = reach.find(op);
        items.push_back(command_line(op, found != reach.end() ? found->second : CommandReach{}));
    }
    out.list("commands", items);
    items.clear();
    for (uint32_t c = 0; c < MVMVA_COMBINATIONS; ++c)
        items.push_back(mvmva_line(c));
    out.list("mvmva", items);
    JsonWriter unrecognised;
    unrecognised.begin_array();
    for (uint32_t op = 0; op < OPCODES; ++op)
        if (!recognised(op))
            unrecognised.value(int64_t{op});
    out.member("unrecognised_opcodes", unrecognised.end_array().text());
    return out.text();
}

// The reverse of command_line for sets and reaches: turns the names back into bits. Names that
// match no bit are skipped without an error.
bool reach_from_names(const std::string &text, std::map<uint32_t, CommandReach> &reach, std::string &error) {
    JsonValue names;
    if (!parse_json(text, names, error))
        return false;
    const JsonValue *commands = names.find("commands");
    if (commands == nullptr || !commands->is(JsonValue::array) || commands->all_numbers()) {
        error = "no \"commands\" list";
        return false;
    }
    // Earlier failures leave reach as it was. From here on, a malformed command returns false with
    // the commands before it already stored.
    reach.clear();
    for (size_t i = 0; i < commands->size(); ++i) {
        const JsonValue &c = commands->item(i);
        const JsonValue *opcode = c.find("opcode"), *sets = c.find("sets"), *reaches = c.find("reaches");
        if (opcode == nullptr || sets == nullptr || reaches == nullptr || !opcode->is(JsonValue::number)) {
            error = "command " + std::to_string(i) + " without \"opcode\", \"sets\" and \"reaches\"";
            return false;
        }
        // Creates the entry even if both lists are empty. An opcode listed twice has its bits
        // combined.
        CommandReach &r = reach[static_cast<uint32_t>(opcode->as_int())];
        for (size_t k = 0; k < sets->size() && !sets->all_numbers(); ++k)
            for (unsigned bit = 12; bit < 32; ++bit)
                if (sets->item(k).as_string() == psx_gte_flag_bit_name(bit))
                    r.flags |= 1u << bit;
        // Tries every side of every clamp. The bit number is also the shift below, so clamps times
        // sides must not exceed 64.
        for (size_t k = 0; k < reaches->size() && !reaches->all_numbers(); ++k)
            for (int bit = 0; bit < static_cast<int>(all_clamps().size()) * CLAMP_SIDES; ++bit)
                if (reaches->item(k).as_string() == side_name(bit))
                    r.sides |= uint64_t{1} << bit;
    }
    return true;
}

// Writes one entry for each file, in the order given. Seed, cases_per_file and generator are the
// same in every entry.
std::string manifest_json(const std::vector<WrittenFile> &files, uint64_t seed, long cases) {
    Lines out;
    out.member("format", JsonWriter().value(SUITE_V2_FORMAT).text());
    std::vector<std::string> items;
    for (const WrittenFile &f : files) {
        JsonWriter json;
        json.begin_object().key("name").value(f.name).key("bytes").value(static_cast<int64_t>(f.bytes));
        json.key("sha256").value(f.sha256);
        // A file with a count of zero gets no cases member at all.
        if (f.cases > 0)
            json.key("cases").value(int64_t{f.cases});
        // The seed is written as unsigned because one of 2^63 or more would turn negative as an
        // int64_t.
        json.key("seed").unsigned_number(seed).key("cases_per_file").value(int64_t{cases});
        items.push_back(json.key("generator").value(int64_t{SUITE_V2_GENERATOR}).end_object().text());
    }
    out.list("files", items);
    return out.text();
}

} // namespace psx::gte_support
