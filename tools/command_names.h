// Command names as the tools take them: a mnemonic ("RTPS"), an opcode
// ("0x01", "1"), "0x40" for the register-move cases of capture files and
// "UNR" for the divider.
#ifndef PSX_GTE_TOOLS_COMMAND_NAMES_H
#define PSX_GTE_TOOLS_COMMAND_NAMES_H

#include "command_word.h"

#include "psx/gte.h"

#include <bitset>
#include <cstdlib>
#include <cstring>
#include <string>

namespace psx_gte_tools {

inline constexpr int OPCODES = OPCODE.mask + 1;
inline constexpr unsigned MOVES_GROUP = 0x40; // capture files group register-move cases here
inline constexpr unsigned DIVIDER = 0x41;     // "UNR"
using Selection = std::bitset<DIVIDER + 1>;

// The mnemonic of a recognised opcode, or "" for an unrecognised one.
inline std::string mnemonic(uint32_t op) {
    char text[64];
    psx_gte_disassemble(OPCODE.of(op), text, sizeof text);
    if (std::strncmp(text, "UNRECOGNISED", 12) == 0)
        return "";
    return std::string(text, std::strcspn(text, " "));
}

// The opcode of a mnemonic, or -1.
inline int opcode_of(const std::string &name) {
    if (name.empty())
        return -1;
    for (uint32_t op = 0; op < OPCODES; ++op)
        if (mnemonic(op) == name)
            return static_cast<int>(op);
    return -1;
}

// The selection bit a name stands for, or -1 when it names nothing.
inline int selection_of(const std::string &name) {
    if (name == "UNR")
        return static_cast<int>(DIVIDER);
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
        char *end = nullptr;
        const unsigned long op = std::strtoul(name.c_str(), &end, 0);
        return *end == '\0' && op <= MOVES_GROUP ? static_cast<int>(op) : -1;
    }
    return opcode_of(name);
}

// Parses "RTPS,0x06,UNR" into `out`; on an unknown name returns false with it in `bad`.
inline bool parse_selection(const char *list, Selection &out, std::string &bad) {
    out.reset();
    std::string item;
    for (const char *p = list;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!item.empty()) {
                const int bit = selection_of(item);
                if (bit < 0) {
                    bad = item;
                    return false;
                }
                out.set(static_cast<size_t>(bit));
            }
            item.clear();
            if (*p == '\0')
                return true;
        } else {
            item += *p;
        }
    }
}

} // namespace psx_gte_tools

#endif
