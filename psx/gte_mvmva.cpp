// MVMVA: one of four matrices times one of four vectors plus one of four translations.
#include "psx/private/gte_arith.h"
#include "psx/private/gte_entries.h"

namespace psx::gte {
namespace {

// The hardware has no fourth matrix; that selection reads a mix of
// registers, packed here into five words as the matrix registers are.
PSX_GTE_INLINE void degenerate_matrix(const psx_gte_state &s, int32_t words[5]) {
    const int32_t r = color_byte(s.data[RGBC], 1) * 16;
    const int32_t rt13 = matrix_entry(s, RT11RT12, 2), rt22 = matrix_entry(s, RT11RT12, 4);
    words[0] = pack16(-r, r);
    words[1] = pack16(load_low16s(s.data[IR0]), rt13);
    words[2] = pack16(rt13, rt13);
    words[3] = pack16(rt22, rt22);
    words[4] = rt22;
}

inline constexpr int matrix_base[3] = {RT11RT12, L11L12, LR1LR2};
static_assert(PSX_GTE_MX_RT == 0 && PSX_GTE_MX_LLM == 1 && PSX_GTE_MX_LCM == 2);
inline constexpr int translation_base[3] = {TRX, RBK, RFC};
static_assert(PSX_GTE_CV_TR == 0 && PSX_GTE_CV_BK == 1 && PSX_GTE_CV_FC == 2);
inline constexpr int32_t no_translation[3] = {0, 0, 0};

// Row r with the far colour: the hardware drops the translation and first
// column from the result, but their partial sum still raises MAC and IR flags.
PSX_GTE_INLINE void far_color_row(MacIr &out, int r, MatrixView m, const int32_t *t, const int32_t *vec, int shift,
                                  int lm, uint32_t &flag) {
    const int k = 3 * (r - 1);
    const int64_t partial = (int64_t{t[r - 1]} << FRACTION_BITS) + int64_t{m(k)} * vec[0];
    flag |= acc_flags(r, partial);
    const int32_t u = scaled_mac(partial, shift);
    flag |= in_range(u, IR_MIN, IR_MAX) ? 0 : FLAG_IR_SAT[r]; // fixed bounds: lm plays no part
    mac_ir(out, r, int64_t{m(k + 1)} * vec[1] + int64_t{m(k + 2)} * vec[2], shift, lm, flag);
}

} // namespace

struct Mvmva {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE uint32_t run(psx_gte_state &s, uint32_t command) {
        // Every operand is read before any result is written (v = IR uses the old IR1-IR3).
        const int mx = cmd_mx(command);
        int32_t degenerate[5];
        if (mx == PSX_GTE_MX_RESERVED) [[unlikely]]
            degenerate_matrix(s, degenerate);
        const MatrixView m{mx != PSX_GTE_MX_RESERVED ? &s.ctrl[matrix_base[mx]] : degenerate};

        const int v = cmd_v(command);
        int32_t vec[3];
        if (v == PSX_GTE_V_IR) {
            vec[0] = load_low16s(s.data[IR1]);
            vec[1] = load_low16s(s.data[IR2]);
            vec[2] = load_low16s(s.data[IR3]);
        } else {
            vec[0] = load_low16s(s.data[VXY0 + 2 * v]);
            vec[1] = load_high16s(s.data[VXY0 + 2 * v]);
            vec[2] = load_low16s(s.data[VZ0 + 2 * v]);
        }

        const int cv = cmd_cv(command);
        const int32_t *t = cv != PSX_GTE_CV_NONE ? &s.ctrl[translation_base[cv]] : no_translation;

        uint32_t flag = 0;
        if (cv != PSX_GTE_CV_FC) [[likely]] {
            // Games use lm to light with MVMVA, where the clamp at 0 is common.
            MacIr out;
            matrix_macs(out, m, t, vec[0], vec[1], vec[2], Shift, flag);
            clamp_ir_lit<Clamp::select>(out, Lm, flag);
            store(s, out);
            return flag;
        }
        MacIr out;
        far_color_row(out, 1, m, t, vec, Shift, Lm, flag);
        far_color_row(out, 2, m, t, vec, Shift, Lm, flag);
        far_color_row(out, 3, m, t, vec, Shift, Lm, flag);
        store(s, out);
        return flag;
    }
};

template struct Entries<Mvmva>;

} // namespace psx::gte
