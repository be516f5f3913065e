// The evidence map: the behaviours of each command, one row each, and which
// of them a command run exercises. Rows come from the command facts
// (psx_gte_describe_command: the fields a command reads, the registers it
// reads and writes) and are decided on what the model's results show (FLAG
// bits, result values); the module itself is not instrumented.
//
//   fields  each combination of sf and lm; MVMVA's mx x v x cv besides
//   flag    each FLAG bit the command can set, set
//   clamp   each clamped result at its low bound, its high bound, or unclamped;
//           and exactly at each bound, its FLAG bit clear (IR1-IR3's low bound
//           with lm = 0 and with lm = 1)
//   rule    each case where a rule the hardware shows gives another result than
//           the plain one would (IR0 and OTZ clamped from the sum before MAC0's
//           wrap; RTPS's IR3 flag from the depth)
//   input   each element a command reads (a register's half, byte or whole
//           word, as the command sees it): negative, zero, positive, at a
//           bound; H also above 0x7FFF
#ifndef PSX_GTE_SUPPORT_EVIDENCE_H
#define PSX_GTE_SUPPORT_EVIDENCE_H

#include "psx/gte.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace psx::gte_support {

// A command as run once by this model: its word and the record before and after.
struct CommandRun {
    uint32_t word = 0;
    psx_gte_state before{}, after{};
};

CommandRun run_model(uint32_t word, const psx_gte_state &before);

// How a command reads an element of a register.
enum class View { low_signed, high_signed, low_unsigned, word, byte };

// One element: register r (0-63, control registers as 32-63), its view, and
// for a byte its number (0 red ... 3 the code byte).
struct Element {
    int reg = 0;
    View view = View::word;
    int byte = 0;
    std::string name; // "VX0", "RT13", "RGBC red", "TRX"

    int32_t value(const psx_gte_state &s) const;
    int32_t lowest() const;
    int32_t highest() const;
    // The register word with this element replaced by v (other bits kept).
    uint32_t with(uint32_t word, int32_t v) const;
};

// The elements of register r as the commands read it.
std::vector<Element> register_elements(int r);

// Whether the command of `word` reads the element as an operand: its
// register is in the word's read masks, the command uses that part of it,
// and a push does not merely move it along a FIFO.
bool element_read(uint32_t word, const Element &e);

enum class InputClass { negative, zero, positive, bound, above_7fff };
const char *input_class_name(InputClass c); // "negative", "zero", "positive", "at a bound", "above 0x7FFF"

struct EvidenceRow {
    enum Kind { fields, flag, clamp, rule, input };
    Kind kind = fields;
    std::string subject; // "sf=1 lm=0", "mx=RT v=IR", "IR1_SAT", "IR1", "VX0"
    std::string label;   // "", "cv=TR", "set", "clamped low", "at low bound lm=1", "negative"
    std::function<bool(const CommandRun &)> exercised;
    // Inputs only: the element and its class, for finding a record that has it.
    Element element;
    InputClass input_class = InputClass::zero;
    // Fields, and the rows at an IR bound that lm moves: the word's bits they fix.
    uint32_t field_mask = 0, field_value = 0;
    // At a bound only: whether a run's result lies past that bound, for a search
    // that moves one input until the result stops on the bound.
    std::function<bool(const CommandRun &)> beyond;

    // "fields sf=1 lm=0", "flag IR1_SAT", "clamp IR1 clamped low", "input VX0 negative"
    std::string name() const;
};

const char *row_kind_name(EvidenceRow::Kind kind); // "fields", "flag", "clamp", "rule", "input"

// The rows of a recognised opcode (empty for another), in the order they are
// printed: fields, flags (bit 31 down), clamps, rules, inputs (registers in
// number order). Built once, on first use.
const std::vector<EvidenceRow> &evidence_rows(uint32_t opcode);

// The FLAG bits a command can set, each with a row: from the registers it
// writes, less the few its arithmetic rules out (OP's and SQR's sums stay
// inside 32 bits, GPF's products inside 2^30, and a positive colour byte
// times 0x10000 can never push DPCS's or DPCT's difference from the far
// colour above 44 bits).
uint32_t settable_flags(uint32_t opcode);

} // namespace psx::gte_support

#endif
