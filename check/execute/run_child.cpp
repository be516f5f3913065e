// Runs an adapter library in child processes, which a launcher process
// starts. The cases and their results travel through shared memory; a socket
// carries "run" and "done" and tells the checker when the child dies. A child
// that stops making progress for longer than the timeout is killed and its
// case reported as a hang.
#include "execute/executor.h"

#if defined(__unix__) || defined(__APPLE__)

#include "execute/launcher.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PSX_GTE_CHECK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define PSX_GTE_CHECK_SANITIZED 1
#endif
#endif

namespace psx::gte_check {
namespace {

constexpr uint64_t MEMORY_BASELINE_COMMANDS = 1000; // after them a child's memory is its working size

// A process's resident memory of its own in bytes (/proc/PID/statm: resident
// less shared, so neither the trips' shared region nor libraries' pages), or
// -1 where that is not known.
long long resident_bytes(pid_t pid) {
#if defined(PSX_GTE_CHECK_SANITIZED)
    (void)pid;
    return -1; // a sanitizer's own shadow and quarantine grow with the run
#else
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
    FILE *f = std::fopen(path, "r");
    if (f == nullptr)
        return -1;
    unsigned long long size = 0, resident = 0, shared = 0;
    const bool read = std::fscanf(f, "%llu %llu %llu", &size, &resident, &shared) == 3 && shared <= resident;
    std::fclose(f);
    const long page = ::sysconf(_SC_PAGESIZE);
    return read && page > 0 ? static_cast<long long>((resident - shared) * static_cast<unsigned long long>(page)) : -1;
#endif
}

class ChildProcess final : public Executor {
  public:
    ChildProcess(std::shared_ptr<Launcher> launcher, size_t slot, uint32_t timeout_ms)
        : launcher_(std::move(launcher)), slot_(slot), shared_(launcher_->slot(slot)), timeout_ms_(timeout_ms) {}
    ~ChildProcess() override { stop(false); }

    bool start(std::string &error) { return begin(error) && loaded(error); }

    // Starts the child; loaded() then waits for it to load the adapter (children load side by side).
    bool begin(std::string &error) {
        pid_t pid = -1;
        int fd = -1;
        if (!launcher_->spawn(slot_, pid, fd, error))
            return false;
        fd_ = fd;
        pid_ = pid;
        commands_ = 0;
        baseline_ = -1;
        return true;
    }

    bool loaded(std::string &error) {
        char kind = 0;
        uint32_t length = 0;
        std::string text;
        const int load_ms = 10000 > static_cast<int>(timeout_ms_) ? 10000 : static_cast<int>(timeout_ms_);
        if (receive_all(fd_, &kind, 1, load_ms) && receive_all(fd_, &length, sizeof length, load_ms) && length < 65536) {
            text.resize(length);
            if (!receive_all(fd_, text.data(), length, load_ms))
                kind = 0;
        } else {
            kind = 0;
        }
        if (kind == MSG_LOADED && !text.empty()) {
            has_divider_ = text[0] == '1';
            name_ = text.substr(1);
            return true;
        }
        bool killed = false;
        const int status = stop(kind != MSG_FAILED, &killed);
        if (kind == MSG_FAILED)
            error = text;
        else if (killed)
            error = "it did not finish loading within " + std::to_string(load_ms / 1000) + " s";
        else if (status >= 0 && WIFSIGNALED(status))
            error = "it crashed while loading (signal " + std::to_string(WTERMSIG(status)) + ")";
        else if (status >= 0 && WIFEXITED(status))
            error = "it exited while loading (status " + std::to_string(WEXITSTATUS(status)) + ")";
        else
            error = "it did not finish loading";
        return false;
    }

    void submit(const Batch &batch, size_t first) override {
        batch_ = &batch;
        first_ = first;
        outcomes_.assign(batch.size(), Outcome{});
        running_ = false;
        if (first >= batch.size())
            return;
        if (batch.ops.size() > TRIP_OPS || batch.size() > TRIP_CASES || batch.values() > TRIP_VALUES) {
            std::fprintf(stderr, "gte-check: internal error: a trip larger than the shared region\n");
            std::abort(); // the session packs trips within it
        }
        if (pid_ < 0) {
            // It loaded before, and nothing of its own has run since it ended:
            // a new child that does not load is no case's doing.
            std::string error;
            if (!start(error))
                throw RunError("it did not start again after its last crash or hang: " + error);
        }
        if (first == 0) { // a continued batch is in place already
            std::memcpy(shared_->starts, batch.starts.data(), batch.starts.size() * sizeof(uint32_t));
            std::memcpy(shared_->out_starts, batch.out_starts.data(), batch.out_starts.size() * sizeof(uint32_t));
            std::memcpy(shared_->ops, batch.ops.data(), batch.ops.size() * sizeof(Op));
        }
        shared_->first = static_cast<uint32_t>(first);
        shared_->end = static_cast<uint32_t>(batch.size());
        shared_->case_index.store(static_cast<uint32_t>(first), std::memory_order_relaxed);
        shared_->op_index.store(0, std::memory_order_relaxed);
        // A child that is gone already is seen in wait(), as when it dies in a case.
        send_all(fd_, &MSG_RUN, 1);
        running_ = true;
    }

    const uint32_t *wait(std::vector<Outcome> &outcomes) override {
        if (running_)
            finish(*batch_);
        running_ = false;
        outcomes = outcomes_;
        return shared_->out;
    }

    const std::string &name() const override { return name_; }
    bool has_divider() const override { return has_divider_; }
    MemoryGrowth memory_growth() const override { return grown_; }

