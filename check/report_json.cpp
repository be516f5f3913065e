// The report for machines (--json FILE), and reading it back for --merge.
// Numbers that may pass 2^53 (the seed, the case counts asked for) are
// strings of decimal digits; a case's steps are trace lines.
#include "engine.h"

#include "inputs.h"
#include "json_reader.h"

#include "support/json_writer.h"

#include <iterator>
#include <sstream>

namespace psx::gte_check {
namespace {

using psx::gte_support::JsonWriter;

// Turns a ReportData into one JSON object and back, so that report_json and read_report_json must
// agree on each key, its type and the words for enum values. Writing is one chained pass over the
// report. Reading parses the whole text, checks this format name, then pulls fields through a
// Reader, which hands out plain defaults on a problem and remembers the first. Success is
// therefore decided once, at the end, and not after each field. Changing a key or a word on one
// side alone makes reports unreadable to the other.
constexpr const char *FORMAT = "gte-check-report/1";

// Uses the enum's value as the index with no range check, so the list needs a name for each
// enumerator that can be passed. With KINDS, a value of 2 gives "crashed".
template <class E, size_t N>
const char *name_of(const char *const (&names)[N], E e) {
    return names[static_cast<size_t>(e)];
}
// The inverse of name_of: the position of the matching word becomes the enum value. Matching is
// exact, case included, and `out` is left alone when nothing matches.
template <class E, size_t N>
bool from_name(const char *const (&names)[N], const std::string &text, E &out) {
    for (size_t i = 0; i < N; ++i)
        if (text == names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

// In these four lists the position is the enumerator's numeric value, so their order has to follow
// the enums' declarations. A new enumerator needs its word at the same place, and a reworded entry
// makes reports that hold the old word fail to read.
constexpr const char *MODES[] = {"generated", "captures", "trace"};
constexpr const char *KINDS[] = {"same", "differs", "crashed", "hung", "unsteady", "disputed", "skipped"};
constexpr const char *OPS[] = {"write_data", "write_ctrl", "read_data", "read_ctrl", "command", "divide", "snapshot"};
constexpr const char *OUTCOMES[] = {"not_run", "ran", "crashed", "hung"};

JsonWriter &words(JsonWriter &json, const std::vector<uint32_t> &values) {
    return json.words(values.data(), static_cast<int>(values.size()));
}

// A case as run: its steps as trace lines, how their side ended, what each side read ({} for none).
void write_case(JsonWriter &json, const char *key, const CaseRun &run, bool present) {
    json.key(key).begin_object();
    // A case that is not there is still written, as an empty object, so the key is present for the
    // reader, which tells the two apart by whether the object has keys.
    if (present) {
        json.key("steps").begin_array();
        for (const Op &op : run.steps)
            json.value(trace_text(op));
        json.end_array().key("outcome").value(name_of(OUTCOMES, run.outcome));
        words(json.key("theirs"), run.theirs);
        words(json.key("ours"), run.ours);
    }
    json.end_object();
}

// Reading: each field by name, its type checked; the first problem kept.
class Reader {
  public:
    // Keeps a reference, so the string must outlive the Reader. It must also start empty, since
    // good() takes any text in it as a failure.
    explicit Reader(std::string &error) : error_(error) {}
    bool good() const { return error_.empty(); }

    // The one place where a missing key, a wrong type and a parent that is no object are all
    // caught. The typed getters build on it and turn its null into 0, false or an empty value, so
    // callers can go on without checking.
    const Json *get(const Json &object, const char *key, Json::Type type) {
        const Json *v = object.type == Json::object ? object.find(key) : nullptr;
        if (v == nullptr || v->type != type) {
            fail(std::string("\"") + key + "\" missing or of the wrong type");
            return nullptr;
        }
        return v;
    }
    // A negative number gives 0 and records no error; a missing or mistyped one gives 0 and does.
    uint64_t number(const Json &object, const char *key) {
        const Json *v = get(object, key, Json::number);
        return v != nullptr && !v->negative ? v->magnitude : 0;
    }
    // A whole number written as a string of decimal digits.
    uint64_t digits(const Json &object, const char *key) {
        const Json *v = get(object, key, Json::string);
        uint64_t n = 0;
        // Twenty digits is the length of the largest 64-bit value, 18446744073709551615; anything
        // longer, and the empty string, is refused below.
        if (v != nullptr && !v->text.empty() && v->text.size() <= 20) {
            for (const char c : v->text) {
                // Tests for overflow before multiplying. With n at 1844674407370955161, a last
                // digit of 5 passes, as (max - 5) / 10 is that same number; a 6 lowers the limit
                // to 1844674407370955160 and is refused.
                if (c < '0' || c > '9' || n > (~uint64_t{0} - static_cast<uint64_t>(c - '0')) / 10)
                    return fail(std::string("\"") + key + "\" is no whole number"), 0;
                n = n * 10 + static_cast<uint64_t>(c - '0');
            }
        } else if (v != nullptr) {
            fail(std::string("\"") + key + "\" is no whole number");
        }
        return n;
    }
    std::string text(const Json &object, const char *key) {
        const Json *v = get(object, key, Json::string);
        return v != nullptr ? v->text : "";
    }
    bool flag(const Json &object, const char *key) {
        const Json *v = get(object, key, Json::boolean);
        return v != nullptr && v->flag;
    }
    std::vector<uint32_t> values(const Json &object, const char *key) {
        std::vector<uint32_t> out;
        if (const Json *v = get(object, key, Json::array))
            for (const Json &item : v->items) {
                // Register values are 32 bits wide, so 4294967295 is the largest accepted. The
                // first bad item ends the list, and what was gathered so far is returned with the
                // error set.
                if (item.type != Json::number || item.negative || item.magnitude > 0xFFFFFFFFu)
                    return fail(std::string("\"") + key + "\" holds no register values"), out;
                out.push_back(static_cast<uint32_t>(item.magnitude));
            }
        return out;
    }
    template <class E, size_t N>
    E named(const Json &object, const char *key, const char *const (&names)[N]) {
        // Starts as the enumerator of value 0, which is what comes back on failure. Once an error
        // is recorded the lookup is skipped altogether, as the result will be thrown away.
        E e{};
        if (good() && !from_name(names, text(object, key), e))
            fail(std::string("\"") + key + "\" names nothing known");
        return e;
    }
    void fail(const std::string &why) {
        // Later problems often follow from the first. A missing "mode", for example, is reported
        // by get, and then its empty text also matches no known word; only the first message
        // helps.
        if (error_.empty())
            error_ = why;
    }
    // A case as write_case writes it; false for {}.
    bool read_case(const Json &object, const char *key, CaseRun &run) {
        const Json *c = get(object, key, Json::object);
        // An empty object means no case and is no error, while a missing key has already been
        // recorded by get.
        if (c == nullptr || c->keys.empty())
            return false;
        std::string steps;
        if (const Json *list = get(*c, "steps", Json::array))
            for (const Json &s : list->items)
                steps += (s.type == Json::string ? s.text : "?") + "\n";
        std::istringstream lines(steps);
        std::vector<long> numbers;
        std::string bad;
        // The name passed in is for messages, such as "its smallest case". An empty step list does
        // not reach the parser and leaves run.steps as it was.
        if (!steps.empty() && !parse_trace(lines, std::string("its ") + key + " case", run.steps, numbers, bad))
            fail(bad);
        run.outcome = named<Outcome::Kind>(*c, "outcome", OUTCOMES);
        run.theirs = values(*c, "theirs");
        run.ours = values(*c, "ours");
        return true;
    }

  private:
    std::string &error_;
};

} // namespace

std::string report_json(const ReportData &r) {
    JsonWriter json;
    json.begin_object().key("format").value(FORMAT);
    json.key("mode").value(name_of(MODES, r.mode));
    json.key("adapter").value(r.adapter).key("adapter_path").value(r.adapter_path).key("version").value(r.version);
    json.key("seed").value(std::to_string(r.seed)).key("cases_requested").value(std::to_string(r.requested));
    json.key("only").value(r.only).key("shard").value(int64_t{r.shard}).key("shards").value(int64_t{r.shards});
    json.key("merged").value(int64_t{r.merged}).key("has_divider").boolean(r.has_divider);
    json.key("source").value(r.source).key("operations").value(static_cast<int64_t>(r.operations));
    json.key("planned").value(std::to_string(r.planned)).key("out_of_time").boolean(r.out_of_time);
    json.key("cases").value(static_cast<int64_t>(r.cases)).key("differing").value(static_cast<int64_t>(r.differing));
    // Some keys differ from their fields: "not_run" holds `skipped`, here and in the table rows,
    // and "no_read_backs" holds `no_reads`.
    json.key("not_run").value(static_cast<int64_t>(r.skipped));
    json.key("wide_divisions").value(static_cast<int64_t>(r.wide_divisions));
    json.key("no_read_backs").value(static_cast<int64_t>(r.no_reads));
    json.key("table").begin_array();
    // Rows come from table_rows, and each carries its own number, so the reader does not depend on
    // their order. The row's "name" and "findings" are for other consumers; read_report_json does
    // not look at them.
    for (const TableRow &t : table_rows(r)) {
        json.begin_object().key("row").value(int64_t{t.row}).key("name").value(row_label(t.row));
        json.key("cases").value(static_cast<int64_t>(t.counts.cases)).key("differ").value(static_cast<int64_t>(t.counts.differing));
        json.key("not_run").value(static_cast<int64_t>(t.counts.skipped)).key("findings").value(static_cast<int64_t>(t.findings));
        json.end_object();
    }
    json.end_array().key("findings").begin_array();
    for (const FindingReport &f : r.findings) {
        json.begin_object().key("label").value(f.label);
        json.key("signature").begin_object().key("kind").value(name_of(KINDS, f.key.kind));
        json.key("create").boolean(f.key.culprit.create).key("op").value(name_of(OPS, f.key.culprit.kind));
        json.key("reg").value(int64_t{f.key.culprit.reg}).key("word").value(int64_t{f.key.culprit.word});
        json.key("signal").value(int64_t{f.key.signal}).key("exit_status").value(int64_t{f.key.exit_status});
        json.end_object();
        json.key("count").value(static_cast<int64_t>(f.count)).key("first_case").value(static_cast<int64_t>(f.first));
        json.key("origin").value(f.origin).key("row").value(int64_t{f.row}).key("noop").boolean(f.noop);
        json.key("divider_note").value(f.divider_note).key("suite_case").value(f.suite_case);
        write_case(json, "smallest", f.smallest, f.has_case);
        // A prelude has no flag of its own: having steps is what makes it present.
        write_case(json, "prelude", f.prelude, !f.prelude.steps.empty());
        json.key("case_file").value(f.case_file).key("json_file").value(f.json_file).key("rerun").value(f.rerun);
        json.end_object();
    }
    json.end_array().end_object();
    return json.text() + "\n";
}

bool read_report_json(const std::string &text, const std::string &name, ReportData &r, std::string &error) {
    Json doc;
    if (!parse_json(text, doc, error)) {
        // parse_json has put its reason in `error`, which is wrapped here with the report's name.
        error = name + ": not JSON (" + error + ")";
        return false;
    }
    std::string why;
    Reader in(why);
    // Checked before the other fields, so a different kind of JSON file gets this one clear
    // message and not a complaint about some missing key. A document that is no object ends here
    // too, as its format reads as empty.
    if (in.text(doc, "format") != FORMAT) {
        error = name + ": not a gte-check JSON report (its \"format\" is not \"" + FORMAT + "\")";
        return false;
    }
    // Up to here `r` is untouched. From here on a false return leaves it partly filled, so callers
    // should use it only on success.
    r = ReportData{};
    r.mode = in.named<ReportData::Mode>(doc, "mode", MODES);
    r.adapter = in.text(doc, "adapter");
    r.adapter_path = in.text(doc, "adapter_path");
    r.version = in.text(doc, "version");
    r.seed = in.digits(doc, "seed");
    r.requested = in.digits(doc, "cases_requested");
    r.only = in.text(doc, "only");
    r.shard = static_cast<uint32_t>(in.number(doc, "shard"));
    r.shards = static_cast<uint32_t>(in.number(doc, "shards"));
    r.merged = static_cast<uint32_t>(in.number(doc, "merged"));
    r.has_divider = in.flag(doc, "has_divider");
    r.source = in.text(doc, "source");
    r.operations = in.number(doc, "operations");
    r.planned = in.digits(doc, "planned");
    r.out_of_time = in.flag(doc, "out_of_time");
    r.cases = in.number(doc, "cases");
    r.differing = in.number(doc, "differing");
    r.skipped = in.number(doc, "not_run");
    r.wide_divisions = in.number(doc, "wide_divisions");
    r.no_reads = in.number(doc, "no_read_backs");
    if (const Json *table = in.get(doc, "table", Json::array))
        for (const Json &row : table->items) {
            const uint64_t n = in.number(row, "row");
            // Compared at full 64-bit width before it is used as an index, so a huge number cannot
            // wrap into range. The loop stops there, as there is nowhere to store such a row.
            if (n >= static_cast<uint64_t>(ROWS)) {
                in.fail("a table row out of range");
                break;
            }
            // The values follow the order of RowCounts' members: cases, differing, skipped. If a
            // row number appears twice, the later entry wins.
            r.rows[n] = RowCounts{in.number(row, "cases"), in.number(row, "differ"), in.number(row, "not_run")};
        }
    if (const Json *findings = in.get(doc, "findings", Json::array))
        for (const Json &item : findings->items) {
            FindingReport f;
            f.label = in.text(item, "label");
            if (const Json *sig = in.get(item, "signature", Json::object)) {
                f.key.kind = in.named<Kind>(*sig, "kind", KINDS);
                f.key.culprit.create = in.flag(*sig, "create");
                f.key.culprit.kind = in.named<OpKind>(*sig, "op", OPS);
                f.key.culprit.reg = static_cast<uint8_t>(in.number(*sig, "reg"));
                f.key.culprit.word = static_cast<uint32_t>(in.number(*sig, "word"));
                // Looked up with find and not get, so a report that lacks either field, or has
                // another type there, is still accepted, with 0 in its place.
                const Json *signal = sig->find("signal"), *status = sig->find("exit_status");
                f.key.signal = signal != nullptr && signal->type == Json::number ? static_cast<int>(signal->magnitude) : 0;
                f.key.exit_status = status != nullptr && status->type == Json::number ? static_cast<int>(status->magnitude) : 0;
            }
            f.count = in.number(item, "count");
            f.first = in.number(item, "first_case");
            f.origin = in.text(item, "origin");
            f.row = static_cast<int>(in.number(item, "row"));
            if (f.row >= ROWS)
                in.fail("a finding's row out of range");
            f.noop = in.flag(item, "noop");
            f.divider_note = in.text(item, "divider_note");
            f.suite_case = in.text(item, "suite_case");
            // has_case is not a key of its own: it is recovered from whether "smallest" was
            // written with content or as an empty object.
            f.has_case = in.read_case(item, "smallest", f.smallest);
            // The result can be ignored, because a prelude without steps already counts as none
            // when the report is written again.
            in.read_case(item, "prelude", f.prelude);
            f.case_file = in.text(item, "case_file");
            f.json_file = in.text(item, "json_file");
            f.rerun = in.text(item, "rerun");
            r.findings.push_back(std::move(f));
        }
    // The single check for all the fields above. The loops may have run on with defaults after a
    // problem, so nothing in `r` counts until this passes.
    if (!in.good()) {
        error = name + ": " + why;
        return false;
    }
    return true;
}

} // namespace psx::gte_check
