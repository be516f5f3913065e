// The worked examples of docs/commands.md against the model: every block
// fenced as ```gte is run and every number it states is checked.
//
//   RTPS sf=1 lm=0                    (word 0x00080001)     a command: the word from
//   before  VXY0 = 0x00320064  text                        the mnemonic and fields;
//           H = 1000                                       writes after a reset, in order
//   after   SZ3 = 2000                                     reads after the command: every
//                                                          register it writes
//   moves                                                  register moves in order
//   write IRGB = 0x7FFF                                    write, then
//   read  IR1 = 0xF80                                      what a read gives
//
//   divide 1000 / 2000                                     the divider by hand: the
//   lz = 5, dn = 0xFA00, k = 244, table[244] = 0x05, ...   values each step gives
#include "psx/gte.h"
#include "psx/private/gte_unr.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Block {
    int line = 0; // of the fence
    std::vector<std::string> lines;
};

std::vector<Block> example_blocks(const std::string &path) {
    std::ifstream in(path);
    std::vector<Block> blocks;
    std::string line;
    bool inside = false;
    for (int n = 1; std::getline(in, line); ++n) {
        if (!inside && line == "```gte") {
            inside = true;
            blocks.push_back({n, {}});
        } else if (inside && line == "```") {
            inside = false;
        } else if (inside) {
            blocks.back().lines.push_back(line);
        }
    }
    return blocks;
}

// A register by name: 0-31 data, 32-63 control; -1 for no register.
int register_number(const std::string &name) {
    for (int r = 0; r < 32; ++r) {
        if (name == psx_gte_data_register_name(r))
            return r;
        if (name == psx_gte_control_register_name(r))
            return 32 + r;
    }
    return -1;
}

// A number as the page writes it: 0x hex or decimal, either with a minus; false for anything else.
bool number(const std::string &text, uint32_t &out) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = text.substr(negative ? 1 : 0);
    const bool hex = digits.rfind("0x", 0) == 0;
    char *end = nullptr;
    const long long v = std::strtoll(digits.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    if (digits.size() <= (hex ? 2u : 0u) || *end != '\0')
        return false;
    out = static_cast<uint32_t>(negative ? -v : v);
    return true;
}

// "NAME = VALUE", after an optional "before", "after", "write" or "read", and
// anything after the value (a comment).
struct Assignment {
    std::string lead, name;
    uint32_t value = 0;
};
bool assignment(const std::string &line, Assignment &out) {
    std::istringstream words(line);
    std::string first, equals, value;
    words >> first;
    const bool lead = first == "before" || first == "after" || first == "write" || first == "read";
    out.lead = lead ? first : "";
    out.name = first;
    if (lead)
        words >> out.name;
    words >> equals >> value;
    return equals == "=" && number(value, out.value);
}

void write(psx_gte_state &s, int r, uint32_t v) {
    r < 32 ? psx_gte_write_data(&s, r, v) : psx_gte_write_ctrl(&s, r - 32, v);
}
uint32_t read(const psx_gte_state &s, int r) { return r < 32 ? psx_gte_read_data(&s, r) : psx_gte_read_ctrl(&s, r - 32); }

std::string where(const Block &b) { return "the example at docs/commands.md:" + std::to_string(b.line); }

void check_command(const Block &b) {
    // "MNEMONIC field=value ...   (word 0xWORD)"
    const std::string &head = b.lines[0];
    const size_t word_at = head.find("(word ");
    ASSERT_NE(word_at, std::string::npos) << where(b) << ": \"" << head << "\"";
    uint32_t word = 0;
    ASSERT_TRUE(number(head.substr(word_at + 6, head.find(')', word_at) - word_at - 6), word)) << where(b);
    std::istringstream named(head.substr(0, word_at));
    std::string name, part;
    while (named >> part)
        name += (name.empty() ? "" : " ") + part;
    psx_gte_command_info info;
    ASSERT_TRUE(psx_gte_describe_command(word, &info)) << where(b);
    char text[80];
    psx_gte_disassemble(word, text, sizeof text);
    EXPECT_EQ(name, text) << where(b) << ": the word is not the command named";

    psx_gte_state s;
    psx_gte_reset(&s);
    bool after = false;
    uint64_t shown = 0;
    for (size_t i = 1; i < b.lines.size(); ++i) {
        if (b.lines[i].find_first_not_of(' ') == std::string::npos)
            continue;
        Assignment a;
        ASSERT_TRUE(assignment(b.lines[i], a)) << where(b) << ": \"" << b.lines[i] << "\"";
        if (a.lead == "after") {
            after = true;
            psx_gte_command(&s, word);
        }
        const int r = register_number(a.name);
        ASSERT_GE(r, 0) << where(b) << ": no register " << a.name;
        if (!after) {
            write(s, r, a.value);
            continue;
        }
        shown |= uint64_t{1} << r;
        const uint32_t got = read(s, r);
        EXPECT_EQ(got, a.value) << where(b) << ": " << a.name << " is " << static_cast<int32_t>(got) << " (0x"
                                << std::hex << got << ")";
    }
    ASSERT_TRUE(after) << where(b) << ": no line starts with \"after\"";
    const uint64_t written = info.data_writes | uint64_t{info.ctrl_writes} << 32;
    for (int r = 0; r < 64; ++r)
        if ((written >> r & 1) != 0 && (shown >> r & 1) == 0)
            ADD_FAILURE() << where(b) << ": " << info.mnemonic << " writes " << (r < 32 ? psx_gte_data_register_name(r)
                                                                                         : psx_gte_control_register_name(r - 32))
                          << ", which the example does not show";
}

