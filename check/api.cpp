// The checker's C interface: the options read, a run (engine.h) or a merge
// (report/merge.h), and what both end with, the results delivered.
#include "engine.h"
#include "report/merge.h"
#include "report/report_json.h"
#include "report/report_text.h"
#include "report/saved_cases.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <system_error>
#include <thread>

using namespace psx::gte_check;

namespace {

// Where text goes when the caller gives no output function.
void standard_output(void *, int stream, const char *text) {
    if (stream == PSX_GTE_CHECK_REPORT)
        std::fputs(text, stdout);
    else if (stream == PSX_GTE_CHECK_MESSAGE)
        std::fputs(text, stderr);
}

// The fields of version 1 of the options, all a caller must have set.
constexpr uint32_t OPTIONS_V1 = static_cast<uint32_t>(offsetof(psx_gte_check_options, output_user) + sizeof(void *));

// Whether the caller's options struct is large enough to hold a later field.
#define PSX_GTE_CHECK_HAS_FIELD_(options, field)                                                                   \
    ((options)->size >= offsetof(psx_gte_check_options, field) + sizeof((options)->field))

// How a run reaches the implementation: how many processes, and where their output goes.
struct Processes {
    uint32_t jobs = 0;               // 0: one per core
    const char *output = nullptr;    // null: discarded
};

// Where the results go besides the report: saved cases, the JSON report.
struct Results {
    const char *save_dir = nullptr;
    const char *json = nullptr;
    std::string program = "gte-check";
};

// Reads the results' options (the fields a caller's struct holds).
bool read_results(const psx_gte_check_options *options, Results &results, std::string &error) {
    if (PSX_GTE_CHECK_HAS_FIELD_(options, save_dir))
        results.save_dir = options->save_dir;
    if (PSX_GTE_CHECK_HAS_FIELD_(options, json))
        results.json = options->json;
    if (PSX_GTE_CHECK_HAS_FIELD_(options, program) && options->program != nullptr)
        results.program = options->program;
    // Where the results go must take them before anything runs; a folder
    // made to see that goes again, so that a run without findings leaves none.
    if (results.save_dir != nullptr) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path existing = fs::absolute(results.save_dir, ec);
        while (!existing.empty() && !fs::exists(existing, ec) && existing.has_parent_path() && existing != existing.parent_path())
            existing = existing.parent_path();
        fs::create_directories(results.save_dir, ec);
        if (ec || !fs::is_directory(results.save_dir)) {
            error = std::string("cannot save cases in ") + results.save_dir + ": " +
                    (ec ? ec.message() : std::string("not a folder"));
            return false;
        }
        for (fs::path made = fs::absolute(results.save_dir, ec); made != existing && made.has_parent_path(); made = made.parent_path())
            fs::remove(made, ec); // only an empty folder goes
    }
    if (results.json != nullptr && !std::ofstream(results.json)) {
        error = std::string("cannot write ") + results.json;
        return false;
    }
    return true;
}

// Saves the cases, writes the JSON report and the text: what every run and a merge end with.
int deliver(ReportData &report, int status, const Results &results, uint32_t show, const Output &out,
            psx_gte_check_summary *summary) {
    std::string error;
    if (results.save_dir != nullptr && !save_cases(report, results.save_dir, results.program, error)) {
        out.message(error);
        return PSX_GTE_CHECK_BAD_INPUT;
    }
    if (results.json != nullptr) {
        std::ofstream file(results.json, std::ios::binary);
        file << report_json(report);
        if (!file.flush()) {
            out.message(std::string("cannot write ") + results.json);
            return PSX_GTE_CHECK_BAD_INPUT;
        }
    }
    out.report(report_text(report, show));
    if (summary != nullptr) {
        summary->cases = report.cases;
        summary->differing = report.differing;
        summary->findings = static_cast<uint32_t>(report.findings.size());
    }
    return status;
}

