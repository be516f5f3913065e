/*
 * Looks up commands by opcode or name and turns a comma-separated list into a Selection, a set of
 * bits. parse_selection splits the list and asks selection_of for each item's bit, which falls
 * back on opcode_of for mnemonics. Names match whatever their case, and -1 stands for an unknown
 * one.
 */
#include "support/command_names.h"

#include <cctype>
#include <cstdlib>

namespace psx::gte_support {

bool recognised(uint32_t word) { return psx_gte_describe_command(word, nullptr) != 0; }

std::string mnemonic(uint32_t word) {
    psx_gte_command_info info;
    // The info is read only after the lookup succeeds, as nothing else fills it.
    return psx_gte_describe_command(word, &info) != 0 ? info.mnemonic : "";
}

bool same_name(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int opcode_of(const std::string &name) {
    for (const uint32_t op : RECOGNISED_OPCODES)
        if (same_name(mnemonic(op), name))
            return static_cast<int>(op);
    return -1;
}

int selection_of(const std::string &name) {
    if (same_name(name, "UNR"))
        return static_cast<int>(DIVIDER);
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
        char *end = nullptr;
        // Base 0 takes the prefix into account: "0x10" is 16 and "010" is octal 8.
        const unsigned long op = std::strtoul(name.c_str(), &end, 0);
        return *end == '\0' && op <= MOVES_GROUP ? static_cast<int>(op) : -1;
    }
    return opcode_of(name);
}

// Empty items are skipped, so an empty list succeeds with nothing selected. On failure, bits set
// by earlier items remain in the output.
bool parse_selection(const char *list, Selection &out, std::string &bad) {
    out.reset();
    std::string item;
    for (const char *p = list;; ++p) {
        // The terminator ends an item just as a comma does, so the last one is handled before
        // returning.
        if (*p == ',' || *p == '\0') {
            // Spaces around a name are no part of it.
            const size_t first = item.find_first_not_of(" \t"), last = item.find_last_not_of(" \t");
            item = first == std::string::npos ? "" : item.substr(first, last - first + 1);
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

} // namespace psx::gte_support
