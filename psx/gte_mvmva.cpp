// MVMVA: one of four matrices times one of four vectors plus one of four translations.
#include "psx/gte_arith.h"
#include "psx/gte_commands.h"

namespace psx::gte {
namespace {

enum : int { MX_RT = 0, MX_LLM = 1, MX_LCM = 2, MX_DEGENERATE = 3 };
enum : int { V_IR = 3 };
enum : int { CV_TR = 0, CV_BK = 1, CV_FC = 2, CV_NONE = 3 };

PSX_GTE_INLINE void read_matrix(const psx_gte_state &s, int mx, int32_t m[9]) {
    if (mx == MX_DEGENERATE) {
        // The hardware has no fourth matrix; this selection reads a mix of registers.
        const int32_t r = color_byte(s.data[RGBC], 1) * 16;
        const int32_t ir0 = low16s(s.data[IR0]);
        const int32_t rt13 = matrix_entry(s, RT11RT12, 2), rt22 = matrix_entry(s, RT11RT12, 4);
        const int32_t deg[9] = {-r, r, ir0, rt13, rt13, rt13, rt22, rt22, rt22};
        for (int k = 0; k < 9; ++k)
            m[k] = deg[k];
        return;
    }
    const int32_t *w = &s.ctrl[mx == MX_RT ? RT11RT12 : mx == MX_LLM ? L11L12 : LR1LR2];
    m[0] = low16s(w[0]), m[1] = high16s(w[0]), m[2] = low16s(w[1]), m[3] = high16s(w[1]), m[4] = low16s(w[2]);
    m[5] = high16s(w[2]), m[6] = low16s(w[3]), m[7] = high16s(w[3]), m[8] = low16s(w[4]);
}

} // namespace

template <int Shift, int Lm>
uint32_t cmd_mvmva(psx_gte_state &s, uint32_t command) {
    // Every operand is read before any result is written (v = IR uses the old IR1-IR3).
    int32_t m[9];
    read_matrix(s, cmd_mx(command), m);

    const int v = cmd_v(command);
    int32_t vec[3];
    if (v == V_IR) {
        for (int i = 0; i < 3; ++i)
            vec[i] = low16s(s.data[IR1 + i]);
    } else {
        vec[0] = low16s(s.data[VXY0 + 2 * v]);
        vec[1] = high16s(s.data[VXY0 + 2 * v]);
        vec[2] = low16s(s.data[VZ0 + 2 * v]);
    }

    const int cv = cmd_cv(command);
    constexpr int translation_base[3] = {TRX, RBK, RFC};
    int64_t t[3] = {0, 0, 0};
    if (cv != CV_NONE)
        for (int i = 0; i < 3; ++i)
            t[i] = int64_t{s.ctrl[translation_base[cv] + i]} << FRACTION_BITS;

    uint32_t flag = 0;
    if (cv != CV_FC) [[likely]] {
        for (int r = 1; r <= 3; ++r) {
            const int32_t *row = &m[3 * (r - 1)];
            row_mac_ir(s, r, row_sum(r, t[r - 1], row[0], row[1], row[2], vec[0], vec[1], vec[2], flag), Shift, Lm,
                       flag);
        }
        return flag;
    }
    for (int r = 1; r <= 3; ++r) {
        // Far colour: the hardware drops the translation and first column from
        // the result, but their partial sum still raises MAC and IR flags.
        const int32_t *row = &m[3 * (r - 1)];
        const int64_t partial = t[r - 1] + int64_t{row[0]} * vec[0];
        flag |= acc_flags(r, partial);
        const int32_t u = scaled_mac(partial, Shift);
        flag |= in_range(u, IR_MIN, IR_MAX) ? 0 : FLAG_IR_SAT[r]; // fixed bounds: lm plays no part
        mac_ir(s, r, int64_t{row[1]} * vec[1] + int64_t{row[2]} * vec[2], Shift, Lm, flag);
    }
    return flag;
}

PSX_GTE_INSTANTIATE(cmd_mvmva);

} // namespace psx::gte
