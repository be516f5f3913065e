#include "cases/generate.h"

#include "support/command_fields.h"
#include "support/records.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>

namespace psx::gte_check {

using psx::gte_support::DIVIDER;
using psx::gte_support::EdgeRandom;
using psx::gte_support::fields_read;
using psx::gte_support::MOVES_GROUP;
using psx::gte_support::OPCODES;
using psx::gte_support::recognised;

namespace {

// The bits of a command word that this opcode ignores.
uint32_t ignored_bits(uint32_t op) { return ~(PSX_GTE_OPCODE_MASK | fields_read(op)); }

// The numbers of the registers in a mask.
template <uint32_t Mask>
constexpr std::array<int, std::popcount(Mask)> registers_in() {
    std::array<int, std::popcount(Mask)> out{};
    size_t n = 0;
    for (int r = 0; r < REGISTERS; ++r)
        if ((Mask >> r & 1) != 0)
            out[n++] = r;
    return out;
}

// A register word that every write leaves in place, for coprocessors written whole.
constexpr uint32_t pattern(int r) { return 0x9E3779B9u * static_cast<uint32_t>(r + 1); }

// Registers whose moves do more than store and load a word (outside the
// module's plain masks), and SXY2, which a read of SXYP gives.
constexpr auto SPECIAL_DATA =
    registers_in<~(PSX_GTE_PLAIN_DATA_READS & PSX_GTE_PLAIN_DATA_WRITES) | 1u << PSX_GTE_SXY2>();
constexpr auto SPECIAL_CTRL = registers_in<~(PSX_GTE_PLAIN_CTRL_READS & PSX_GTE_PLAIN_CTRL_WRITES)>();

} // namespace

int row_of(uint32_t word) {
    return recognised(word) ? static_cast<int>(word & PSX_GTE_OPCODE_MASK) : ROW_UNRECOGNISED;
}

psx_gte_state make_record(EdgeRandom &rng, int style) {
    switch (style) {
    case GAME_RECORD: return rng.below(2) == 0 ? psx::gte_support::game_record(rng) : psx::gte_support::varied_record(rng);
    case BOUND_RECORD: return psx::gte_support::bound_record(rng);
    default: return rng.record();
    }
}

void append_record_writes(std::vector<Op> &ops, const psx_gte_state &s) {
    for (int r = 0; r < REGISTERS; ++r)
        ops.push_back(write_data(r, static_cast<uint32_t>(s.data[r])));
    for (int r = 0; r < REGISTERS; ++r)
        ops.push_back(write_ctrl(r, static_cast<uint32_t>(s.ctrl[r])));
}

namespace {

// A record case: the record's writes, a snapshot (so that a write that goes
// wrong is told from the command), the command, a snapshot.
Case record_case(EdgeRandom &rng, uint32_t word, int style) {
    Case c;
    c.row = row_of(word);
    c.ops.reserve(2 * REGISTERS + 3);
    append_record_writes(c.ops, make_record(rng, style));
    c.ops.push_back(snapshot());
    c.ops.push_back(command(word));
    c.ops.push_back(snapshot());
    return c;
}

Case divider_case(uint32_t n, uint32_t d) {
    Case c;
    c.row = ROW_DIVIDER;
    c.ops.push_back(divide(n, d));
    return c;
}

Case moves_case(std::vector<Op> ops, int row = ROW_MOVES) {
    Case c;
    c.row = row;
    c.ops = std::move(ops);
    return c;
}

} // namespace

Generator::Generator(uint64_t seed, const Selection &selection, bool divider) : seed_(seed) {
    const bool all = selection.none();
    for (uint32_t op = 0; op < static_cast<uint32_t>(OPCODES); ++op)
        if (all || selection.test(op)) {
            opcodes_.push_back(op);
            (recognised(op) ? recognised_ : unrecognised_).push_back(op);
        }
    moves_ = all || selection.test(MOVES_GROUP);
    divider_ = divider && (all || selection.test(DIVIDER));
}

Case Generator::random(uint64_t index) const {
    EdgeRandom stream(seed_ ^ 0x636173652D737472ull); // the case's own seed, from the run's and its index
    EdgeRandom rng(stream.next() ^ (index + 1) * 0xD1B54A32D192ED03ull);
    rng = EdgeRandom(rng.next());
    // A selected opcode, recognised ones fifteen times in sixteen, with random fields.
    const auto random_word = [&] {
        const bool unrecognised = recognised_.empty() || (unrecognised_.size() != 0 && rng.below(16) == 0);
        const std::vector<uint32_t> &from = unrecognised ? unrecognised_ : recognised_;
        const uint32_t op = from[rng.below(static_cast<uint32_t>(from.size()))];
        uint32_t fields = static_cast<uint32_t>(rng.next()) & psx::gte_support::FIELD_BITS;
        if (rng.below(16) == 0)
            fields |= static_cast<uint32_t>(rng.next()) & ignored_bits(op);
        return op | fields;
    };
    // Shares: divisions 1 in 16, sequences 3 in 16, the rest records under one command.
    const uint32_t pick = rng.below(16);
    if (divider_ && (pick == 0 || (opcodes_.empty() && !moves_))) { // the divider alone: every case
        const uint32_t kind = rng.below(4);
        const uint32_t d = kind == 0 ? rng.word() : rng.below(0x10000);
        const uint32_t n = kind == 0   ? rng.word()
                           : kind == 1 ? 2 * d + rng.below(3) - 1 // where the quotient reaches 2.0
                                       : rng.below(0x10000);
        return divider_case(n, d);
    }
    if (!moves_ || ((pick < 1 || pick > 3) && !opcodes_.empty())) {
        // The style first, then the word: one order on every compiler (as arguments, theirs to choose).
        const int style = static_cast<int>(rng.below(RECORD_STYLES));
        const uint32_t word = random_word();
        return record_case(rng, word, style);
    }
    // A sequence on one coprocessor: perhaps a record first, then moves (the
    // registers with side effects and views more often), reads and commands,
    // with a snapshot at the start and after every step.
    Case c = moves_case({snapshot()});
    if (rng.below(2) == 0) {
        append_record_writes(c.ops, make_record(rng, static_cast<int>(rng.below(RECORD_STYLES))));
        c.ops.push_back(snapshot());
    }
    const uint32_t steps = 1 + rng.below(12);
    for (uint32_t i = 0; i < steps; ++i) {
        const uint32_t kind = rng.below(opcodes_.empty() ? 8 : 10);
        const bool special = rng.below(2) == 0;
        const int data_reg = special ? SPECIAL_DATA[rng.below(std::size(SPECIAL_DATA))] : static_cast<int>(rng.below(32));
        const int ctrl_reg = special ? SPECIAL_CTRL[rng.below(std::size(SPECIAL_CTRL))] : static_cast<int>(rng.below(32));
        switch (kind) {
        case 0: case 1: case 2: c.ops.push_back(write_data(data_reg, rng.word())); break;
        case 3: case 4: c.ops.push_back(write_ctrl(ctrl_reg, rng.word())); break;
        case 5: case 6: c.ops.push_back(read_data(data_reg)); break;
        case 7: c.ops.push_back(read_ctrl(ctrl_reg)); break;
        default: c.ops.push_back(command(random_word())); break;
        }
        c.ops.push_back(snapshot());
    }
    return c;
}

std::vector<Case> Generator::systematic() const {
    EdgeRandom rng(seed_);
    std::vector<Case> cases;
    // A new coprocessor reads every register 0, and so does one made after
    // another whose registers were all written: whatever the selection.
    std::vector<Op> written;
    for (int r = 0; r < 2 * REGISTERS; ++r)
        written.push_back(write_register(r, pattern(r)));
    written.push_back(snapshot());
    cases.push_back(moves_case({snapshot()}, ROW_CREATE));
    cases.push_back(moves_case(written, ROW_CREATE));
    cases.push_back(moves_case({snapshot()}, ROW_CREATE));
    for (const uint32_t op : opcodes_) {
        if (!recognised(op)) {
            for (int k = 0; k < 2; ++k)
                cases.push_back(record_case(rng, op | (static_cast<uint32_t>(rng.next()) & ~PSX_GTE_OPCODE_MASK), EDGE_RECORD));
            continue;
        }
        // Every value of the fields it reads (sf and lm; for MVMVA mx, v and cv
        // too) on each style of record: each subset of the field bits in turn.
        const uint32_t fields = fields_read(op);
        for (uint32_t f = 0;; f = (f - fields) & fields) {
            const uint32_t word = op | f;
            for (int style = 0; style < RECORD_STYLES; ++style)
                cases.push_back(record_case(rng, word, style));
            cases.push_back(record_case(rng, word, EDGE_RECORD));
            if (f == fields)
                break;
        }
        // The bits the opcode ignores, set.
        for (int k = 0; k < 4; ++k) {
            const uint32_t word = op | (static_cast<uint32_t>(rng.next()) & ~PSX_GTE_OPCODE_MASK);
            cases.push_back(record_case(rng, word | (ignored_bits(op) & (k == 0 ? ~0u : static_cast<uint32_t>(rng.next()))),
                                        static_cast<int>(k % RECORD_STYLES)));
        }
    }
    if (moves_) {
        // Every register written with each edge value, then read back whole.
        for (int r = 0; r < 2 * REGISTERS; ++r)
            for (const uint32_t v : psx::gte_support::EDGE_VALUES)
                cases.push_back(moves_case({snapshot(), write_register(r, v), snapshot()}));
        // LZCS at every bit position, for both signs.
        for (int bit = 0; bit < 32; ++bit)
            for (const uint32_t v : {1u << bit, ~(1u << bit), (1u << bit) - 1, ~((1u << bit) - 1)})
                cases.push_back(moves_case({write_data(PSX_GTE_LZCS, v), snapshot()}));
    }
    if (divider_) {
        for (uint32_t d : {0u, 1u, 2u, 0x7FFFu, 0x8000u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu})
            for (uint32_t n : {0u, 1u, d - 1, d, d + 1, 2 * d - 1, 2 * d, 0xFFFFu, 0xFFFFFFFFu})
                cases.push_back(divider_case(n, d));
        for (int shift = 0; shift < 16; ++shift)
            cases.push_back(divider_case(0x8000, 1u << shift));
    }
    for (size_t i = 0; i < cases.size(); ++i)
        cases[i].index = i;
    return cases;
}

} // namespace psx::gte_check
