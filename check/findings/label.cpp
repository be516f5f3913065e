// What a report says about a finding beyond where it happened, each
// conclusion drawn from running cases: a probe of fixed records that depends
// on the finding's operation alone gives the label (the command fields its
// difference depends on, what differs, whether the command changes anything,
// whether it keeps FLAG from before), so that a random run, a capture file, a
// trace and every shard of a run give one fault the same label.
#include "findings/label.h"

#include "cases/generate.h"
#include "judge/registers.h"

#include "support/command_fields.h"

#include <algorithm>
#include <cstdio>

namespace psx::gte_check {
namespace {

// Probe cases per command, spread over its field combinations (MVMVA's 256
// get 10 records each, the others hundreds): enough to show a fault that a
// small share of records shows under each combination, in a fraction of a second.
constexpr size_t PROBE_CASES = 8192;
constexpr size_t PROBE_MOVES = 2048;                // a register write or read: records and values
constexpr uint64_t PROBE_SEED = 0x70726F6265000000; // with the operation added: the same records in every run

// Bit r of a Culprit's register as a capture-format number.
int capture_register(const Culprit &c) {
    return c.reg + (c.action == Action::write_ctrl || c.action == Action::read_ctrl ? REGISTERS : 0);
}

// Every subset of a word's field bits, over its opcode.
std::vector<uint32_t> field_combinations(uint32_t opcode) {
    const uint32_t fields = psx::gte_support::fields_read(opcode);
    std::vector<uint32_t> words;
    for (uint32_t f = 0;; f = (f - fields) & fields) {
        words.push_back(opcode | f);
        if (f == fields)
            break;
    }
    return words;
}

std::vector<Op> record_then(const psx_gte_state &record, std::initializer_list<Op> ops) {
    std::vector<Op> c;
    append_record_writes(c, record);
    c.push_back(snapshot());
    c.insert(c.end(), ops);
    return c;
}

// The creation probe: two coprocessors written whole with different values,
// each followed by a new one that is only read.
std::vector<std::vector<Op>> creation_cases() {
    std::vector<std::vector<Op>> cases;
    for (const uint32_t salt : {0x13579BDFu, 0x2468ACE0u}) {
        std::vector<Op> written;
        for (int r = 0; r < 2 * REGISTERS; ++r)
            written.push_back(write_register(r, salt * static_cast<uint32_t>(r + 7)));
        written.push_back(snapshot());
        cases.push_back(std::move(written));
        cases.push_back({snapshot()});
    }
    return cases;
}

} // namespace

// Runs the probe of one operation once a run: commands on fixed records under
// every combination of the fields they read (unrecognised opcodes, each of
// them), a register's write or read on fixed records, new coprocessors.
const Probe &Labeller::probe(const Culprit &culprit) {
    const auto cached = probes_.find(culprit);
    if (cached != probes_.end())
        return cached->second;
    progress_("labelling");
    Probe p;
    psx::gte_support::EdgeRandom rng(PROBE_SEED + (culprit.create ? 0x100 : 0) +
                                     static_cast<uint64_t>(culprit.action) * 0x1000 + culprit.reg + culprit.word);
    if (culprit.create) {
        // One trip each, in order, on one process: what the two new
        // coprocessors read differs only when one keeps what the last wrote.
        p.cases = creation_cases();
        std::vector<std::vector<uint32_t>> read;
        for (const auto &c : p.cases) {
            const Run r = session_.run_one(c);
            p.verdicts.push_back(r.verdict);
            if (c.size() == 1)
                read.push_back(r.outcome.ended == Outcome::ran ? r.theirs : std::vector<uint32_t>{});
        }
        p.shared = !read[0].empty() && !read[1].empty() && read[0] != read[1];
        return probes_[culprit] = std::move(p);
    }
    if (culprit.action == Action::command) {
        std::vector<uint32_t> words;
        if (culprit.word == ANY_UNRECOGNISED) {
            for (uint32_t op = 0; op <= PSX_GTE_OPCODE_MASK; ++op)
                if (!psx::gte_support::recognised(op))
                    words.push_back(op);
        } else {
            words = field_combinations(culprit.word);
        }
        const size_t per_style = std::max<size_t>(PROBE_CASES / (words.size() * RECORD_STYLES), 4);
        std::vector<psx_gte_state> records;
        for (int style = 0; style < RECORD_STYLES; ++style)
            for (size_t i = 0; i < per_style; ++i)
                records.push_back(make_record(rng, style));
        for (const uint32_t word : words)
            for (const psx_gte_state &record : records) {
                p.cases.push_back(record_then(record, {command(word), snapshot()}));
                p.words.push_back(word);
            }
    } else if (culprit.action != Action::divide) {
        const int r = capture_register(culprit);
        const bool write = culprit.action == Action::write_data || culprit.action == Action::write_ctrl;
        for (size_t i = 0; i < PROBE_MOVES; ++i) {
            const psx_gte_state record = make_record(rng, static_cast<int>(i % RECORD_STYLES));
            p.cases.push_back(write ? record_then(record, {write_register(r, rng.word()), snapshot()})
                                    : record_then(record, {culprit.action == Action::read_data ? read_data(culprit.reg)
                                                                                             : read_ctrl(culprit.reg)}));
        }
    }
    std::vector<const std::vector<Op> *> pointers;
    for (const auto &c : p.cases)
        pointers.push_back(&c);
    if (!pointers.empty()) {
        session_.set_quarantine(quarantined_);
        p.verdicts = session_.judge_all(pointers);
    }
    return probes_[culprit] = std::move(p);
}

// The command of a finding with the field values its difference depends on:
// the values that every field combination showing the finding on the probe
// shares (and some combination that does not lacks).
std::string Labeller::command_label(const Key &key) {
    const uint32_t opcode = key.culprit.word;
    const auto cached = labels_.find(opcode);
    if (cached != labels_.end())
        return cached->second;
    const std::vector<uint32_t> words = field_combinations(opcode);
    uint32_t mask = 0, values = 0;
    if (key.judgement == Judgement::differs && words.size() > 1) {
        const Probe &p = probe(key.culprit);
        std::vector<uint32_t> showing, not_showing;
        for (const uint32_t word : words) {
            bool shows = false;
            for (size_t i = 0; i < p.verdicts.size() && !shows; ++i)
                shows = p.words[i] == word && p.verdicts[i].key == key;
            (shows ? showing : not_showing).push_back(word);
        }
        for (const psx::gte_support::CommandField &f : psx::gte_support::COMMAND_FIELDS) {
            if ((psx::gte_support::fields_read(opcode) & f.mask) == 0 || showing.empty())
                continue;
            const uint32_t v = f.of(showing.front());
            bool shared = true, lacked = false;
            for (const uint32_t w : showing)
                shared = shared && f.of(w) == v;
            for (const uint32_t w : not_showing)
                lacked = lacked || f.of(w) != v;
            if (shared && lacked) {
                mask |= f.mask;
                values = f.with(values, v);
            }
        }
    }
    return labels_[opcode] = command_text(opcode | values, PSX_GTE_OPCODE_MASK | mask);
}

// What the finding shows on its probe: every case there with its signature
// together. A command changes no register when it changes none in any of
// them but FLAG, which it clears at most (while this model changes one
// besides FLAG); it keeps FLAG from before when FLAG alone differs and no
// longer does with FLAG written 0 first.
Shows Labeller::shows(const Finding &f) {
    Shows s;
    if (f.key.judgement != Judgement::differs || (!f.key.culprit.create && f.key.culprit.action == Action::divide))
        return s;
    const Probe &p = probe(f.key.culprit);
    std::vector<size_t> showing;
    for (size_t i = 0; i < p.verdicts.size(); ++i)
        if (p.verdicts[i].key == f.key)
            showing.push_back(i);
    if (showing.empty()) {
        s.unknown = true;
        return s;
    }
    bool noop = f.key.culprit.action == Action::command && !f.key.culprit.create, our_change = false, cleared = false;
    for (const size_t i : showing) {
        const Verdict &v = p.verdicts[i];
        s.groups |= v.groups & ~v.outside;
        s.outside |= v.outside;
        s.flag_bits |= v.flag_bits;
        noop = noop && v.their_noop;
        our_change = our_change || v.our_change;
        cleared = cleared || v.their_flag_cleared;
    }
    s.noop = noop && our_change;
    s.clears_flag = s.noop && cleared;
    s.shared = p.shared;
    if (!s.noop && !f.key.culprit.create && f.key.culprit.action == Action::command && s.groups == 0 && s.outside == 0) {
        std::vector<std::vector<Op>> cleared;
        for (const size_t i : showing) {
            std::vector<Op> c = p.cases[i];
            c.insert(c.end() - 2, write_ctrl(PSX_GTE_FLAG, 0)); // right before the command
            cleared.push_back(traced(steps_of(c)));
        }
        std::vector<const std::vector<Op> *> pointers;
        for (const auto &c : cleared)
            pointers.push_back(&c);
        const std::vector<Verdict> again = session_.judge_all(pointers);
        s.stale_flag = std::none_of(again.begin(), again.end(), [&](const Verdict &v) { return v.key.judgement != Judgement::same; });
    }
    return s;
}

std::string Labeller::label(const Finding &f, const Shows &s) {
    const bool command = f.key.culprit.action == Action::command && !f.key.culprit.create &&
                         f.key.culprit.word != ANY_UNRECOGNISED;
    return describe(f.key, command ? command_label(f.key) : "", s, timeout_ms_);
}

// Whether a command finding follows from the divider: its smallest case
// divides (H by a new SZ, as the command does) where the implementation's
// divider differs from this model's. What that gives, or "".
std::string Labeller::divider_note(const Finding &f) {
    if (!has_divider_ || f.key.judgement != Judgement::differs || f.key.culprit.create || f.key.culprit.action != Action::command ||
        f.smallest.empty() || f.smallest.back().action != Action::command)
        return "";
    psx_gte_command_info info;
    if (psx_gte_describe_command(f.smallest.back().a, &info) == 0 || (info.ctrl_reads >> PSX_GTE_H & 1) == 0)
        return ""; // only the perspective commands divide
    Model model;
    std::vector<uint32_t> reads(yields(f.smallest));
    uint32_t *at = reads.data();
    for (const Op &op : f.smallest)
        at = apply(model, op, at);
    const uint32_t h = model.read_ctrl(PSX_GTE_H) & 0xFFFF;
    // A new SZ for each vertex: SZ3 alone, or SZ1-SZ3 for a command of three vertices.
    const int first_new = (info.data_reads >> PSX_GTE_VXY2 & 1) != 0 ? PSX_GTE_SZ1 : PSX_GTE_SZ3;
    std::vector<Op> divisions;
    for (int r = first_new; r <= PSX_GTE_SZ3; ++r) {
        const uint32_t sz = model.read_data(r);
        if (h < 2 * sz) // otherwise the quotient saturates without dividing
            divisions.push_back(divide(h, sz));
    }
    if (divisions.empty())
        return "";
    const Run run = session_.run_one(divisions);
    if (run.outcome.ended != Outcome::ran)
        return "";
    for (size_t i = 0; i < divisions.size(); ++i)
        if (run.theirs[i] != run.ours[i]) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "its division of H=0x%04x by SZ=0x%04x gives 0x%05x on the divider under test, 0x%05x in this model",
                          divisions[i].a, divisions[i].b, run.theirs[i], run.ours[i]);
            return text;
        }
    return "";
}

