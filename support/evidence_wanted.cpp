// The inputs that would confirm the rows of the evidence map that captures
// leave short, found from the model's record generators.
#include "support/evidence_map.h"

#include "support/capture_cases.h"
#include "support/capture_format.h"
#include "support/command_fields.h"
#include "support/command_names.h"
#include "support/records.h"
#include "support/suite_v2.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace psx::gte_support {
namespace {

// Rows are served hardest first: a FLAG bit or a clamp takes many draws, and
// the inputs found for them exercise many input classes besides.
int priority(EvidenceRow::Kind kind) {
    switch (kind) {
    case EvidenceRow::flag: return 0;
    case EvidenceRow::clamp:
    case EvidenceRow::rule: return 1;
    case EvidenceRow::fields: return 2;
    case EvidenceRow::input: break;
    }
    return 3;
}

psx_gte_state drawn_record(EdgeRandom &rng, int n) {
    switch (n % 4) {
    case 0: return rng.record();
    case 1: return bound_record(rng);
    case 2: return game_record(rng);
    default: return varied_record(rng);
    }
}

// A magnitude from 1 to `most`: small half the time, anywhere up to it otherwise.
uint32_t magnitude(EdgeRandom &rng, uint32_t most) {
    const uint32_t span = rng.below(2) == 0 ? std::min<uint32_t>(most, 0x1000) : most;
    return 1 + rng.below(span);
}

// A value of the element in class c.
int32_t value_in(EdgeRandom &rng, const Element &e, InputClass c) {
    switch (c) {
    case InputClass::negative:
        return static_cast<int32_t>(0u - magnitude(rng, static_cast<uint32_t>(-(int64_t{e.lowest()} + 1))));
    case InputClass::zero: return 0;
    case InputClass::positive: return static_cast<int32_t>(magnitude(rng, static_cast<uint32_t>(e.highest() - 1)));
    case InputClass::bound: return e.lowest() != 0 && rng.below(2) == 0 ? e.lowest() : e.highest();
    case InputClass::above_7fff: break;
    }
    return 0x8000 + static_cast<int32_t>(rng.below(0x8000));
}

// A word of the command for the row: its fields as the row fixes them, the
// others drawn; for an input row one that reads the element.
uint32_t drawn_word(EdgeRandom &rng, uint32_t op, const EvidenceRow &row) {
    for (int attempt = 0;; ++attempt) {
        uint32_t word = op | (static_cast<uint32_t>(rng.next()) & fields_read(op));
        word = (word & ~row.field_mask) | row.field_value;
        if (row.kind != EvidenceRow::input || element_read(word, row.element) || attempt == 64)
            return word;
    }
}

// The elements a command's input rows name, each once.
std::vector<Element> elements_of(const std::vector<EvidenceRow> &rows) {
    std::vector<Element> out;
    for (const EvidenceRow &row : rows)
        if (row.kind == EvidenceRow::input && (out.empty() || out.back().name != row.element.name))
            out.push_back(row.element);
    return out;
}

// For a row at a bound: the inputs of `initial` the word reads, in a drawn
// order, each set to its least and greatest values and, where the result is
// past the bound at one and not the other, moved by bisection to where the
// result stops just short of being past it, in the hope that it stops on it.
// True, with `initial` changed and `run` its run, once the row is exercised
// there; `runs` counts the runs spent, up to `most`.
bool bisected(EdgeRandom &rng, const EvidenceRow &row, const std::vector<Element> &elements, uint32_t word,
              Registers &initial, CommandRun &run, int &runs, int most) {
    std::vector<const Element *> read;
    for (const Element &e : elements)
        if (element_read(word, e))
            read.insert(read.begin() + rng.below(static_cast<uint32_t>(read.size() + 1)), &e);
    for (const Element *e : read) {
        uint32_t &w = initial[static_cast<size_t>(e->reg)];
        const uint32_t drawn = w;
        const auto beyond_at = [&](int64_t v) {
            w = e->with(w, static_cast<int32_t>(v));
            run = run_model(word, suite_v2_loaded(initial));
            ++runs;
            return row.beyond(run);
        };
        // The ends themselves may hold the result on the bound (a colour of 0 leaves MACn at 0).
        int64_t short_of = e->lowest(), past = e->highest();
        const bool low_beyond = beyond_at(short_of);
        if (row.exercised(run))
            return true;
        const bool high_beyond = beyond_at(past);
        if (row.exercised(run))
            return true;
        if (low_beyond != high_beyond) {
            if (low_beyond)
                std::swap(short_of, past);
            while ((short_of - past > 1 || past - short_of > 1) && runs < most) {
                const int64_t mid = short_of + (past - short_of) / 2;
                (beyond_at(mid) ? past : short_of) = mid;
            }
            beyond_at(short_of);
            if (row.exercised(run))
                return true;
        }
        w = drawn;
        if (runs >= most)
            break;
    }
    return false;
}

Registers registers_of(const psx_gte_state &s) {
    Registers r{};
    for (int i = 0; i < 32; ++i) {
        r[static_cast<size_t>(i)] = static_cast<uint32_t>(s.data[i]);
        r[static_cast<size_t>(32 + i)] = static_cast<uint32_t>(s.ctrl[i]);
    }
    return r;
}

} // namespace

