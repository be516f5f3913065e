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
//   z = 5, dn = 0xFA00, k = 244, table[244] = 0x05, ...    values each step gives
#include "psx/gte.h"
#include "psx/private/gte_unr.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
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

uint32_t number(const std::string &text) {
    return static_cast<uint32_t>(std::strtoll(text.c_str(), nullptr, text.rfind("0x", 0) == 0 ? 16 : 10));
}

void write(psx_gte_state &s, int r, uint32_t v) {
    r < 32 ? psx_gte_write_data(&s, r, v) : psx_gte_write_ctrl(&s, r - 32, v);
}
uint32_t read(const psx_gte_state &s, int r) { return r < 32 ? psx_gte_read_data(&s, r) : psx_gte_read_ctrl(&s, r - 32); }

const std::regex assignment(R"(^\s*(?:before|after|write|read)?\s*([A-Z][A-Z0-9]*) = (-?0x[0-9A-Fa-f]+|-?[0-9]+)(\s.*)?$)");

std::string where(const Block &b) { return "the example at docs/commands.md:" + std::to_string(b.line); }

void check_command(const Block &b) {
    std::smatch m;
    const std::string &head = b.lines[0];
    const std::regex command(R"(^([A-Z0-9]+)((?: [a-z]+=[A-Z0-9]+)*)\s+\(word (0x[0-9A-F]{8})\)$)");
    ASSERT_TRUE(std::regex_match(head, m, command)) << where(b) << ": \"" << head << "\"";
    const uint32_t word = number(m[3]);
    psx_gte_command_info info;
    ASSERT_TRUE(psx_gte_describe_command(word, &info)) << where(b);
    char text[80];
    psx_gte_disassemble(word, text, sizeof text);
    // The disassembly names the fields as the head does, in its order.
    EXPECT_EQ(std::string(m[1]) + std::string(m[2]), std::regex_replace(std::string(text), std::regex("  +"), " "))
        << where(b) << ": the word is not the command named";

    psx_gte_state s;
    psx_gte_reset(&s);
    bool after = false;
    uint64_t shown = 0;
    for (size_t i = 1; i < b.lines.size(); ++i) {
        const std::string &line = b.lines[i];
        if (line.rfind("after", 0) == 0) {
            after = true;
            psx_gte_command(&s, word);
        }
        if (line.find_first_not_of(' ') == std::string::npos)
            continue;
        ASSERT_TRUE(std::regex_match(line, m, assignment)) << where(b) << ": \"" << line << "\"";
        const int r = register_number(m[1]);
        ASSERT_GE(r, 0) << where(b) << ": no register " << m[1];
        if (!after) {
            write(s, r, number(m[2]));
            continue;
        }
        shown |= uint64_t{1} << r;
        const uint32_t got = read(s, r);
        EXPECT_EQ(got, number(m[2])) << where(b) << ": " << m[1] << " is " << static_cast<int32_t>(got) << " (0x"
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
    std::smatch m;
    for (size_t i = 1; i < b.lines.size(); ++i) {
        const std::string &line = b.lines[i];
        ASSERT_TRUE(std::regex_match(line, m, assignment)) << where(b) << ": \"" << line << "\"";
        const int r = register_number(m[1]);
        ASSERT_GE(r, 0) << where(b) << ": no register " << m[1];
        if (line.find("write") != std::string::npos)
            write(s, r, number(m[2]));
        else
            EXPECT_EQ(read(s, r), number(m[2])) << where(b) << ": " << line << " reads 0x" << std::hex << read(s, r);
    }
}

// The steps of the division as the page gives them, each from the one before.
void check_division(const Block &b) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(b.lines[0], m, std::regex(R"(^divide (\d+) / (\d+)$)"))) << where(b);
    const uint32_t n = number(m[1]), d = number(m[2]);
    std::map<std::string, uint32_t> stated;
    std::string all;
    for (size_t i = 1; i < b.lines.size(); ++i)
        all += b.lines[i] + ",";
    const std::regex step(R"(\s*([a-z]+(?:\[\d+\])?) = (0x[0-9A-F]+|\d+)\s*(?:\([^)]*\))?\s*,)");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), step); it != std::sregex_iterator(); ++it)
        stated[(*it)[1]] = number((*it)[2]);
    const uint32_t z = static_cast<uint32_t>(std::countl_zero(static_cast<uint16_t>(d)));
    const uint32_t dn = d << z, k = (dn - 0x7FC0) >> 7;
    const uint32_t u = psx::gte::unr_table[k] + 0x101u;
    const uint64_t t = (0x2000080u - uint64_t{dn} * u) >> 8;
    const uint64_t r = (t * u + 0x80) >> 8;
    const uint64_t q = (r * (uint64_t{n} << z) + 0x8000) >> 16;
    const std::map<std::string, uint64_t> steps = {{"z", z},          {"dn", dn}, {"k", k},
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