bool read_options(const psx_gte_check_options *options, Settings &settings, const char *&captures, const char *&trace,
                  const char *&suite, Processes &processes, std::string &error) {
    if (options == nullptr) {
        error = "no options given";
        return false;
    }
    if (options->size < OPTIONS_V1) {
        error = "the options are not set up (call psx_gte_check_options_init first)";
        return false;
    }
    settings.seed = options->seed;
    settings.cases = options->cases;
    settings.seconds = options->seconds;
    settings.show = options->show;
    settings.timeout_ms = options->timeout_ms != 0 ? options->timeout_ms : 1;
    captures = options->captures;
    trace = options->trace;
    if (PSX_GTE_CHECK_HAS_FIELD_(options, jobs))
        processes.jobs = options->jobs;
    if (PSX_GTE_CHECK_HAS_FIELD_(options, adapter_output))
        processes.output = options->adapter_output;
    if (PSX_GTE_CHECK_HAS_FIELD_(options, suite))
        suite = options->suite;
    if (PSX_GTE_CHECK_HAS_FIELD_(options, max_input_size) && options->max_input_size != 0)
        settings.max_input = options->max_input_size;
    if (PSX_GTE_CHECK_HAS_FIELD_(options, strict))
        settings.strict = options->strict != 0;
    if ((captures != nullptr) + (trace != nullptr) + (suite != nullptr) > 1) {
        error = "a capture file, a suite file and a trace cannot be checked in one run";
        return false;
    }
    if (PSX_GTE_CHECK_HAS_FIELD_(options, shard_count) && (options->shard_count != 0 || options->shard_index != 0)) {
        if (options->shard_count == 0 || options->shard_index < 1 || options->shard_index > options->shard_count) {
            error = "--shard K/N: K must be 1 to N (this is " + std::to_string(options->shard_index) + "/" +
                    std::to_string(options->shard_count) + ")";
            return false;
        }
        if (captures != nullptr || trace != nullptr || suite != nullptr) {
            error = "--shard splits a run's generated cases; a capture file, a suite file or a trace is checked whole";
            return false;
        }
        settings.shard = options->shard_index;
        settings.shards = options->shard_count;
    }
    if (options->only != nullptr)
        settings.only_text = options->only;
    std::string bad;
    if (options->only != nullptr && !psx::gte_support::parse_selection(options->only, settings.only, bad)) {
        error = "--only: \"" + bad + "\" is no command (a mnemonic, an opcode 0x00-0x40 or UNR)";
        return false;
    }
    if (options->only != nullptr && options->only[0] != '\0' && settings.only.none()) {
        error = "--only: the list names no command";
        return false;
    }
    return true;
}

// The caller's output, once its options can be trusted that far.
Output output_of(const psx_gte_check_options *options) {
    if (options == nullptr || options->size < OPTIONS_V1 || options->output == nullptr)
        return Output(standard_output, nullptr);
    return Output(options->output, options->output_user);
}

// Reads the options, opens the implementation with `open` (no executor,
// with a message in `error`, when it cannot be checked) and runs the check.
// `open` gets how many executors the run can use (a capture file or a trace
// runs one case after another: one).
template <class Open>
int check(const psx_gte_check_options *options, psx_gte_check_summary *summary, const char *adapter_path, Open open) {
    if (summary != nullptr)
        *summary = psx_gte_check_summary{};
    Settings settings;
    Processes processes;
    Results results;
    const char *captures = nullptr, *trace = nullptr, *suite = nullptr;
    std::string error;
    const Output out = output_of(options);
    std::vector<std::unique_ptr<Executor>> theirs;
    if (read_options(options, settings, captures, trace, suite, processes, error) && read_results(options, results, error)) {
        if (captures != nullptr || trace != nullptr || suite != nullptr)
            processes.jobs = 1;
        settings.adapter_path = adapter_path != nullptr ? adapter_path : "";
        theirs = open(settings, processes, error);
    }
    if (theirs.empty()) {
        out.message(error);
        return PSX_GTE_CHECK_BAD_INPUT;
    }
    // What ends a run before its report (in this thread or a job's) is a message, never a finding.
    const std::string adapter = adapter_path != nullptr ? std::string("adapter ") + adapter_path + ": " : "";
    try {
        Engine engine(std::move(theirs), settings, out);
        ReportData report;
        const int status = captures != nullptr ? engine.captures(captures, false, report)
                           : suite != nullptr  ? engine.captures(suite, true, report)
                           : trace != nullptr  ? engine.trace(trace, report)
                                               : engine.generated(report);
        if (status == PSX_GTE_CHECK_BAD_INPUT)
            return status;
        report.strict = settings.strict;
        const bool leaks = settings.strict && report.memory.bytes > MEMORY_GROWTH_SHOWN;
        const int delivered =
            deliver(report, leaks ? PSX_GTE_CHECK_DIFFERENT : status, results, settings.show, out, summary);
        if (report.damaged_cases.empty() || delivered == PSX_GTE_CHECK_BAD_INPUT)
            return delivered;
        if (report.damaged == 0)
            out.message(report.source + ": damaged outside its cases (named in the report): the file may not hold all "
                        "it was sent with");
        else
            out.message(report.source + ": " + count_of(report.damaged, "damaged case") +
                        " (named in the report), not run: the file cannot vouch for " +
                        (report.damaged == 1 ? "its" : "their") + " lines");
    } catch (const std::bad_alloc &) {
        out.message("out of memory while running");
    } catch (const RunError &e) {
        out.message(adapter + e.what());
    } catch (const std::system_error &e) {
        out.message(std::string("out of resources while running: ") + e.what()); // a thread that could not start, say
    }
    return PSX_GTE_CHECK_BAD_INPUT;
}

} // namespace

