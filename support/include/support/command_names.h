// Command names as the tools take them, in any case: a mnemonic ("RTPS", "rtps"), an opcode
// ("0x01", "1"), "0x40" for the register-move cases of capture files and
// "UNR" for the divider; all read from the module's own command facts.
#ifndef PSX_GTE_SUPPORT_COMMAND_NAMES_H
#define PSX_GTE_SUPPORT_COMMAND_NAMES_H

#include "psx/gte.h"

#include <bitset>
#include <cstdint>
#include <string>

namespace psx::gte_support {

inline constexpr int OPCODES = PSX_GTE_OPCODE_MASK + 1;
inline constexpr unsigned MOVES_GROUP = 0x40; // capture files group register-move cases here
inline constexpr unsigned DIVIDER = 0x41;     // "UNR"
using Selection = std::bitset<DIVIDER + 1>;

// The opcodes of the commands the hardware recognises, in the module's list (ascending).
#define PSX_GTE_SUPPORT_OPCODE_(name, opcode) uint32_t{opcode},
inline constexpr uint32_t RECOGNISED_OPCODES[] = {PSX_GTE_COMMANDS(PSX_GTE_SUPPORT_OPCODE_)};
#undef PSX_GTE_SUPPORT_OPCODE_

// Whether a word's opcode is one of them.
bool recognised(uint32_t word);

// The mnemonic of a word's opcode, or "" for an unrecognised one.
std::string mnemonic(uint32_t word);

// Whether two names are the same but for the case of their letters.
bool same_name(const std::string &a, const std::string &b);

// The opcode of a mnemonic, or -1.
int opcode_of(const std::string &name);

// The selection bit a name stands for, or -1 when it names nothing.
int selection_of(const std::string &name);

// Parses "RTPS,0x06,UNR" (spaces around names allowed) into `out`; on an
// unknown name returns false with it in `bad`.
bool parse_selection(const char *list, Selection &out, std::string &bad);

} // namespace psx::gte_support

#endif
