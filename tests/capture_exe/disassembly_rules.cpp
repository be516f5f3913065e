/*
 * Turns objdump text into a vector of instructions and walks it once, looking one entry back for
 * delay slots and up to two ahead for load and COP2 spacing. The walk also tallies the moves and
 * commands it meets, and those tallies are judged after it, so messages tied to an address come
 * before the totals. Neighbours in the vector stand for neighbours in memory, which holds only
 * while the addresses rise by 4, so a gap is itself reported.
 */
#include "disassembly_rules.h"

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace psx::capture_exe::test {
namespace {

const std::set<std::string> EMITTED = {"lui", "addiu", "sltiu", "andi", "ori", "sll", "srl", "addu", "and", "or",
                                       "xor", "nor", "lbu", "lw", "sw", "beq", "bne", "jal", "jr", "jalr",
                                       "mfc0", "mtc0", "mfc2", "cfc2", "mtc2", "ctc2", "c2"};
const std::set<std::string> LOADS = {"lbu", "lw", "mfc0", "mfc2", "cfc2"};
// Wider than EMITTED: j and the compare-with-zero branches are here so that the word after one
// still counts as a delay slot, even though the branch itself is reported as well.
const std::set<std::string> BRANCHES = {"beq", "bne", "j", "jal", "jr", "jalr", "bgez", "bltz", "blez", "bgtz",
                                        "bgezal", "bltzal"};
const std::set<std::string> COPROCESSOR = {"mfc0", "mtc0", "mfc2", "cfc2", "mtc2", "ctc2", "c2", "lwc2", "swc2",
                                           "rfe"};
const std::set<std::string> MOVES_TO = {"mtc2", "ctc2"}, MOVES_FROM = {"mfc2", "cfc2"};

// The general registers an instruction names: a coprocessor move's second operand is the coprocessor's.
std::vector<int> registers_named(const Instruction &i) {
    std::string operands = i.operands;
    // With numeric names "mfc2 $8,$14" prints both registers alike; cutting at the comma leaves
    // $8, so COP2 register 14 is not mistaken for general register $14.
    if (COPROCESSOR.count(i.mnemonic) != 0)
        operands = operands.substr(0, operands.find(','));
    std::vector<int> out;
    static const std::regex reg(R"(\$(\d+))");
    for (std::sregex_iterator m(operands.begin(), operands.end(), reg), end; m != end; ++m)
        out.push_back(std::stoi((*m)[1]));
    return out;
}

std::string at(const Instruction &i, const std::string &what) {
    char address[16];
    std::snprintf(address, sizeof address, "0x%08x", i.address);
    return std::string(address) + ": " + i.mnemonic + " " + i.operands + ": " + what;
}

} // namespace

std::vector<Instruction> parse_objdump(const std::string &text) {
    std::vector<Instruction> out;
    // Address, eight hex digits of machine word, mnemonic, operands: "80010004: 3c080001 lui
    // $8,0x1" gives 0x80010004, "lui" and "$8,0x1". The lazy operand group leaves trailing blanks
    // out, and may be empty.
    static const std::regex line(R"(^\s*([0-9a-f]+):\s+[0-9a-f]{8}\s+(\S+)\s*(.*?)\s*$)");
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_match(l, m, line))
            out.push_back({static_cast<uint32_t>(std::stoul(m[1], nullptr, 16)), m[2], m[3]});
    }
    return out;
}

std::vector<std::string> broken_rules(const std::vector<Instruction> &code) {
    std::vector<std::string> out;
    std::map<std::string, std::set<std::string>> stubs; // mtc2 ... by the coprocessor register they move
    std::map<std::string, int> stub_count, command_count;
    for (size_t k = 0; k < code.size(); ++k) {
        const Instruction &i = code[k];
        const bool in_delay_slot = k > 0 && BRANCHES.count(code[k - 1].mnemonic) != 0;
        if (EMITTED.count(i.mnemonic) == 0)
            out.push_back(at(i, "not an instruction the generator emits"));
        if (k > 0 && i.address != code[k - 1].address + 4)
            out.push_back(at(i, "not at the word after the one before: the disassembly has a gap"));
        if (in_delay_slot && COPROCESSOR.count(i.mnemonic) != 0)
            out.push_back(at(i, "a coprocessor instruction in a branch delay slot"));
        if (in_delay_slot && LOADS.count(i.mnemonic) != 0)
            out.push_back(at(i, "a load in a branch delay slot"));
        if (LOADS.count(i.mnemonic) != 0 && k + 1 < code.size()) {
            // The loaded register is the first one printed. Zero means none was named, and a load
            // into $0 is exempt too. After "lw $8,0($9)", "addu $10,$8,$8" is reported twice, once
            // for each naming; naming $8 only as a destination also counts.
            const int loaded = registers_named(i).empty() ? 0 : registers_named(i).front();
            for (const int r : registers_named(code[k + 1]))
                if (loaded != 0 && r == loaded)
                    out.push_back(at(code[k + 1], "names $" + std::to_string(r) + ", loaded by the instruction before"));
        }
        const bool to = MOVES_TO.count(i.mnemonic) != 0, command = i.mnemonic == "c2";
        // A move to COP2 at index 10 forbids a command at 11 and 12; one at 13 passes. The same
        // distance holds from a command to a read.
        for (size_t n = k + 1; (to || command) && n <= k + 2 && n < code.size(); ++n) {
            if (to && code[n].mnemonic == "c2")
                out.push_back(at(code[n], "a COP2 command within two instructions of " + i.mnemonic + " " + i.operands));
            if (command && MOVES_FROM.count(code[n].mnemonic) != 0)
                out.push_back(at(code[n], "a read within two instructions of the command " + i.operands));
        }
        if ((i.mnemonic == "mfc0" || i.mnemonic == "mtc0") && i.operands.find(",c0_sr") == std::string::npos)
            out.push_back(at(i, "a coprocessor-0 register other than Status"));
        if (MOVES_TO.count(i.mnemonic) != 0 || MOVES_FROM.count(i.mnemonic) != 0) {
            // Keyed by what follows the comma, so "mtc2 $8,$9" and "mtc2 $10,$9" are two stubs for
            // the same COP2 register.
            const std::string kind = i.mnemonic + " " + i.operands.substr(i.operands.find(',') + 1);
            stub_count[kind] += 1;
            stubs[i.mnemonic].insert(i.operands.substr(i.operands.find(',') + 1));
        }
        if (command)
            command_count[i.operands] += 1;
    }
    if (!code.empty() && BRANCHES.count(code.back().mnemonic) != 0)
        out.push_back(at(code.back(), "a branch whose delay slot is past the code"));
    // The set size shows registers left out, the count below shows repeats: 32 registers with one
    // moved twice pass here and fail there. A move that never occurs gets an empty set and reports
    // 0.
    for (const char *move : {"mtc2", "ctc2", "mfc2", "cfc2"})
        if (stubs[move].size() != 32)
            out.push_back(std::string(move) + ": " + std::to_string(stubs[move].size()) + " registers moved, not 32");
    for (const auto &[kind, n] : stub_count)
        if (n != 1)
            out.push_back(kind + ": " + std::to_string(n) + " stubs, not one");
    for (const auto &[word, n] : command_count)
        if (n != 1)
            out.push_back("c2 " + word + ": " + std::to_string(n) + " routines, not one");
    return out;
}

} // namespace psx::capture_exe::test
