// Runs an adapter library in a child process. The cases and their results
// travel through shared memory; a socket carries "run" and "done" and tells
// the parent when the child dies. A child that stops making progress for
// longer than the timeout is killed and its case reported as a hang.
#include "executor.h"

#if defined(__unix__) || defined(__APPLE__)

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace psx::gte_check {
namespace {

struct Shared {
    std::atomic<uint32_t> case_index; // the case the child is running
    std::atomic<uint32_t> op_index;   // the op within it
    uint32_t first, end;              // cases to run
    uint32_t starts[TRIP_CASES + 1];
    uint32_t out_starts[TRIP_CASES + 1];
    Op ops[TRIP_OPS];
    uint32_t out[TRIP_VALUES];
};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "progress counters are shared between processes");

#if !defined(MSG_NOSIGNAL) // where send() has no such flag, the socket says the same (SO_NOSIGPIPE)
#define MSG_NOSIGNAL 0
#endif

// Messages on the socket: one byte, and for load results a text after it.
constexpr char MSG_RUN = 'R', MSG_DONE = 'D', MSG_LOADED = 'L', MSG_FAILED = 'F';

bool send_all(int fd, const void *data, size_t n) {
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool send_message(int fd, char kind, const std::string &text) {
    const uint32_t length = static_cast<uint32_t>(text.size());
    return send_all(fd, &kind, 1) && send_all(fd, &length, sizeof length) && send_all(fd, text.data(), text.size());
}

// Reads exactly n bytes, waiting at most timeout_ms in all; false on end of
// file, error or timeout.
bool receive_all(int fd, void *data, size_t n, int timeout_ms) {
    char *p = static_cast<char *>(data);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (n > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) // a signal for the host: wait on for what is left
            continue;
        if (ready <= 0)
            return false;
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// The parent's ends of every child's socket: a new child closes those of the
// others, so that closing one tells that child alone to end.
std::mutex parent_ends_lock;
std::set<int> parent_ends;

// An ELF file's class, byte order and machine, "" for another kind of file.
std::string elf_target(const std::string &path) {
    unsigned char h[20] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char *>(h), sizeof h) || std::memcmp(h, "\x7f" "ELF", 4) != 0)
        return "";
    const unsigned machine = h[5] == 2 ? h[18] << 8 | h[19] : h[19] << 8 | h[18];
    const struct {
        unsigned number;
        const char *name;
    } names[] = {{3, "x86"}, {8, "MIPS"}, {20, "PowerPC"}, {21, "64-bit PowerPC"}, {22, "s390"}, {40, "ARM"},
                 {62, "x86-64"}, {183, "AArch64"}, {243, "RISC-V"}, {258, "LoongArch"}};
    std::string name = "machine " + std::to_string(machine);
    for (const auto &n : names)
        if (n.number == machine)
            name = n.name;
    return name + (h[4] == 1 ? ", 32-bit" : ", 64-bit") + (h[5] == 2 ? ", big-endian" : ", little-endian");
}

// Why a library that does not load may not: built for another processor than this checker.
std::string other_architecture(const std::string &path) {
    static const char in_this_file = 0;
    Dl_info self{};
    if (::dladdr(&in_this_file, &self) == 0 || self.dli_fname == nullptr)
        return "";
    const std::string theirs = elf_target(path), ours = elf_target(self.dli_fname);
    if (theirs.empty() || ours.empty() || theirs == ours)
        return "";
    return "it is built for another architecture (" + theirs + "); this checker is " + ours;
}

// The child: loads the adapter, says what it found, then runs batches until the socket closes.
[[noreturn]] void child_main(int fd, Shared *shared, const std::string &path, int output,
                             const std::vector<int> &others) {
    const rlimit no_core{0, 0}; // a crash is expected here: no core file for each
    ::setrlimit(RLIMIT_CORE, &no_core);
    // A crash ends the child by its signal, even where this process had handlers (a sanitizer's, say).
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP})
        ::signal(sig, SIG_DFL);
    for (const int other : others)
        ::close(other);
    // What the implementation prints goes to the file asked for, or nowhere: never into the report.
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    void *library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char *why = ::dlerror();
        const std::string foreign = other_architecture(path);
        send_message(fd, MSG_FAILED,
                     !foreign.empty() ? foreign : std::string("cannot load it: ") + (why != nullptr ? why : "unknown error"));
        ::_exit(0);
    }
    void *symbol = ::dlsym(library, PSX_GTE_CHECK_ADAPTER_SYMBOL);
    if (symbol == nullptr) {
        // psx_gte_check_adapter() declared in C++ without extern "C" (the Itanium ABI's name for it).
        const bool mangled = ::dlsym(library, "_Z21psx_gte_check_adapterv") != nullptr;
        send_message(fd, MSG_FAILED,
                     mangled ? "it exports " PSX_GTE_CHECK_ADAPTER_SYMBOL " with C++ linkage only "
                               "(_Z21psx_gte_check_adapterv): declare it extern \"C\""
                             : "it does not export " PSX_GTE_CHECK_ADAPTER_SYMBOL);
        ::_exit(0);
    }
    psx_gte_check_adapter_fn adapter;
    static_assert(sizeof adapter == sizeof symbol, "a function pointer fits a data pointer where dlsym exists");
    std::memcpy(&adapter, &symbol, sizeof adapter);
    const psx_gte_check_impl *impl = adapter();
    const std::string why = impl == nullptr ? "its " PSX_GTE_CHECK_ADAPTER_SYMBOL "() returned null" : usable(*impl);
    if (!why.empty()) {
        send_message(fd, MSG_FAILED, why);
        ::_exit(0);
    }
    const std::string name = impl->name != nullptr ? impl->name : "(unnamed)";
    send_message(fd, MSG_LOADED, std::string(impl->unr_divide != nullptr ? "1" : "0") + name);
    for (;;) {
        char request = 0;
        if (::recv(fd, &request, 1, 0) != 1 || request != MSG_RUN)
            ::_exit(0);
        for (uint32_t c = shared->first; c < shared->end; ++c) {
            shared->case_index.store(c, std::memory_order_relaxed);
            const uint32_t begin = shared->starts[c];
            run_ops(*impl, shared->ops + begin, shared->starts[c + 1] - begin, shared->out + shared->out_starts[c],
                    [&](size_t i) { shared->op_index.store(static_cast<uint32_t>(i), std::memory_order_relaxed); });
        }
        if (!send_all(fd, &MSG_DONE, 1))
            ::_exit(0);
    }
}

