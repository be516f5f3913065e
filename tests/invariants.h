// Properties every operation on a record must keep, checked by the fuzz
// target and the property test. Each check returns null when the property
// holds, else a description of the violation.
#ifndef PSX_GTE_TESTS_INVARIANTS_H
#define PSX_GTE_TESTS_INVARIANTS_H

#include "psx/gte.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace gte_invariants {

inline bool is_recognised(uint32_t command) {
    switch (command & 0x3F) {
    case 0x01: case 0x06: case 0x0C: case 0x10: case 0x11: case 0x12: case 0x13: case 0x14:
    case 0x16: case 0x1B: case 0x1C: case 0x1E: case 0x20: case 0x28: case 0x29: case 0x2A:
    case 0x2D: case 0x2E: case 0x30: case 0x3D: case 0x3E: case 0x3F:
        return true;
    default:
        return false;
    }
}

// How many colours a command pushes into RGB0-RGB2.
inline int colour_pushes(uint32_t command) {
    switch (command & 0x3F) {
    case 0x16: case 0x20: case 0x2A: case 0x3F:
        return 3;
    case 0x10: case 0x11: case 0x13: case 0x14: case 0x1B: case 0x1C: case 0x1E: case 0x29: case 0x3D: case 0x3E:
        return 1;
    default:
        return 0;
    }
}

