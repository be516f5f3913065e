// The evidence map's rows: a command's fields, FLAG bits, clamps and input
// classes, each with the test of a run that exercises it.
#include "support/evidence.h"

#include "support/capture_format.h"
#include "support/clamps.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>

namespace psx::gte_support {
namespace {

constexpr uint32_t bit(int r) { return uint32_t{1} << r; }

// How the commands read each register, data 0-31 then control 0-31: a pair
// of signed halves, a signed or unsigned low half, a whole word, or bytes.
enum class Layout { pair, low_signed, low_unsigned, word, bytes };
constexpr Layout P = Layout::pair, S = Layout::low_signed, U = Layout::low_unsigned, W = Layout::word,
                 B = Layout::bytes;
constexpr Layout layouts[CAPTURE_REGISTERS] = {
    P, S, P, S, P, S, B, U,  // VXY0 VZ0 VXY1 VZ1 VXY2 VZ2 RGBC OTZ
    S, S, S, S, P, P, P, W,  // IR0-IR3 SXY0-SXY2 SXYP
    U, U, U, U, B, B, B, W,  // SZ0-SZ3 RGB0-RGB2 RES1
    W, W, W, W, W, W, W, W,  // MAC0-MAC3 IRGB ORGB LZCS LZCR
    P, P, P, P, S, W, W, W,  // RT11RT12-RT31RT32 RT33 TRX TRY TRZ
    P, P, P, P, S, W, W, W,  // L11L12-L31L32 L33 RBK GBK BBK
    P, P, P, P, S, W, W, W,  // LR1LR2-LB1LB2 LB3 RFC GFC BFC
    W, W, U, S, W, S, S, W,  // OFX OFY H DQA DQB ZSF3 ZSF4 FLAG
};

constexpr const char *byte_names[4] = {"red", "green", "blue", "code"};

// The FIFOs whose entries a push moves along.
constexpr uint32_t FIFO_REGS = bit(PSX_GTE_SXY0) | bit(PSX_GTE_SXY1) | bit(PSX_GTE_SXY2) | bit(PSX_GTE_SZ0) |
                               bit(PSX_GTE_SZ1) | bit(PSX_GTE_SZ2) | bit(PSX_GTE_SZ3) | bit(PSX_GTE_RGB0) |
                               bit(PSX_GTE_RGB1) | bit(PSX_GTE_RGB2);

psx_gte_command_info describe(uint32_t word) {
    psx_gte_command_info info;
    psx_gte_describe_command(word, &info);
    return info;
}

int32_t reg_word(const psx_gte_state &s, int r) { return r < 32 ? s.data[r] : s.ctrl[r - 32]; }

uint32_t flag_after(const CommandRun &run) { return static_cast<uint32_t>(run.after.ctrl[PSX_GTE_FLAG]); }

// A clamped result, told from the model's results: its value (or the MAC it
// is clamped from), and which bound it was clamped at, if any.
enum class Side { low, high, none };
constexpr const char *side_labels[3] = {"clamped low", "clamped high", "not clamped"};

using SideOf = std::function<Side(const CommandRun &)>;

// IRn is MACn clamped, the last step's: the side follows from MACn and lm.
SideOf ir_side(const Clamp &c) {
    return [c](const CommandRun &run) {
        const int32_t mac = run.after.data[PSX_GTE_MAC1 + c.reg - PSX_GTE_IR1];
        const int lm = bounds_of(run.word);
        return mac < c.low[lm] ? Side::low : mac > c.high[lm] ? Side::high : Side::none;
    };
}

// The last pushed colour's channel n is MACn / 16 clamped.
SideOf color_side(const Clamp &c) {
    return [c](const CommandRun &run) {
        const int32_t q = run.after.data[PSX_GTE_MAC1 + c.shift / 8] >> 4;
        return q < c.low[0] ? Side::low : q > c.high[0] ? Side::high : Side::none;
    };
}

// A result with a flag of its own: clamped when the flag is set and the value sits at the bound.
SideOf flagged_side(const Clamp &c) {
    return [c](const CommandRun &run) {
        if ((flag_after(run) & c.flag) == 0)
            return Side::none;
        const int32_t v = clamped_value(c, static_cast<uint32_t>(run.after.data[c.reg]));
        return v == c.low[0] ? Side::low : v == c.high[0] ? Side::high : Side::none;
    };
}

bool is_ir(const Clamp &c) { return c.reg >= PSX_GTE_IR1 && c.reg <= PSX_GTE_IR3; }
bool is_color(const Clamp &c) { return c.bits == 8; }

Element element(int reg, View view, const std::string &name, int byte = 0) {
    Element e;
    e.reg = reg;
    e.view = view;
    e.byte = byte;
    e.name = name;
    return e;
}

InputClass class_of(const Element &e, int32_t v) {
    if (v == 0)
        return InputClass::zero;
    if (v == e.lowest() || v == e.highest())
        return InputClass::bound;
    return v < 0 ? InputClass::negative : InputClass::positive;
}

std::string field_name(const char *field, const char *value) { return std::string(field) + "=" + value; }

void add_field_rows(std::vector<EvidenceRow> &rows, uint32_t opcode, uint32_t fields) {
    constexpr uint32_t SF_LM = PSX_GTE_SF_MASK | PSX_GTE_LM_MASK;
    if ((fields & SF_LM) == SF_LM)
        for (uint32_t sf = 0; sf < 2; ++sf)
            for (uint32_t lm = 0; lm < 2; ++lm) {
                EvidenceRow row;
                row.kind = EvidenceRow::fields;
                row.subject = "sf=" + std::to_string(sf) + " lm=" + std::to_string(lm);
                row.field_mask = SF_LM;
                row.field_value = PSX_GTE_COMMAND_WORD(0, sf, lm, 0, 0, 0);
                rows.push_back(row);
            }
    constexpr uint32_t MVMVA_FIELDS = PSX_GTE_MX_MASK | PSX_GTE_V_MASK | PSX_GTE_CV_MASK;
    if ((fields & MVMVA_FIELDS) == MVMVA_FIELDS)
        for (uint32_t mx = 0; mx < 4; ++mx)
            for (uint32_t v = 0; v < 4; ++v)
                for (uint32_t cv = 0; cv < 4; ++cv) {
                    const uint32_t word = PSX_GTE_COMMAND_WORD(opcode, 0, 0, mx, v, cv);
                    const psx_gte_command_info info = describe(word);
                    EvidenceRow row;
                    row.kind = EvidenceRow::fields;
                    row.subject = field_name("mx", info.mx) + " " + field_name("v", info.v);
                    row.label = field_name("cv", info.cv);
                    row.field_mask = MVMVA_FIELDS;
                    row.field_value = word & MVMVA_FIELDS;
                    rows.push_back(row);
                }
    for (EvidenceRow &row : rows)
        if (row.kind == EvidenceRow::fields)
            row.exercised = [mask = row.field_mask, value = row.field_value](const CommandRun &run) {
                return (run.word & mask) == value;
            };
}

void add_flag_rows(std::vector<EvidenceRow> &rows, uint32_t opcode) {
    const uint32_t flags = settable_flags(opcode);
    for (int b = 31; b >= 12; --b) {
        if ((flags & bit(b)) == 0)
            continue;
        EvidenceRow row;
        row.kind = EvidenceRow::flag;
        row.subject = psx_gte_flag_bit_name(static_cast<unsigned>(b));
        row.label = "set";
        row.exercised = [b](const CommandRun &run) { return (flag_after(run) & bit(b)) != 0; };
        rows.push_back(row);
    }
}

// A row per side the command can clamp at, and one for not clamped.
void add_clamp(std::vector<EvidenceRow> &rows, const std::string &subject, const SideOf &side_of, uint32_t unreachable) {
    for (const Side side : {Side::low, Side::high, Side::none}) {
        if ((side == Side::low && (unreachable & PSX_GTE_CLAMP_LOW) != 0) ||
            (side == Side::high && (unreachable & PSX_GTE_CLAMP_HIGH) != 0))
            continue;
        EvidenceRow row;
        row.kind = EvidenceRow::clamp;
        row.subject = subject;
        row.label = side_labels[static_cast<int>(side)];
        row.exercised = [side_of, side](const CommandRun &run) { return side_of(run) == side; };
        rows.push_back(row);
    }
}

// A row per bound the command can reach: the result exactly on it with its
// FLAG bit clear, where a clamp that took the bound itself for beyond would
// set the bit. IRn must equal MACn there too: RTPS clamps IR3 without its bit.
void add_bounds(std::vector<EvidenceRow> &rows, const std::string &subject, const Clamp &c, const SideOf &side_of) {
    struct Bound {
        const char *label;
        Side side;
        int lm; // the lm the row fixes, or -1
    };
    std::vector<Bound> bounds;
    if ((c.unreachable & PSX_GTE_CLAMP_LOW) == 0) {
        bounds.push_back({"at low bound", Side::low, follows_lm(c) ? 0 : -1});
        if (follows_lm(c))
            bounds.push_back({"at low bound lm=1", Side::low, 1});
    }
    if ((c.unreachable & PSX_GTE_CLAMP_HIGH) == 0)
        bounds.push_back({"at high bound", Side::high, -1});
    for (const Bound &b : bounds) {
        EvidenceRow row;
        row.kind = EvidenceRow::clamp;
        row.subject = subject;
        row.label = b.label;
        if (b.lm >= 0) {
            row.field_mask = PSX_GTE_LM_MASK;
            row.field_value = b.lm != 0 ? PSX_GTE_LM_MASK : 0;
        }
        row.exercised = [c, b](const CommandRun &run) {
            const int lm = bounds_of(run.word);
            if (b.lm >= 0 && lm != b.lm)
                return false;
            const int32_t bound = b.side == Side::low ? c.low[lm] : c.high[lm];
            if ((flag_after(run) & c.flag) != 0 || clamped_value(c, static_cast<uint32_t>(run.after.data[c.reg])) != bound)
                return false;
            return !is_ir(c) || run.after.data[PSX_GTE_MAC1 + c.reg - PSX_GTE_IR1] == bound;
        };
        row.beyond = [side_of, side = b.side](const CommandRun &run) { return side_of(run) == side; };
        rows.push_back(row);
    }
}

// The map's order of a command's clamps: IR1-IR3, IR0, SZ3, OTZ, SX2 and SY2, the colour.
int print_order(const Clamp &c) {
    constexpr int order[] = {PSX_GTE_IR1, PSX_GTE_IR2, PSX_GTE_IR3, PSX_GTE_IR0,
                             PSX_GTE_SZ3, PSX_GTE_OTZ, PSX_GTE_SXY2, PSX_GTE_RGB2};
    return static_cast<int>(std::find(std::begin(order), std::end(order), c.reg) - std::begin(order)) * 32 + c.shift;
}

std::vector<Clamp> printed_clamps(uint32_t opcode) {
    std::vector<Clamp> clamps = command_clamps(opcode);
    std::stable_sort(clamps.begin(), clamps.end(),
                     [](const Clamp &a, const Clamp &b) { return print_order(a) < print_order(b); });
    return clamps;
}

std::string subject_of(const Clamp &c) { return is_color(c) ? std::string("colour ") + byte_names[c.shift / 8] : c.name; }

void add_clamp_rows(std::vector<EvidenceRow> &rows, uint32_t opcode) {
    for (const Clamp &c : printed_clamps(opcode)) {
        const SideOf side_of = is_ir(c) ? ir_side(c) : is_color(c) ? color_side(c) : flagged_side(c);
        add_clamp(rows, subject_of(c), side_of, c.unreachable);
        add_bounds(rows, subject_of(c), c, side_of);
    }
}

// A result clamped from MAC0's sum: where the clamp of the sum before MAC0's
// 32-bit wrap (what the hardware does) gives another value than a clamp of
// MAC0 as stored would.
std::function<bool(const CommandRun &)> clamped_before_wrap(const Clamp &c) {
    return [c](const CommandRun &run) {
        const int32_t from_mac0 = std::clamp(run.after.data[PSX_GTE_MAC0] >> 12, c.low[0], c.high[0]);
        return clamped_value(c, static_cast<uint32_t>(run.after.data[c.reg])) != from_mac0;
    };
}

void add_rule(std::vector<EvidenceRow> &rows, const std::string &subject,
              const std::function<bool(const CommandRun &)> &exercised) {
    EvidenceRow row;
    row.kind = EvidenceRow::rule;
    row.subject = subject;
    row.exercised = exercised;
    rows.push_back(row);
}

void add_rule_rows(std::vector<EvidenceRow> &rows, uint32_t opcode) {
    // IR0 takes the depth cue's sum, OTZ the product of ZSF and the depths' sum.
    for (const Clamp &c : printed_clamps(opcode))
        if (c.before_wrap != 0)
            add_rule(rows, std::string(c.name) + " clamped from the " + (c.reg == PSX_GTE_OTZ ? "product" : "sum") +
                               ", not from MAC0",
                     clamped_before_wrap(c));
    // RTPT's flag gathers three vertices', its MAC3 is the last one's: RTPS alone tells.
    for (const Clamp &c : command_clamps(opcode))
        if (opcode == PSX_GTE_OP_RTPS && c.reg == PSX_GTE_IR3)
            add_rule(rows, "IR3_SAT from the depth, not from IR3's clamp", [side_of = ir_side(c)](const CommandRun &run) {
                const bool flag = (flag_after(run) & PSX_GTE_FLAG_IR3_SAT) != 0;
                return flag != (side_of(run) != Side::none);
            });
}

// Every element of the registers some word of the opcode reads: MVMVA's
// depend on its fields, so all 64 of its words are asked.
std::vector<Element> elements_read_by(uint32_t opcode) {
    std::vector<Element> out;
    for (int r = 0; r < CAPTURE_REGISTERS; ++r)
        for (const Element &e : register_elements(r)) {
            const uint32_t last = opcode == PSX_GTE_OP_MVMVA ? 63 : 0;
            for (uint32_t fields = 0; fields <= last; ++fields) {
                const uint32_t word = opcode | fields << PSX_GTE_CV_SHIFT;
                if (element_read(word, e)) {
                    out.push_back(e);
                    break;
                }
            }
        }
    return out;
}

void add_input_rows(std::vector<EvidenceRow> &rows, uint32_t opcode) {
    for (const Element &e : elements_read_by(opcode)) {
        std::vector<InputClass> classes = {InputClass::negative, InputClass::zero, InputClass::positive,
                                           InputClass::bound};
        if (e.lowest() == 0)
            classes.erase(classes.begin()); // unsigned: never negative
        if (e.reg == 32 + PSX_GTE_H)
            classes.push_back(InputClass::above_7fff); // H reads sign-extended, divides unsigned
        for (const InputClass c : classes) {
            EvidenceRow row;
            row.kind = EvidenceRow::input;
            row.subject = e.name;
            row.label = input_class_name(c);
            row.element = e;
            row.input_class = c;
            row.exercised = [e, c](const CommandRun &run) {
                if (!element_read(run.word, e))
                    return false;
                const int32_t v = e.value(run.before);
                return c == InputClass::above_7fff ? v > 0x7FFF : class_of(e, v) == c;
            };
            rows.push_back(row);
        }
    }
}

std::vector<EvidenceRow> build_rows(uint32_t opcode) {
    std::vector<EvidenceRow> rows;
    const psx_gte_command_info info = describe(opcode);
    if (info.mnemonic == nullptr)
        return rows;
    add_field_rows(rows, opcode, info.fields);
    add_flag_rows(rows, opcode);
    add_clamp_rows(rows, opcode);
    add_rule_rows(rows, opcode);
    add_input_rows(rows, opcode);
    return rows;
}

} // namespace

CommandRun run_model(uint32_t word, const psx_gte_state &before) {
    CommandRun run;
    run.word = word;
    run.before = before;
    run.after = before;
    psx_gte_command(&run.after, word);
    return run;
}

int32_t Element::value(const psx_gte_state &s) const {
    const uint32_t w = static_cast<uint32_t>(reg_word(s, reg));
    switch (view) {
    case View::low_signed: return static_cast<int16_t>(w);
    case View::high_signed: return static_cast<int16_t>(w >> 16);
    case View::low_unsigned: return static_cast<int32_t>(w & 0xFFFF);
    case View::byte: return static_cast<int32_t>((w >> (8 * byte)) & 0xFF);
    case View::word: break;
    }
    return static_cast<int32_t>(w);
}

int32_t Element::lowest() const {
    switch (view) {
    case View::low_signed:
    case View::high_signed: return -0x8000;
    case View::low_unsigned:
    case View::byte: return 0;
    case View::word: break;
    }
    return INT32_MIN;
}

int32_t Element::highest() const {
    switch (view) {
    case View::low_signed:
    case View::high_signed: return 0x7FFF;
    case View::low_unsigned: return 0xFFFF;
    case View::byte: return 0xFF;
    case View::word: break;
    }
    return INT32_MAX;
}

uint32_t Element::with(uint32_t w, int32_t v) const {
    const uint32_t u = static_cast<uint32_t>(v);
    switch (view) {
    case View::low_signed:
    case View::low_unsigned: return (w & 0xFFFF0000u) | (u & 0xFFFFu);
    case View::high_signed: return (w & 0xFFFFu) | (u << 16);
    case View::byte: {
        const uint32_t mask = 0xFFu << (8 * byte);
        return (w & ~mask) | ((u << (8 * byte)) & mask);
    }
    case View::word: break;
    }
    return u;
}

std::vector<Element> register_elements(int r) {
    const std::string name = register_name(r);
    switch (layouts[r]) {
    case Layout::low_signed: return {element(r, View::low_signed, name)};
    case Layout::low_unsigned: return {element(r, View::low_unsigned, name)};
    case Layout::word: return {element(r, View::word, name)};
    case Layout::bytes: {
        std::vector<Element> out;
        for (int b = 0; b < 4; ++b)
            out.push_back(element(r, View::byte, name + " " + byte_names[b], b));
        return out;
    }
    case Layout::pair: break;
    }
    // VXY0 holds VX0 and VY0, SXY0 SX0 and SY0; a matrix word two entries, its name theirs side by side.
    std::string low, high;
    if (name.rfind("VXY", 0) == 0 || name.rfind("SXY", 0) == 0) {
        low = name.substr(0, 1) + "X" + name.substr(3);
        high = name.substr(0, 1) + "Y" + name.substr(3);
    } else {
        low = name.substr(0, name.size() / 2);
        high = name.substr(name.size() / 2);
    }
    return {element(r, View::low_signed, low), element(r, View::high_signed, high)};
}

bool element_read(uint32_t word, const Element &e) {
    const psx_gte_command_info info = describe(word);
    if (info.mnemonic == nullptr)
        return false;
    const bool data = e.reg < 32;
    const int r = data ? e.reg : e.reg - 32;
    if (((data ? info.data_reads : info.ctrl_reads) & bit(r)) == 0)
        return false;
    const uint32_t op = word & PSX_GTE_OPCODE_MASK;
    // A FIFO entry that the command also writes is only moved along by its
    // pushes (RTPS's SXY1 and SZ1-SZ3, a colour push's RGB1 and RGB2); DPCT
    // alone takes its operands from the colour FIFO.
    if (data && (FIFO_REGS & info.data_writes & bit(r)) != 0 && op != PSX_GTE_OP_DPCT)
        return false;
    // OP reads the diagonal alone, RT11, RT22 and RT33.
    if (op == PSX_GTE_OP_OP)
        return e.view != View::high_signed;
    // MVMVA's fourth matrix takes RT13 and RT22 from their words, and RGBC's red alone.
    const bool mx3 = op == PSX_GTE_OP_MVMVA && (word & PSX_GTE_MX_MASK) >> PSX_GTE_MX_SHIFT == PSX_GTE_MX_RESERVED;
    if (mx3 && (e.reg == 32 + PSX_GTE_RT13RT21 || e.reg == 32 + PSX_GTE_RT22RT23))
        return e.view == View::low_signed;
    if (mx3 && e.reg == PSX_GTE_RGBC)
        return e.byte == 0;
    if (e.reg == PSX_GTE_RGBC && e.byte != 3) {
        // Every push takes RGBC's code byte; its colour only the commands that multiply it.
        constexpr uint32_t colour_commands[] = {PSX_GTE_OP_DPCS, PSX_GTE_OP_DCPL, PSX_GTE_OP_CDP,  PSX_GTE_OP_CC,
                                                PSX_GTE_OP_NCCS, PSX_GTE_OP_NCCT, PSX_GTE_OP_NCDS, PSX_GTE_OP_NCDT};
        for (const uint32_t c : colour_commands)
            if (op == c)
                return true;
        return false;
    }
    // DPCT's passes take the colours of RGB0-RGB2, and RGBC's code byte in place of theirs.
    if (op == PSX_GTE_OP_DPCT && e.view == View::byte && e.reg != PSX_GTE_RGBC)
        return e.byte != 3;
    return true;
}

const char *input_class_name(InputClass c) {
    switch (c) {
    case InputClass::negative: return "negative";
    case InputClass::zero: return "zero";
    case InputClass::positive: return "positive";
    case InputClass::bound: return "at a bound";
    case InputClass::above_7fff: break;
    }
    return "above 0x7FFF";
}

const char *row_kind_name(EvidenceRow::Kind kind) {
    switch (kind) {
    case EvidenceRow::fields: return "fields";
    case EvidenceRow::flag: return "flag";
    case EvidenceRow::clamp: return "clamp";
    case EvidenceRow::rule: return "rule";
    case EvidenceRow::input: break;
    }
    return "input";
}

std::string EvidenceRow::name() const {
    std::string out = std::string(row_kind_name(kind)) + " " + subject;
    if (!label.empty() && kind != flag)
        out += " " + label;
    return out;
}

uint32_t settable_flags(uint32_t opcode) {
    const psx_gte_command_info info = describe(opcode);
    if (info.mnemonic == nullptr)
        return 0;
    const uint32_t w = info.data_writes;
    uint32_t flags = PSX_GTE_FLAG_ERROR;
    constexpr uint32_t mac_pos[3] = {PSX_GTE_FLAG_MAC1_POS, PSX_GTE_FLAG_MAC2_POS, PSX_GTE_FLAG_MAC3_POS};
    constexpr uint32_t mac_neg[3] = {PSX_GTE_FLAG_MAC1_NEG, PSX_GTE_FLAG_MAC2_NEG, PSX_GTE_FLAG_MAC3_NEG};
    constexpr uint32_t ir_sat[3] = {PSX_GTE_FLAG_IR1_SAT, PSX_GTE_FLAG_IR2_SAT, PSX_GTE_FLAG_IR3_SAT};
    for (int n = 0; n < 3; ++n) {
        if ((w & bit(PSX_GTE_MAC1 + n)) != 0)
            flags |= mac_pos[n] | mac_neg[n];
        if ((w & bit(PSX_GTE_IR1 + n)) != 0)
            flags |= ir_sat[n];
    }
    if ((w & bit(PSX_GTE_RGB2)) != 0)
        flags |= PSX_GTE_FLAG_COLOR_R_SAT | PSX_GTE_FLAG_COLOR_G_SAT | PSX_GTE_FLAG_COLOR_B_SAT;
    if ((w & (bit(PSX_GTE_SZ3) | bit(PSX_GTE_OTZ))) != 0)
        flags |= PSX_GTE_FLAG_SZ_OTZ_SAT;
    if ((w & bit(PSX_GTE_SXY2)) != 0) // the perspective division and the screen point
        flags |= PSX_GTE_FLAG_DIV_OVERFLOW | PSX_GTE_FLAG_SX2_SAT | PSX_GTE_FLAG_SY2_SAT;
    if ((w & bit(PSX_GTE_MAC0)) != 0)
        flags |= PSX_GTE_FLAG_MAC0_POS | PSX_GTE_FLAG_MAC0_NEG;
    if ((w & bit(PSX_GTE_IR0)) != 0)
        flags |= PSX_GTE_FLAG_IR0_SAT;
    constexpr uint32_t all_mac = PSX_GTE_FLAG_MAC1_POS | PSX_GTE_FLAG_MAC2_POS | PSX_GTE_FLAG_MAC3_POS |
                                 PSX_GTE_FLAG_MAC1_NEG | PSX_GTE_FLAG_MAC2_NEG | PSX_GTE_FLAG_MAC3_NEG;
    if (opcode == PSX_GTE_OP_OP || opcode == PSX_GTE_OP_SQR || opcode == PSX_GTE_OP_GPF)
        flags &= ~all_mac;
    if (opcode == PSX_GTE_OP_DPCS || opcode == PSX_GTE_OP_DPCT)
        flags &= ~(PSX_GTE_FLAG_MAC1_POS | PSX_GTE_FLAG_MAC2_POS | PSX_GTE_FLAG_MAC3_POS);
    return flags;
}

const std::vector<EvidenceRow> &evidence_rows(uint32_t opcode) {
    static const std::array<std::vector<EvidenceRow>, PSX_GTE_OPCODE_MASK + 1> rows = [] {
        std::array<std::vector<EvidenceRow>, PSX_GTE_OPCODE_MASK + 1> all;
        for (uint32_t op = 0; op <= PSX_GTE_OPCODE_MASK; ++op)
            all[op] = build_rows(op);
        return all;
    }();
    return rows[opcode & PSX_GTE_OPCODE_MASK];
}

} // namespace psx::gte_support
