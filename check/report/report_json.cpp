// The report for machines (--json FILE), and reading it back for --merge.
// Numbers that may pass 2^53 (the seed, the case counts asked for) are
// strings of decimal digits; a case's steps are trace lines.
#include "report/report_json.h"

#include "cases/case_files.h"
#include "support/json_reader.h"

#include "support/json_writer.h"

#include <iterator>
#include <sstream>

namespace psx::gte_check {
namespace {

using psx::gte_support::JsonWriter;

// Writes a ReportData as one JSON object and reads such text back into one. Both directions share
// the format string and the name tables, so a value written by name is looked up in the table it
// came from. Reading goes through a Reader, which notes a problem and lets the code run on with
// zeros and empty values. read_report_json asks for that problem after the last member, so what it
// filled in counts only when it returns true.
constexpr const char *FORMAT = "gte-check-report/1";

// The enumerator's value is the index and no bound is checked, so a table must name each
// enumerator in the order of its declaration. ReportData::trace is the third, value 2, and gives
// MODES[2], "trace".
template <class E, size_t N>
const char *name_of(const char *const (&names)[N], E e) {
    return names[static_cast<size_t>(e)];
}
// The way back from name_of: the position of the matching name becomes the enumerator. When
// nothing matches, `out` keeps the value it had.
template <class E, size_t N>
bool from_name(const char *const (&names)[N], const std::string &text, E &out) {
    for (size_t i = 0; i < N; ++i)
        if (text == names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

// The order is that of the enumerators, and the words are part of the format: a changed word would
// make reports already written unreadable, and a name put in the middle would shift those after
// it.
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
    // A case that is not there is written as {} and not left out, because read_case asks for an
    // object under the key and takes a missing one as an error.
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
using psx::gte_support::JsonValue;

// Works on a string of the caller's, which must be empty at the start and outlive the Reader:
// good() is nothing more than that string being empty. A failed read returns 0, "", false or an
// empty list, so callers need no test after each member.
class Reader {
  public:
    explicit Reader(std::string &error) : error_(error) {}
    bool good() const { return error_.empty(); }

    // Null means that the failure is already noted, so the callers only pick a fallback. An
    // `object` that is no object fails in the same way, which spares the loops over arrays a check
    // of each item's kind.
    const JsonValue *get(const JsonValue &object, const char *key, JsonValue::Kind kind) {
        const JsonValue *v = object.is(JsonValue::object) ? object.find(key) : nullptr;
        if (v == nullptr || !v->is(kind)) {
            fail(std::string("\"") + key + "\" missing or of the wrong type");
            return nullptr;
        }
        return v;
    }
    uint64_t number(const JsonValue &object, const char *key) {
        const JsonValue *v = get(object, key, JsonValue::number);
        // A value below 0 is read as 0, so the cast cannot wrap it into a huge count.
        return v != nullptr && v->as_int() >= 0 ? static_cast<uint64_t>(v->as_int()) : 0;
    }
    // A whole number written as a string of decimal digits.
    uint64_t digits(const JsonValue &object, const char *key) {
        const JsonValue *v = get(object, key, JsonValue::string);
        uint64_t n = 0;
        // 2^64 - 1 has 20 digits, so a longer text is refused before any arithmetic, leading zeros
        // included.
        if (v != nullptr && !v->as_string().empty() && v->as_string().size() <= 20) {
            for (const char c : v->as_string()) {
                // The limit is tested before the multiplication, which could wrap unnoticed. With
                // n = 1844674407370955161 a digit 5 just passes and gives 2^64 - 1; for a digit 6
                // the limit falls to 1844674407370955160 and the text is refused.
                if (c < '0' || c > '9' || n > (~uint64_t{0} - static_cast<uint64_t>(c - '0')) / 10)
                    return fail(std::string("\"") + key + "\" is no whole number"), 0;
                n = n * 10 + static_cast<uint64_t>(c - '0');
            }
        } else if (v != nullptr) {
            fail(std::string("\"") + key + "\" is no whole number");
        }
        return n;
    }
    std::string text(const JsonValue &object, const char *key) {
        const JsonValue *v = get(object, key, JsonValue::string);
        return v != nullptr ? v->as_string() : "";
    }
    bool flag(const JsonValue &object, const char *key) {
        const JsonValue *v = get(object, key, JsonValue::boolean);
        return v != nullptr && v->as_bool();
    }
    std::vector<uint32_t> values(const JsonValue &object, const char *key) {
        std::vector<uint32_t> out;
        if (const JsonValue *v = get(object, key, JsonValue::array)) {
            if (!v->all_numbers())
                return fail(std::string("\"") + key + "\" holds no register values"), out;
            for (const int64_t n : v->numbers()) {
                // Tested before narrowing to 32 bits: 0x100000000 would otherwise come out as 0.
                // The values gathered so far are returned, but the noted failure makes the whole
                // report refused.
                if (n < 0 || n > 0xFFFFFFFF)
                    return fail(std::string("\"") + key + "\" holds no register values"), out;
                out.push_back(static_cast<uint32_t>(n));
            }
        }
        return out;
    }
    // The items of an array of objects or strings (an array of numbers holds none of them).
    std::vector<const JsonValue *> items(const JsonValue &object, const char *key) {
        // The pointers lead into the parsed document, which has to stay alive and unchanged while
        // they are used.
        std::vector<const JsonValue *> out;
        const JsonValue *v = get(object, key, JsonValue::array);
        // The size test lets an empty array through as a list without items, as a report without
        // findings has.
        if (v != nullptr && v->all_numbers() && v->size() > 0)
            fail(std::string("\"") + key + "\" holds numbers alone");
        else if (v != nullptr)
            for (size_t i = 0; i < v->size(); ++i)
                out.push_back(&v->item(i));
        return out;
    }
    template <class E, size_t N>
    E named(const JsonValue &object, const char *key, const char *const (&names)[N]) {
        // On failure this stays the enumerator of value 0, a valid one, so code that runs on with
        // it never holds a value outside its table.
        E e{};
        // After an earlier failure the lookup is skipped. For a missing member, text() has noted
        // that first, so the message says that it is missing and not that its name is unknown.
        if (good() && !from_name(names, text(object, key), e))
            fail(std::string("\"") + key + "\" names nothing known");
        return e;
    }
    void fail(const std::string &why) {
        if (error_.empty())
            error_ = why;
    }
    // A case as write_case writes it; false for {}.
    bool read_case(const JsonValue &object, const char *key, CaseRun &run) {
        const JsonValue *c = get(object, key, JsonValue::object);
        // A missing member and {} both give false, but only the missing one is noted as a failure.
        // For {} the run keeps its defaults.
        if (c == nullptr || c->members().empty())
            return false;
        // The steps are joined into one text, a line each, since parse_trace reads a stream of the
        // lines that trace_text writes. A step that is no string goes in as "?", which leaves the
        // verdict on it to the parser.
        std::string steps;
        for (const JsonValue *step : items(*c, "steps"))
            steps += (step->is(JsonValue::string) ? step->as_string() : "?") + "\n";
        std::istringstream lines(steps);
        std::vector<long> numbers;
        std::string bad;
        // An empty list of steps skips the parser and leaves run.steps empty. The size passed on
        // is the text's length in characters, not the number of steps.
        if (!steps.empty() && !parse_trace(lines, std::string("its ") + key + " case", steps.size(), run.steps, numbers, bad))
            fail(bad);
        run.outcome = named<Outcome::Ended>(*c, "outcome", OUTCOMES);
        run.theirs = values(*c, "theirs");
        run.ours = values(*c, "ours");
        return true;
    }

  private:
    std::string &error_;
};

// Why a report of another format is not read. A member added to a format is
// optional on read, so the name changes only when one is removed or changed:
// a report of gte-check-report/2 is one this checker would misread.
std::string format_refused(const std::string &format) {
    // rfind from position 0 can only match at the start, so this is a prefix test:
    // "gte-check-report/2" is told which format is read here, while an empty or foreign name is
    // told that the text is no report at all.
    if (format.rfind("gte-check-report/", 0) == 0)
        return "its \"format\" is \"" + format + "\", which this gte-check (" + psx_gte_version() +
               ") does not read: it reads \"" + FORMAT + "\"";
    return std::string("not a gte-check JSON report (its \"format\" is not \"") + FORMAT + "\")";
}

} // namespace

// Any member added here needs its counterpart in read_report_json, and one that older reports lack
// needs a test for its presence there. `file` is not written, because reading sets it from the
// name it is given; `strict` and a finding's `again` are not written either and read back as
// false.
std::string report_json(const ReportData &r) {
    JsonWriter json;
    json.begin_object().key("format").value(FORMAT);
    json.key("mode").value(name_of(MODES, r.mode));
    json.key("adapter").value(r.adapter).key("adapter_path").value(r.adapter_path).key("version").value(r.version);
    json.key("adapter_sha256").value(r.adapter_sha256).key("timeout_ms").value(int64_t{r.timeout_ms});
    json.key("seed").value(std::to_string(r.seed)).key("cases_requested").value(std::to_string(r.requested));
    json.key("only").value(r.only).key("shard").value(int64_t{r.shard}).key("shards").value(int64_t{r.shards});
    json.key("merged").value(int64_t{r.merged}).key("has_divider").boolean(r.has_divider);
    json.key("source").value(r.source).key("operations").value(static_cast<int64_t>(r.operations));
    // `planned` can be UNLIMITED, which is 2^64 - 1 and has no place in the int64_t that the plain
    // counts are cast to, hence the string.
    json.key("planned").value(std::to_string(r.planned)).key("out_of_time").boolean(r.out_of_time);
    json.key("cases").value(static_cast<int64_t>(r.cases)).key("differing").value(static_cast<int64_t>(r.differing));
    json.key("not_run").value(static_cast<int64_t>(r.skipped));
    json.key("wide_divisions").value(static_cast<int64_t>(r.wide_divisions));
    json.key("no_read_backs").value(static_cast<int64_t>(r.no_reads));
    json.key("damaged").value(static_cast<int64_t>(r.damaged)).key("damaged_cases").begin_array();
    for (const std::string &d : r.damaged_cases)
        json.value(d);
    json.end_array();
    json.key("memory_growth").value(std::to_string(r.memory.bytes));
    json.key("memory_growth_commands").value(std::to_string(r.memory.commands));
    json.key("table").begin_array();
    // Rows with nothing to show are left out, and reading starts from zeroed rows, so they come
    // back as zeros. The row's name and its number of findings are for other readers of the file:
    // read_report_json takes neither, as both follow from the rest.
    for (const TableRow &t : table_rows(r)) {
        json.begin_object().key("row").value(int64_t{t.row}).key("name").value(row_label(t.row));
        json.key("cases").value(static_cast<int64_t>(t.counts.cases)).key("differ").value(static_cast<int64_t>(t.counts.differing));
        json.key("not_run").value(static_cast<int64_t>(t.counts.skipped)).key("findings").value(static_cast<int64_t>(t.findings));
        json.end_object();
    }
    json.end_array().key("findings").begin_array();
    for (const FindingReport &f : r.findings) {
        json.begin_object().key("label").value(f.label);
        json.key("signature").begin_object().key("kind").value(name_of(KINDS, f.key.judgement));
        json.key("create").boolean(f.key.culprit.create).key("op").value(name_of(OPS, f.key.culprit.action));
        json.key("reg").value(int64_t{f.key.culprit.reg}).key("word").value(int64_t{f.key.culprit.word});
        json.key("signal").value(int64_t{f.key.signal}).key("exit_status").value(int64_t{f.key.exit_status});
        json.end_object();
        json.key("count").value(static_cast<int64_t>(f.count)).key("first_case").value(static_cast<int64_t>(f.first));
        json.key("origin").value(f.origin).key("row").value(int64_t{f.row}).key("noop").boolean(f.noop);
        json.key("divider_note").value(f.divider_note).key("suite_case").value(f.suite_case);
        write_case(json, "smallest", f.smallest, f.has_case);
        // There is no flag for a prelude: having steps is what marks one, so one without steps
        // becomes {}.
        write_case(json, "prelude", f.prelude, !f.prelude.steps.empty());
        json.key("case_file").value(f.case_file).key("json_file").value(f.json_file).key("rerun").value(f.rerun);
        json.end_object();
    }
    json.end_array().end_object();
    return json.text() + "\n";
}

// `r` is untouched as long as the text is not JSON or has another format. Past that point it is
// reset and filled, and it may be left half filled when the result is false.
bool read_report_json(const std::string &text, const std::string &name, ReportData &r, std::string &error) {
    JsonValue doc;
    if (!psx::gte_support::parse_json(text, doc, error)) {
        error = name + ": not JSON (" + error + ")";
        return false;
    }
    // Kept apart from `error`, which may hold text from the caller and would then make good()
    // false from the start.
    std::string why;
    Reader in(why);
    // Checked before any other member, so a report of another format is refused for its format and
    // not for the first member that happens to differ.
    const std::string format = in.text(doc, "format");
    if (format != FORMAT) {
        error = name + ": " + format_refused(format);
        return false;
    }
    // Clears what the caller's object held, so members skipped below as absent have their defaults
    // and not values of a report read earlier.
    r = ReportData{};
    r.mode = in.named<ReportData::Mode>(doc, "mode", MODES);
    r.adapter = in.text(doc, "adapter");
    r.adapter_path = in.text(doc, "adapter_path");
    r.version = in.text(doc, "version");
    r.file = name;
    // Members a report of an earlier 2.x checker lacks: absent, they are not known.
    if (doc.find("adapter_sha256") != nullptr) {
        r.adapter_sha256 = in.text(doc, "adapter_sha256");
        // An empty string passes, as it stands for a hash that is not known. Anything else has to
        // be 64 lower-case digits; upper case is refused.
        if (!r.adapter_sha256.empty() && (r.adapter_sha256.size() != 64 ||
                                          r.adapter_sha256.find_first_not_of("0123456789abcdef") != std::string::npos))
            in.fail("\"adapter_sha256\" is no SHA-256 (64 hex digits)");
    }
    if (doc.find("timeout_ms") != nullptr)
        r.timeout_ms = static_cast<uint32_t>(in.number(doc, "timeout_ms"));
    // The two members are written together, so the first one's presence makes the second required.
    if (doc.find("memory_growth") != nullptr) {
        r.memory.bytes = in.digits(doc, "memory_growth");
        r.memory.commands = in.digits(doc, "memory_growth_commands");
    }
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
    if (doc.find("damaged") != nullptr) // reports before 2.1 have none
        r.damaged = in.number(doc, "damaged");
    for (const JsonValue *row_item : in.items(doc, "table")) {
        const JsonValue &row = *row_item;
        const uint64_t n = in.number(row, "row");
        // The number indexes r.rows, so it is tested first and the loop is left at a bad one. If a
        // row is listed twice, the later entry replaces the earlier.
        if (n >= static_cast<uint64_t>(ROWS)) {
            in.fail("a table row out of range");
            break;
        }
        r.rows[n] = RowCounts{in.number(row, "cases"), in.number(row, "differ"), in.number(row, "not_run")};
    }
    for (const JsonValue *finding : in.items(doc, "findings")) {
        const JsonValue &item = *finding;
        FindingReport f;
        f.label = in.text(item, "label");
        if (const JsonValue *sig = in.get(item, "signature", JsonValue::object)) {
            f.key.judgement = in.named<Judgement>(*sig, "kind", KINDS);
            f.key.culprit.create = in.flag(*sig, "create");
            f.key.culprit.action = in.named<Action>(*sig, "op", OPS);
            f.key.culprit.reg = static_cast<uint8_t>(in.number(*sig, "reg"));
            f.key.culprit.word = static_cast<uint32_t>(in.number(*sig, "word"));
            // Read without get(): when absent or no number they count as 0 and not as a failure,
            // and a negative value keeps its sign, which number() would turn into 0.
            const JsonValue *signal = sig->find("signal"), *status = sig->find("exit_status");
            f.key.signal = signal != nullptr && signal->is(JsonValue::number) ? static_cast<int>(signal->as_int()) : 0;
            f.key.exit_status = status != nullptr && status->is(JsonValue::number) ? static_cast<int>(status->as_int()) : 0;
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
        f.has_case = in.read_case(item, "smallest", f.smallest);
        // The result can be dropped, since a prelude without steps already means that there is
        // none.
        in.read_case(item, "prelude", f.prelude);
        f.case_file = in.text(item, "case_file");
        f.json_file = in.text(item, "json_file");
        f.rerun = in.text(item, "rerun");
        r.findings.push_back(std::move(f));
    }
    // The one place where what the Reader noted becomes the result, so each read has to come
    // before it.
    if (!in.good()) {
        error = name + ": " + why;
        return false;
    }
    return true;
}

} // namespace psx::gte_check
