// The checker's C interface.
#include "engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

bool read_options(const psx_gte_check_options *options, Settings &settings, const char *&captures, const char *&trace,
                  Processes &processes, std::string &error) {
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
    if (captures != nullptr && trace != nullptr) {
        error = "a capture file and a trace cannot be checked in one run";
        return false;
    }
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
int check(const psx_gte_check_options *options, psx_gte_check_summary *summary, Open open) {
    if (summary != nullptr)
        *summary = psx_gte_check_summary{};
    Settings settings;
    Processes processes;
    const char *captures = nullptr, *trace = nullptr;
    std::string error;
    const Output out = output_of(options);
    std::vector<std::unique_ptr<Executor>> theirs;
    if (read_options(options, settings, captures, trace, processes, error)) {
        if (captures != nullptr || trace != nullptr)
            processes.jobs = 1;
        theirs = open(settings, processes, error);
    }
    if (theirs.empty()) {
        out.message(error);
        return PSX_GTE_CHECK_BAD_INPUT;
    }
    Engine engine(std::move(theirs), settings, out);
    const int status = captures != nullptr ? engine.captures(captures)
                       : trace != nullptr  ? engine.trace(trace)
                                           : engine.generated();
    if (summary != nullptr)
        *summary = engine.summary();
    return status;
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
    options->jobs = 0;
    options->adapter_output = nullptr;
}

int psx_gte_check_run(const psx_gte_check_impl *impl, const psx_gte_check_options *options,
                      psx_gte_check_summary *summary) {
    return check(options, summary, [impl](const Settings &, const Processes &, std::string &error) {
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
    return check(options, summary, [path](const Settings &settings, const Processes &processes, std::string &error) {
        std::vector<std::unique_ptr<Executor>> theirs;
        if (path == nullptr) {
            error = "no adapter given";
            return theirs;
        }
        const auto output = std::make_shared<const ChildOutput>(processes.output);
        if (output->fd() < 0 && processes.output != nullptr) {
            error = std::string("cannot write ") + processes.output + ": " + output->error();
            return theirs;
        }
        const uint32_t jobs = processes.jobs != 0 ? processes.jobs : std::max(1u, std::thread::hardware_concurrency());
        for (uint32_t j = 0; j < jobs; ++j) {
            auto executor = child_process(path, settings.timeout_ms, output, error);
            if (executor == nullptr) {
                error = std::string("adapter ") + path + ": " + error;
                theirs.clear();
                break;
            }
            theirs.push_back(std::move(executor));
        }
        return theirs;
    });
}

} // extern "C"