extern "C" {

void psx_gte_check_options_init(psx_gte_check_options *options) {
    std::memset(options, 0, sizeof *options);
    options->size = sizeof *options;
    const Settings defaults;
    options->show = defaults.show;
    options->seed = defaults.seed;
    options->cases = defaults.cases;
    options->timeout_ms = defaults.timeout_ms;
}

int psx_gte_check_run(const psx_gte_check_impl *impl, const psx_gte_check_options *options,
                      psx_gte_check_summary *summary) {
    return check(options, summary, nullptr, [impl](const Settings &, const Processes &, std::string &error) {
        std::vector<std::unique_ptr<Executor>> theirs;
        error = impl == nullptr ? validate(impl) : usable(*impl);
        if (!error.empty())
            error = "the implementation cannot be checked: " + error;
        else
            theirs.push_back(in_process(*impl)); // in the caller's thread only: it may not be safe on others
        return theirs;
    });
}

int psx_gte_check_run_adapter(const char *path, const psx_gte_check_options *options,
                              psx_gte_check_summary *summary) {
    return check(options, summary, path, [path](const Settings &settings, const Processes &processes, std::string &error) {
        std::vector<std::unique_ptr<Executor>> theirs;
        if (path == nullptr) {
            error = "no adapter given";
            return theirs;
        }
        const ChildOutput output(processes.output); // the launcher keeps a copy of its own
        if (output.fd() < 0 && processes.output != nullptr) {
            error = std::string("cannot write ") + processes.output + ": " + output.error();
            return theirs;
        }
        const uint32_t jobs = processes.jobs != 0 ? processes.jobs : std::max(1u, std::thread::hardware_concurrency());
        theirs = child_processes(path, jobs, settings.timeout_ms, output, error);
        if (theirs.empty())
            error = std::string("adapter ") + path + ": " + error;
        return theirs;
    });
}

int psx_gte_check_merge(const char *const *reports, size_t count, const psx_gte_check_options *options,
                        psx_gte_check_summary *summary) {
    if (summary != nullptr)
        *summary = psx_gte_check_summary{};
    const Output out = output_of(options);
    Settings settings;
    Processes processes;
    Results results;
    const char *captures = nullptr, *trace = nullptr, *suite = nullptr;
    std::string error;
    std::vector<ReportData> shards;
    bool good = read_options(options, settings, captures, trace, suite, processes, error) && read_results(options, results, error);
    if (good && (reports == nullptr || count == 0)) {
        error = "--merge: no report given";
        good = false;
    }
    for (size_t i = 0; good && i < count; ++i) {
        shards.emplace_back();
        try {
            std::string text;
            good = psx::gte_support::read_input_file(reports[i], settings.max_input, text, error) &&
                   read_report_json(text, reports[i], shards.back(), error);
        } catch (const std::bad_alloc &) {
            shards.clear();
            error = std::string("out of memory while reading ") + reports[i];
            good = false;
        }
    }
    ReportData merged;
    if (good && !merge_reports(std::move(shards), merged, error))
        error = "--merge: " + error;
    else if (good)
        return deliver(merged, merged.findings.empty() ? PSX_GTE_CHECK_SAME : PSX_GTE_CHECK_DIFFERENT, results,
                       settings.show, out, summary);
    out.message(error);
    return PSX_GTE_CHECK_BAD_INPUT;
}

} // extern "C"