WantedList wanted_cases(const EvidenceMap &map, int per_row, uint64_t seed, const Selection &only,
                        const std::function<void(const std::string &)> &starting) {
    WantedList list;
    for (const uint32_t op : RECOGNISED_OPCODES) {
        if (only.any() && !only.test(op))
            continue;
        if (starting)
            starting(mnemonic(op));
        const std::vector<EvidenceRow> &rows = evidence_rows(op);
        std::vector<long> have = map.counts[op];
        std::vector<size_t> order(rows.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return priority(rows[a].kind) < priority(rows[b].kind); });
        EdgeRandom rng(seed * 0x100 + op); // a stream per command: one command's rows never move another's
        const std::vector<Element> elements = elements_of(rows);
        for (const size_t i : order) {
            const EvidenceRow &row = rows[i];
            int runs = 0;
            for (int draws = 0; have[i] < per_row && runs < WANTED_RUNS_PER_ROW; ++draws) {
                const uint32_t word = drawn_word(rng, op, row);
                Registers initial = registers_of(drawn_record(rng, draws));
                if (row.kind == EvidenceRow::input) {
                    uint32_t &w = initial[static_cast<size_t>(row.element.reg)];
                    w = row.element.with(w, value_in(rng, row.element, row.input_class));
                }
                CommandRun run = run_model(word, suite_v2_loaded(initial));
                ++runs;
                const bool found = row.exercised(run) ||
                                   (row.beyond && bisected(rng, row, elements, word, initial, run, runs, WANTED_RUNS_PER_ROW));
                if (!found)
                    continue;
                list.cases.push_back({word, initial, mnemonic(op) + " " + row.name(), map.counts[op][i]});
                for (size_t j = 0; j < rows.size(); ++j)
                    have[j] += rows[j].exercised(run) ? 1 : 0;
            }
            if (have[i] < per_row)
                list.unreached.push_back(mnemonic(op) + " " + row.name());
        }
    }
    return list;
}

std::string wanted_text(const WantedList &list, const std::vector<std::string> &header) {
    std::string out = std::string(CAPTURE_HEADER_PARTIAL) + "\n"; // inputs alone: the hardware gives the read-backs
    for (const std::string &line : header)
        out += line.empty() ? "#\n" : "# " + line + "\n";
    if (!list.unreached.empty()) {
        out += "# No input found within " + std::to_string(WANTED_RUNS_PER_ROW) + " runs each for " +
               std::to_string(list.unreached.size()) + " behaviour" + (list.unreached.size() == 1 ? "" : "s") + ":\n";
        for (const std::string &row : list.unreached)
            out += "#   " + row + "\n";
    }
    uint32_t group = ~0u;
    long n = 0;
    for (const WantedCase &c : list.cases) {
        const uint32_t op = c.word & PSX_GTE_OPCODE_MASK;
        if (op != group) {
            group = op;
            char line[80];
            std::snprintf(line, sizeof line, "\n-------------- GTE 0x%02x %s (wanted)\n", op, mnemonic(op).c_str());
            out += line;
        }
        out += "\n# " + c.aim + ": " + std::to_string(c.confirmed) + " hardware case" + (c.confirmed == 1 ? "" : "s") +
               "\nTest " + std::to_string(++n) + "\n";
        for (const int r : SUITE_V2_WRITE_ORDER)
            out += capture_register_line('>', r, c.initial[static_cast<size_t>(r)]);
        out += capture_command_line(c.word);
    }
    return out;
}

} // namespace psx::gte_support
