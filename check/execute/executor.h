// Where the implementation under test runs: in this process, or in a child
// process that a crash or a hang cannot take the checker down with.
#ifndef PSX_GTE_CHECK_EXECUTOR_H
#define PSX_GTE_CHECK_EXECUTOR_H

#include "cases/program.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace psx::gte_check {

// What one trip to the implementation holds at most: the child process's
// shared region is this large (its pages are touched only as trips fill them).
inline constexpr size_t TRIP_OPS = size_t{1} << 22;
inline constexpr size_t TRIP_VALUES = size_t{1} << 23;
inline constexpr size_t TRIP_CASES = size_t{1} << 18;

// Cases packed for one trip to the implementation.
struct Batch {
    std::vector<Op> ops;
    std::vector<uint32_t> starts{0};     // case i is ops[starts[i], starts[i + 1])
    std::vector<uint32_t> out_starts{0}; // its values are out[out_starts[i], out_starts[i + 1])

    size_t size() const { return starts.size() - 1; }
    size_t values() const { return out_starts.back(); }
    void add(const std::vector<Op> &case_ops) {
        ops.insert(ops.end(), case_ops.begin(), case_ops.end());
        starts.push_back(static_cast<uint32_t>(ops.size()));
        out_starts.push_back(static_cast<uint32_t>(out_starts.back() + yields(case_ops)));
    }
    void clear() {
        ops.clear();
        starts.assign(1, 0);
        out_starts.assign(1, 0);
    }
};

// What keeps a run from going on, outside the implementation's cases: a
// child process that cannot be started again, say. The run ends with its
// message, and nothing it has seen is called a finding.
class RunError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How much a child process's resident memory grew: from the end of the first
// batch after its first 1,000 commands, over the commands after them.
struct MemoryGrowth {
    uint64_t bytes = 0, commands = 0;
};

// How a case's run on the implementation ended.
struct Outcome {
    enum Ended : uint8_t { not_run, ran, crashed, hung };
    Ended ended = not_run;
    int signal = 0;      // crashed: the signal, 0 when the process exited instead
    int exit_status = 0; // crashed without a signal: the status it exited with
    uint32_t op = 0;     // crashed or hung: the op it was in (the case's op count: in destroy)
};

class Executor {
  public:
    virtual ~Executor() = default;
    // Starts running the batch's cases from `first`, in order; the batch must
    // stay alive until wait(). Stops after a case that crashes or hangs.
    // A `first` above 0 continues the batch of the last submit, unchanged.
    virtual void submit(const Batch &batch, size_t first) = 0;
    // Finishes: outcomes gets one entry per case of the batch, and the
    // returned values (as the batch lays them out) are valid for the cases
    // that ran, until the next submit.
    virtual const uint32_t *wait(std::vector<Outcome> &outcomes) = 0;
    virtual const std::string &name() const = 0;
    virtual bool has_divider() const = 0;
    // The largest growth of one of its processes so far (none in this process).
    virtual MemoryGrowth memory_growth() const { return {}; }
};

// Calls the implementation directly.
std::unique_ptr<Executor> in_process(const psx_gte_check_impl &impl);

// Where child processes' standard output and error go: a file (created or
// emptied) or, for a null path, nowhere.
class ChildOutput {
  public:
    explicit ChildOutput(const char *path);
    ~ChildOutput();
    ChildOutput(const ChildOutput &) = delete;
    ChildOutput &operator=(const ChildOutput &) = delete;
    int fd() const { return fd_; }
    const std::string &error() const { return error_; } // why it could not be opened: fd() is then -1

  private:
    int fd_ = -1;
    std::string error_;
};

// How long a child process may go without progress before it counts as hung, unless told.
inline constexpr uint32_t DEFAULT_TIMEOUT_MS = 1000;

// Loads an adapter library in `jobs` child processes whose standard output
// and error go to `output`. On failure returns none and sets `error` to a
// one-line message. Called before the run starts a thread.
std::vector<std::unique_ptr<Executor>> child_processes(const std::string &path, uint32_t jobs, uint32_t timeout_ms,
                                                       const ChildOutput &output, std::string &error);

// Why an implementation cannot be checked, or "" when it can.
std::string validate(const psx_gte_check_impl *impl);
// The same, then whether its create() makes a coprocessor.
std::string usable(const psx_gte_check_impl &impl);

// Runs the batch's cases on this model.
void run_model(const Batch &batch, size_t first, std::vector<uint32_t> &out);

} // namespace psx::gte_check

#endif
