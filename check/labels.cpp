// What a report concludes about a finding beyond where it happened, each
// conclusion confirmed by running cases again: the command fields its
// difference depends on, and whether a command only kept FLAG from before.
#include "engine.h"

#include "support/command_fields.h"

#include <algorithm>

namespace psx::gte_check {
namespace {

// Probe cases per command, spread over its field combinations (MVMVA's 256
// get 10 records each, the others hundreds): enough to show a fault that a
// small share of records shows under each combination, in a fraction of a second.
constexpr size_t PROBE_CASES = 8192;
constexpr uint64_t PROBE_SEED = 0x70726F6265000000; // with the opcode added: the same records in every run

} // namespace

// The command of a finding with the field values its difference depends on:
// the command is run on fixed records under every combination of the fields
// it reads, and the label names the values that every combination that shows
// the finding shares (and some combination that does not lacks). The records
// depend on the opcode alone, so a random run, a capture file and a trace
// give one fault the same label.
std::string Engine::command_label(const Key &key) {
    const uint32_t opcode = key.culprit.word;
    const auto cached = labels_.find(opcode);
    if (cached != labels_.end())
        return cached->second;
    const uint32_t fields = psx::gte_support::fields_read(opcode);
    std::vector<uint32_t> words;
    for (uint32_t f = 0;; f = (f - fields) & fields) { // every subset of the field bits
        words.push_back(opcode | f);
        if (f == fields)
            break;
    }
    uint32_t mask = 0, values = 0;
    if (key.kind == Kind::differs && words.size() > 1) {
        psx::gte_support::EdgeRandom rng(PROBE_SEED + opcode);
        std::vector<psx_gte_state> records;
        const size_t per_kind = std::max<size_t>(PROBE_CASES / (words.size() * RECORD_KINDS), 4);
        for (int kind = 0; kind < RECORD_KINDS; ++kind)
            for (size_t i = 0; i < per_kind; ++i)
                records.push_back(make_record(rng, kind));
        std::vector<std::vector<Op>> cases;
        for (const uint32_t word : words)
            for (const psx_gte_state &record : records) {
                std::vector<Op> ops;
                append_record_writes(ops, record);
                ops.push_back(snapshot());
                ops.push_back(command(word));
                ops.push_back(snapshot());
                cases.push_back(std::move(ops));
            }
        std::vector<const std::vector<Op> *> pointers;
        for (const auto &c : cases)
            pointers.push_back(&c);
        session().set_quarantine(quarantined_);
        const std::vector<Verdict> verdicts = session().judge_all(pointers);
        std::vector<uint32_t> showing, not_showing;
        for (size_t w = 0; w < words.size(); ++w) {
            bool shows = false;
            for (size_t r = 0; r < records.size(); ++r)
                shows = shows || verdicts[w * records.size() + r].key == key;
            (shows ? showing : not_showing).push_back(words[w]);
        }
        for (const psx::gte_support::CommandField &f : psx::gte_support::COMMAND_FIELDS) {
            if ((fields & f.mask) == 0 || showing.empty())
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

// Whether the finding's case stops differing when FLAG is written 0 right
// before the command at fault: then the command kept bits of the FLAG before it.
bool Engine::flag_kept(const Finding &f) {
    if (f.key.kind != Kind::differs || f.key.culprit.create || f.key.culprit.kind != OpKind::command)
        return false;
    const std::vector<Op> steps = f.smallest.empty() ? steps_of(f.example) : f.smallest;
    const Verdict v = session().run_one(traced(steps)).verdict;
    if (v.key != f.key || v.culprit_step < 0)
        return false;
    std::vector<Op> cleared = steps;
    cleared.insert(cleared.begin() + v.culprit_step, write_ctrl(PSX_GTE_FLAG, 0));
    return session().run_one(traced(cleared)).verdict.key.kind == Kind::same;
}

std::string Engine::describe(Finding &f) {
    const bool command = f.key.culprit.kind == OpKind::command && !f.key.culprit.create &&
                         f.key.culprit.word != ANY_UNRECOGNISED;
    const std::string label = command ? command_label(f.key) : "";
    return psx::gte_check::describe(f.key, label, f.groups, f.flag_bits, flag_kept(f), settings_.timeout_ms);
}

} // namespace psx::gte_check