std::string command_text(uint32_t word, uint32_t fields) {
    psx_gte_command_info info;
    if (psx_gte_describe_command(word, &info) == 0) {
        char text[32];
        psx_gte_disassemble(word, text, sizeof text); // "UNRECOGNISED op=0x3c"
        return text;
    }
    std::string out = info.mnemonic;
    for (const psx::gte_support::CommandField &f : psx::gte_support::COMMAND_FIELDS) {
        if ((fields & info.fields & f.mask) == 0)
            continue;
        // MVMVA's operands by name, the others by value.
        const char *name = f.mask == PSX_GTE_MX_MASK  ? info.mx
                           : f.mask == PSX_GTE_V_MASK ? info.v
                           : f.mask == PSX_GTE_CV_MASK ? info.cv
                                                       : nullptr;
        const bool reserved = f.mask == PSX_GTE_MX_MASK && f.of(word) == PSX_GTE_MX_RESERVED;
        out += std::string(" ") + f.name + "=" +
               (reserved ? std::to_string(f.of(word)) + " (reserved)" : name != nullptr ? name : std::to_string(f.of(word)));
    }
    return out;
}

std::string where(const Key &key, const std::string &command_label) {
    const Culprit &c = key.culprit;
    if (c.create)
        return key.judgement == Judgement::differs ? "a new coprocessor" : "creating or destroying a coprocessor";
    switch (c.action) {
    case Action::write_data: return std::string("write to ") + psx_gte_data_register_name(c.reg);
    case Action::write_ctrl: return std::string("write to ") + psx_gte_control_register_name(c.reg);
    case Action::read_data: return std::string("read of ") + psx_gte_data_register_name(c.reg);
    case Action::read_ctrl: return std::string("read of ") + psx_gte_control_register_name(c.reg);
    case Action::command: return c.word == ANY_UNRECOGNISED ? "an unrecognised opcode" : command_label;
    case Action::divide: return "UNR divider";
    case Action::snapshot: break;
    }
    return "reading every register";
}