inline bool in_range(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// Every result a command clamps lies within the bounds the module publishes
// for it (the whole register word, where the result is all it holds).
inline const char *check_clamped(const psx_gte_state &after, uint32_t command) {
    psx_gte_clamp_info clamps[PSX_GTE_COMMAND_CLAMPS_MAX];
    const size_t n = psx_gte_command_clamps(command, clamps, PSX_GTE_COMMAND_CLAMPS_MAX);
    const int lm = (command >> 10) & 1;
    for (size_t i = 0; i < n && i < PSX_GTE_COMMAND_CLAMPS_MAX; ++i) {
        const psx_gte_clamp_info &c = clamps[i];
        const uint32_t word = static_cast<uint32_t>(after.data[c.reg]);
        bool alone = true;
        for (size_t k = 0; k < n && k < PSX_GTE_COMMAND_CLAMPS_MAX; ++k)
            alone &= k == i || clamps[k].reg != c.reg;
        const uint32_t field = alone ? word : (word >> c.shift) & ((1u << c.bits) - 1);
        const int64_t value = c.is_signed == 0  ? int64_t{field}
                              : alone           ? int64_t{static_cast<int32_t>(field)}
                                                : int64_t{field} - ((field >> (c.bits - 1) & 1) != 0 ? int64_t{1} << c.bits : 0);
        if (!in_range(value, c.low[lm], c.high[lm])) {
            static thread_local char text[80];
            std::snprintf(text, sizeof text, "%s outside %d..%d", c.name, c.low[lm], c.high[lm]);
            return text;
        }
    }
    return nullptr;
}

inline const char *check_flag_word(uint32_t flag) {
    if ((flag & 0xFFF) != 0)
        return "FLAG bits 0-11 are not 0";
    if (((flag & PSX_GTE_FLAG_ERROR) != 0) != ((flag & PSX_GTE_FLAG_ERROR_MASK) != 0))
        return "FLAG bit 31 does not summarise bits 30-23 and 18-13";
    return nullptr;
}

// The outcome of one command word, from the records before and after it.
inline const char *check_command(const psx_gte_state &before, const psx_gte_state &after, uint32_t command) {
    if (const char *bad = check_flag_word(static_cast<uint32_t>(after.ctrl[PSX_GTE_FLAG])))
        return bad;
    if (!is_recognised(command)) {
        psx_gte_state expected = before;
        expected.ctrl[PSX_GTE_FLAG] = 0;
        return std::memcmp(&expected, &after, sizeof after) == 0 ? nullptr
                                                                 : "an unrecognised opcode changed a register";
    }
    for (int r = 0; r < 31; ++r)
        if (after.ctrl[r] != before.ctrl[r])
            return "a command wrote a control register other than FLAG";
    for (int r = PSX_GTE_VXY0; r <= PSX_GTE_VZ2; ++r)
        if (after.data[r] != before.data[r])
            return "a command wrote a vertex register";

    if (const char *bad = check_clamped(after, command))
        return bad;

    const int pushes = colour_pushes(command);
    const uint32_t code = static_cast<uint32_t>(before.data[PSX_GTE_RGBC]) & 0xFF000000u;
    for (int k = 0; k < pushes; ++k)
        if ((static_cast<uint32_t>(after.data[PSX_GTE_RGB2 - k]) & 0xFF000000u) != code)
            return "a pushed colour does not carry RGBC's code byte";
    for (int k = 0; k + pushes < 3; ++k)
        if (after.data[PSX_GTE_RGB0 + k] != before.data[PSX_GTE_RGB0 + k + pushes])
            return "the colour FIFO did not move by the number of pushes";
    return nullptr;
}

inline int hook_calls = 0;
inline void counting_hook(int32_t, int32_t, int32_t, int32_t, int32_t) { ++hook_calls; }

// Runs `command` on s and checks it, together with the properties that need
// more runs: the same input gives the same record, a vertex hook changes no
// register, and MVMVA with the far colour as translation equals no
// translation with the first matrix column zeroed (for the stored matrices).
inline const char *run_and_check_command(psx_gte_state &s, uint32_t command) {
    const psx_gte_state before = s;
    psx_gte_command(&s, command);
    if (const char *bad = check_command(before, s, command))
        return bad;

    psx_gte_state again = before;
    psx_gte_command(&again, command);
    if (std::memcmp(&again, &s, sizeof s) != 0)
        return "two copies given the same command differ";

    psx_gte_state hooked = before;
    const psx_gte_vertex_hook_fn saved = psx_gte_vertex_hook;
    psx_gte_vertex_hook = counting_hook;
    hook_calls = 0;
    psx_gte_command(&hooked, command);
    psx_gte_vertex_hook = saved;
    if (std::memcmp(&hooked, &s, sizeof s) != 0)
        return "installing a vertex hook changed a register";
    const uint32_t op = command & 0x3F;
    if (hook_calls != (op == 0x01 ? 1 : op == 0x30 ? 3 : 0))
        return "the vertex hook was not called once per projected vertex";

    const int mx = (command >> 17) & 3, cv = (command >> 13) & 3;
    if (op == 0x12 && cv == 2 && mx != 3) {
        psx_gte_state plain = before;
        const int base = mx == 0 ? PSX_GTE_RT11RT12 : mx == 1 ? PSX_GTE_L11L12 : PSX_GTE_LR1LR2;
        // The first column: entries 11 (low half of word 0), 21 (high half of
        // word 1) and 31 (low half of word 3).
        plain.ctrl[base] = static_cast<int32_t>(static_cast<uint32_t>(plain.ctrl[base]) & 0xFFFF0000u);
        plain.ctrl[base + 1] = static_cast<int32_t>(static_cast<uint32_t>(plain.ctrl[base + 1]) & 0x0000FFFFu);
        plain.ctrl[base + 3] = static_cast<int32_t>(static_cast<uint32_t>(plain.ctrl[base + 3]) & 0xFFFF0000u);
        psx_gte_command(&plain, command | 3u << 13);
        for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
            if (plain.data[r] != s.data[r])
                return "MVMVA with the far colour differs from no translation and a zeroed first column (IR)";
        for (int r = PSX_GTE_MAC1; r <= PSX_GTE_MAC3; ++r)
            if (plain.data[r] != s.data[r])
                return "MVMVA with the far colour differs from no translation and a zeroed first column (MAC)";
    }
    return nullptr;
}

// A register write through the public interface: only the addressed register
// (and the registers its side effect names) may change; FLAG keeps its rule.
inline const char *run_and_check_write(psx_gte_state &s, bool control, int reg, uint32_t value) {
    const psx_gte_state before = s;
    const int r = reg & 31;
    if (control)
        psx_gte_write_ctrl(&s, reg, value);
    else
        psx_gte_write_data(&s, reg, value);
    for (int i = 0; i < 32; ++i) {
        const bool may_change_data =
            !control && (i == r || (r == PSX_GTE_SXYP && i >= PSX_GTE_SXY0 && i <= PSX_GTE_SXY2) ||
                         (r == PSX_GTE_IRGB && i >= PSX_GTE_IR1 && i <= PSX_GTE_IR3) ||
                         (r == PSX_GTE_LZCS && i == PSX_GTE_LZCR));
        if (s.data[i] != before.data[i] && !may_change_data)
            return "a register write changed a data register it does not address";
        if (s.ctrl[i] != before.ctrl[i] && !(control && i == r))
            return "a register write changed a control register it does not address";
    }
    if (control && r == PSX_GTE_FLAG)
        return check_flag_word(static_cast<uint32_t>(s.ctrl[PSX_GTE_FLAG]));
    return nullptr;
}

inline const char *check_division(uint32_t n, uint32_t d, uint32_t q) {
    if (q > 0x1FFFF)
        return "a quotient above 0x1FFFF";
    if (d <= 0xFFFF && n >= 2 * d && q != 0x1FFFF)
        return "a quotient of 2.0 or more that is not saturated";
    return nullptr;
}

} // namespace gte_invariants

#endif