  private:
    // Waits for "done", a death or a stall.
    void finish(const Batch &b) {
        using clock = std::chrono::steady_clock;
        uint32_t seen_case = ~0u, seen_op = ~0u;
        auto last_change = clock::now();
        for (;;) {
            pollfd pfd{fd_, POLLIN, 0};
            const int ready = ::poll(&pfd, 1, 20);
            if (ready > 0) {
                char reply = 0;
                const ssize_t r = ::recv(fd_, &reply, 1, 0);
                if (r < 0 && errno == EINTR)
                    continue;
                if (r == 1 && reply == MSG_DONE) {
                    for (size_t c = first_; c < b.size(); ++c)
                        outcomes_[c].ended = Outcome::ran;
                    sample_memory(b);
                    return;
                }
                stopped(b, Outcome::crashed, stop(false)); // the socket closed: the child is gone
                return;
            }
            const uint32_t c = shared_->case_index.load(std::memory_order_relaxed);
            const uint32_t o = shared_->op_index.load(std::memory_order_relaxed);
            if (c != seen_case || o != seen_op) {
                seen_case = c, seen_op = o;
                last_change = clock::now();
            } else if (clock::now() - last_change > std::chrono::milliseconds(timeout_ms_)) {
                stopped(b, Outcome::hung, stop(true));
                return;
            }
        }
    }

    void stopped(const Batch &b, Outcome::Ended ended, int status) {
        if (status == Launcher::GONE)
            throw RunError("the process that starts its child processes has ended");
        const uint32_t c = shared_->case_index.load(std::memory_order_relaxed);
        for (size_t i = first_; i < c && i < b.size(); ++i)
            outcomes_[i].ended = Outcome::ran;
        if (c >= b.size())
            return;
        Outcome &o = outcomes_[c];
        o.ended = ended;
        o.op = shared_->op_index.load(std::memory_order_relaxed);
        if (ended == Outcome::crashed) {
            o.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            o.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
        }
    }

    // The child's resident memory after a batch: the first sample after its
    // first 1,000 commands is its working size, and each later one says how
    // far it has grown since.
    void sample_memory(const Batch &b) {
        for (uint32_t i = b.starts[first_]; i < b.starts[b.size()]; ++i)
            commands_ += b.ops[i].action == Action::command ? 1 : 0;
        if (commands_ < MEMORY_BASELINE_COMMANDS)
            return;
        const long long now = resident_bytes(pid_);
        if (now < 0)
            return;
        if (baseline_ < 0) {
            baseline_ = now;
            baseline_commands_ = commands_;
        } else if (now - baseline_ > static_cast<long long>(grown_.bytes)) {
            grown_ = MemoryGrowth{static_cast<uint64_t>(now - baseline_), commands_ - baseline_commands_};
        }
    }

    // Ends the child and returns its wait status (Launcher::GONE when that
    // cannot be known). Closing the socket ends a healthy child; one that is
    // stuck is killed at once or after a moment (`killed` says which).
    int stop(bool kill_now, bool *killed = nullptr) {
        if (pid_ < 0)
            return Launcher::NOT_YET;
        Launcher::close_kept(fd_);
        fd_ = -1;
        int status = kill_now ? Launcher::NOT_YET : launcher_->status(pid_, 200);
        if (status == Launcher::NOT_YET) {
            launcher_->kill(pid_);
            status = launcher_->status(pid_, -1);
            if (killed != nullptr)
                *killed = true;
        }
        pid_ = -1;
        return status;
    }

    std::shared_ptr<Launcher> launcher_;
    size_t slot_;
    Shared *shared_;
    uint32_t timeout_ms_;
    int fd_ = -1;
    pid_t pid_ = -1;
    std::string name_;
    bool has_divider_ = false;
    const Batch *batch_ = nullptr;
    size_t first_ = 0;
    bool running_ = false;
    std::vector<Outcome> outcomes_;
    uint64_t commands_ = 0, baseline_commands_ = 0; // run by this child, and when its working size was taken
    long long baseline_ = -1;                       // its working size, once taken
    MemoryGrowth grown_;                            // the most any of its children grew
};

} // namespace

ChildOutput::ChildOutput(const char *path) {
    fd_ = ::open(path != nullptr ? path : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0)
        error_ = std::strerror(errno);
}

ChildOutput::~ChildOutput() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::vector<std::unique_ptr<Executor>> child_processes(const std::string &path, uint32_t jobs, uint32_t timeout_ms,
                                                       const ChildOutput &output, std::string &error) {
    std::vector<std::unique_ptr<Executor>> children;
    if (::access(path.c_str(), F_OK) != 0) {
        error = "no such file";
        return children;
    }
    // dlopen searches the library path for a bare name; a file name given here means this file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    const std::shared_ptr<Launcher> launcher = Launcher::start(jobs, file, output.fd(), error);
    if (launcher == nullptr)
        return children;
    std::vector<std::unique_ptr<ChildProcess>> started;
    for (uint32_t j = 0; j < jobs; ++j) {
        started.push_back(std::make_unique<ChildProcess>(launcher, j, timeout_ms));
        if (!started.back()->begin(error))
            return children;
    }
    for (auto &child : started) {
        if (!child->loaded(error)) {
            children.clear();
            break;
        }
        children.push_back(std::move(child));
    }
    return children;
}

} // namespace psx::gte_check

#else

namespace psx::gte_check {

ChildOutput::ChildOutput(const char *) { error_ = "no child processes on this host"; }
ChildOutput::~ChildOutput() = default;

std::vector<std::unique_ptr<Executor>> child_processes(const std::string &, uint32_t, uint32_t, const ChildOutput &,
                                                       std::string &error) {
    error = "loading an adapter in a child process needs POSIX processes and dynamic loading, which this host lacks";
    return {};
}

} // namespace psx::gte_check

#endif