void check_moves(const Block &b) {
    psx_gte_state s;
    psx_gte_reset(&s);
    for (size_t i = 1; i < b.lines.size(); ++i) {
        Assignment a;
        ASSERT_TRUE(assignment(b.lines[i], a) && !a.lead.empty()) << where(b) << ": \"" << b.lines[i] << "\"";
        const int r = register_number(a.name);
        ASSERT_GE(r, 0) << where(b) << ": no register " << a.name;
        if (a.lead == "write")
            write(s, r, a.value);
        else
            EXPECT_EQ(read(s, r), a.value) << where(b) << ": " << b.lines[i] << " reads 0x" << std::hex << read(s, r);
    }
}

// The steps of the division as the page gives them, each from the one before.
void check_division(const Block &b) {
    std::istringstream head(b.lines[0]);
    std::string divide, n_text, slash, d_text;
    head >> divide >> n_text >> slash >> d_text;
    uint32_t n = 0, d = 0;
    ASSERT_TRUE(slash == "/" && number(n_text, n) && number(d_text, d)) << where(b);
    // "name = value" steps, separated by commas, over as many lines as they take.
    std::map<std::string, uint32_t> stated;
    std::string all;
    for (size_t i = 1; i < b.lines.size(); ++i)
        all += b.lines[i] + ",";
    std::istringstream steps_text(all);
    for (std::string step; std::getline(steps_text, step, ',');) {
        std::istringstream words(step);
        std::string name, equals, value;
        if (!(words >> name))
            continue;
        words >> equals >> value;
        ASSERT_TRUE(equals == "=" && number(value, stated[name])) << where(b) << ": \"" << step << "\"";
    }
    const uint32_t lz = static_cast<uint32_t>(std::countl_zero(static_cast<uint16_t>(d)));
    const uint32_t dn = d << lz, k = (dn - 0x7FC0) >> 7;
    const uint32_t u = psx::gte::unr_table[k] + 0x101u;
    const uint64_t t = (0x2000080u - uint64_t{dn} * u) >> 8;
    const uint64_t r = (t * u + 0x80) >> 8;
    const uint64_t q = (r * (uint64_t{n} << lz) + 0x8000) >> 16;
    const std::map<std::string, uint64_t> steps = {{"lz", lz},        {"dn", dn}, {"k", k},
                                                   {"table[" + std::to_string(k) + "]", psx::gte::unr_table[k]},
                                                   {"u", u},          {"t", t},   {"r", r},
                                                   {"q", q < 0x1FFFF ? q : 0x1FFFF}};
    for (const auto &[name, value] : steps) {
        ASSERT_EQ(stated.count(name), 1u) << where(b) << ": no step " << name;
        EXPECT_EQ(stated[name], value) << where(b) << ": " << name;
    }
    EXPECT_EQ(stated.size(), steps.size()) << where(b) << ": a step without a check";
    EXPECT_EQ(stated["q"], psx_gte_unr_divide(n, d)) << where(b) << ": not the module's quotient";
}

TEST(CommandReference, EveryWorkedExampleGivesTheModelsNumbers) {
    const std::vector<Block> blocks = example_blocks(COMMANDS_MD);
    ASSERT_FALSE(blocks.empty()) << "no ```gte block in " << COMMANDS_MD;
    std::map<std::string, int> commands;
    for (const Block &b : blocks) {
        ASSERT_FALSE(b.lines.empty()) << where(b);
        if (b.lines[0] == "moves") {
            check_moves(b);
        } else if (b.lines[0].rfind("divide", 0) == 0) {
            check_division(b);
        } else {
            check_command(b);
            commands[b.lines[0].substr(0, b.lines[0].find(' '))] += 1;
        }
    }
    // Every command has an example of its own.
    for (int op = 0; op < 64; ++op) {
        psx_gte_command_info info;
        if (psx_gte_describe_command(static_cast<uint32_t>(op), &info)) {
            EXPECT_GE(commands[info.mnemonic], 1) << info.mnemonic << " has no worked example";
        }
    }
}

} // namespace