class ChildProcess final : public Executor {
  public:
    ChildProcess(std::string path, uint32_t timeout_ms, std::shared_ptr<const ChildOutput> output)
        : path_(std::move(path)), timeout_ms_(timeout_ms), output_(std::move(output)) {}
    ~ChildProcess() override {
        stop(false);
        if (shared_ != nullptr)
            ::munmap(shared_, sizeof(Shared));
    }

    bool start(std::string &error) {
        if (shared_ == nullptr) {
            void *p = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE,
                             -1, 0);
            if (p == MAP_FAILED) {
                error = std::string("cannot map shared memory: ") + std::strerror(errno);
                return false;
            }
            shared_ = static_cast<Shared *>(p);
        }
        std::fflush(nullptr); // nothing buffered may be written twice
        // The pair is made, forked and its child end closed here under the
        // lock, so that no other thread's child inherits an end of it: that
        // copy would keep the socket open past this child's crash, which would
        // then look like a hang.
        std::unique_lock<std::mutex> ends(parent_ends_lock);
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
            error = std::string("cannot create a socket pair: ") + std::strerror(errno);
            return false;
        }
#if defined(SO_NOSIGPIPE)
        const int on = 1; // a write to a dead child's socket fails instead of ending this process
        for (const int fd : fds)
            ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
        const std::vector<int> others(parent_ends.begin(), parent_ends.end());
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            error = std::string("cannot start a child process: ") + std::strerror(errno);
            return false;
        }
        if (pid == 0) {
            ::close(fds[0]);
            child_main(fds[1], shared_, path_, output_->fd(), others);
        }
        parent_ends.insert(fds[0]);
        ::close(fds[1]);
        ends.unlock();
        fd_ = fds[0];
        pid_ = pid;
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
        const int status = stop(kind != MSG_FAILED);
        if (kind == MSG_FAILED)
            error = text;
        else if (status >= 0 && WIFSIGNALED(status))
            error = "it crashed while loading (signal " + std::to_string(WTERMSIG(status)) + ")";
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
            std::string error;
            if (!start(error)) { // it loaded before: this is a crash at load time now
                outcomes_[first].kind = Outcome::crashed;
                return;
            }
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
        running_ = send_all(fd_, &MSG_RUN, 1);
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
                        outcomes_[c].kind = Outcome::ran;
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

    void stopped(const Batch &b, Outcome::Kind kind, int status) {
        const uint32_t c = shared_->case_index.load(std::memory_order_relaxed);
        for (size_t i = first_; i < c && i < b.size(); ++i)
            outcomes_[i].kind = Outcome::ran;
        if (c >= b.size())
            return;
        Outcome &o = outcomes_[c];
        o.kind = kind;
        o.op = shared_->op_index.load(std::memory_order_relaxed);
        if (kind == Outcome::crashed && status >= 0) {
            o.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            o.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
        }
    }

    // Ends the child and returns its wait status, or -1. Closing the socket
    // ends a healthy child; one that is stuck is killed at once or after a moment.
    int stop(bool kill_now) {
        if (pid_ < 0)
            return -1;
        {
            const std::lock_guard<std::mutex> ends(parent_ends_lock);
            parent_ends.erase(fd_);
            ::close(fd_);
        }
        fd_ = -1;
        int status = 0;
        for (int i = 0; i < (kill_now ? 0 : 200); ++i) {
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return status;
            }
            if (r < 0)
                break;
            ::usleep(1000);
        }
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

    std::string path_;
    uint32_t timeout_ms_;
    std::shared_ptr<const ChildOutput> output_;
    Shared *shared_ = nullptr;
    int fd_ = -1;
    pid_t pid_ = -1;
    std::string name_;
    bool has_divider_ = false;
    const Batch *batch_ = nullptr;
    size_t first_ = 0;
    bool running_ = false;
    std::vector<Outcome> outcomes_;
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

std::unique_ptr<Executor> child_process(const std::string &path, uint32_t timeout_ms,
                                        std::shared_ptr<const ChildOutput> output, std::string &error) {
    if (::access(path.c_str(), F_OK) != 0) {
        error = "no such file";
        return nullptr;
    }
    // dlopen searches the library path for a bare name; a file name given here means this file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    auto child = std::make_unique<ChildProcess>(file, timeout_ms, std::move(output));
    if (!child->start(error))
        return nullptr;
    return child;
}

} // namespace psx::gte_check

#else

namespace psx::gte_check {

ChildOutput::ChildOutput(const char *) { error_ = "no child processes on this host"; }
ChildOutput::~ChildOutput() = default;

std::unique_ptr<Executor> child_process(const std::string &, uint32_t, std::shared_ptr<const ChildOutput>,
                                        std::string &error) {
    error = "loading an adapter in a child process needs POSIX processes and dynamic loading, which this host lacks";
    return nullptr;
}

} // namespace psx::gte_check

#endif