std::string differing_text(uint64_t groups, uint32_t flag_bits) {
    std::string what;
    for (int g = 0; g < FLAG_GROUP; ++g)
        if ((groups >> g & 1) != 0)
            what += (what.empty() ? "" : ", ") + std::string(group_name(g));
    if (flag_bits != 0)
        what += (what.empty() ? "" : ", ") + std::string("FLAG (") + flag_bit_names(flag_bits) + ")";
    return what;
}

std::string describe(const Key &key, const std::string &command_label, const Shows &shows, uint32_t timeout_ms) {
    const std::string at = where(key, command_label);
    switch (key.judgement) {
    case Judgement::crashed:
        if (key.signal != 0)
            return "crash (signal " + std::to_string(key.signal) + ") in " + at;
        return "exit of the process (status " + std::to_string(key.exit_status) + ") in " + at;
    case Judgement::hung: return "hang (no progress for " + std::to_string(timeout_ms) + " ms) in " + at;
    case Judgement::unsteady: return "a difference that a second run does not repeat (state kept between coprocessors?)";
    case Judgement::disputed: return "differs from recorded results that this model does not give either";
    default: break;
    }
    if (!key.culprit.create && key.culprit.action == Action::divide)
        return at + ": the quotient differs";
    if (shows.unknown)
        return at + ": differs, on records outside the label's probe (its smallest case shows where)";
    if (key.culprit.create && shows.shared)
        return "state kept between coprocessors: a new one reads what the one before it wrote";
    if (key.culprit.create)
        return at + ": not every register 0 (" + differing_text(shows.groups, shows.flag_bits) + ")";
    if (shows.noop && shows.clears_flag)
        return at + ": changes no register but FLAG, which it clears (not implemented?)";
    if (shows.noop)
        return at + ": changes no register (not implemented?)";
    if (shows.stale_flag)
        return at + ": FLAG not cleared (it keeps bits from before)";
    const std::string inside = differing_text(shows.groups & ~shows.outside, shows.flag_bits);
    const std::string outside = differing_text(shows.outside, 0);
    if (outside.empty())
        return at + ": differs in " + inside;
    return at + (inside.empty() ? ": " : ": differs in " + inside + "; ") + "writes outside its registers: " + outside;
}

} // namespace psx::gte_check
