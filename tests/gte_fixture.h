// A register record driven through the public interface, for unit tests.
#ifndef PSX_GTE_TESTS_FIXTURE_H
#define PSX_GTE_TESTS_FIXTURE_H

#include "psx/gte.h"

#include <cstdint>
#include <utility>

struct Gte {
    psx_gte_state s{};

    Gte() { psx_gte_reset(&s); }

    Gte &data(int reg, uint32_t v) {
        psx_gte_write_data(&s, reg, v);
        return *this;
    }
    Gte &ctrl(int reg, uint32_t v) {
        psx_gte_write_ctrl(&s, reg, v);
        return *this;
    }
    // Identity RT, as most perspective and matrix cases start from.
    Gte &identity_rt() {
        return ctrl(PSX_GTE_RT11RT12, 0x1000).ctrl(PSX_GTE_RT13RT21, 0).ctrl(PSX_GTE_RT22RT23, 0x1000)
            .ctrl(PSX_GTE_RT31RT32, 0).ctrl(PSX_GTE_RT33, 0x1000);
    }
    // A vertex (x, y, z) into V0, V1 or V2.
    Gte &vertex(int n, int16_t x, int16_t y, int16_t z) {
        data(2 * n, (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
        return data(2 * n + 1, static_cast<uint16_t>(z));
    }
    // A screen point (x, y) as an SXY word.
    static uint32_t sxy(int16_t x, int16_t y) {
        return (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
    }
    // Three IR values.
    Gte &ir(int32_t a, int32_t b, int32_t c) {
        return data(PSX_GTE_IR1, static_cast<uint32_t>(a)).data(PSX_GTE_IR2, static_cast<uint32_t>(b))
            .data(PSX_GTE_IR3, static_cast<uint32_t>(c));
    }
    Gte &run(uint32_t command) {
        psx_gte_command(&s, command);
        return *this;
    }

    uint32_t d(int reg) const { return psx_gte_read_data(&s, reg); }
    int32_t sd(int reg) const { return static_cast<int32_t>(d(reg)); }
    uint32_t c(int reg) const { return psx_gte_read_ctrl(&s, reg); }
    uint32_t flag() const { return c(PSX_GTE_FLAG); }
    int32_t mac(int n) const { return sd(PSX_GTE_MAC0 + n); }
    int32_t irv(int n) const { return sd(PSX_GTE_IR0 + n); }
    int32_t sx2() const { return static_cast<int16_t>(d(PSX_GTE_SXY2) & 0xFFFF); }
    int32_t sy2() const { return static_cast<int16_t>(d(PSX_GTE_SXY2) >> 16); }
};

// Command words: opcode with the sf and lm bits.
constexpr uint32_t SF = 1u << 19;
constexpr uint32_t LM = 1u << 10;

#endif
