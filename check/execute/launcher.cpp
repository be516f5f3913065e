// The launcher: a process with one thread that forks the adapter's children
// on request, passes the checker its end of each child's socket, reports each
// child's wait status once it has reaped it, and kills a child on request only
// while that child is its own and not yet reaped (so no other process that
// took the same id). Between fork and its end it calls nothing but system
// calls, whatever state the checker's other threads left behind.
#include "execute/executor.h"

#if defined(__unix__) || defined(__APPLE__)

#include "execute/launcher.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace psx::gte_check {
namespace {

// Requests to the launcher and its replies.
enum : int32_t {
    SPAWN = 'S',  // a: the slot
    KILL = 'K',   // a: the child
    STARTED = 'P', // a: the child, with its socket's other end
    FAILED = 'E', // a: errno
    ENDED = 'X',  // a: the child, b: its wait status
};

// The ends of sockets this process holds: a launcher forked later closes
// them, so that closing one here reaches the process at the other end.
std::mutex kept_lock;
std::set<int> kept;

int wake_write = -1; // the launcher's: SIGCHLD writes a byte to it

extern "C" void child_ended(int) {
    const int saved = errno;
    const char byte = 0;
    (void)!::write(wake_write, &byte, 1);
    errno = saved;
}

// Reaps every child that has ended and says so; false when the checker is gone.
bool reap(int control, pid_t *live, size_t count) {
    int status = 0;
    for (pid_t pid; (pid = ::waitpid(-1, &status, WNOHANG)) > 0;) {
        for (size_t i = 0; i < count; ++i)
            if (live[i] == pid)
                live[i] = 0;
        if (!send_record(control, {ENDED, pid, status}))
            return false;
    }
    return true;
}

// The launcher's loop; `live` has a place for each slot's child.
[[noreturn]] void launcher_main(int control, Shared *const *slots, size_t count, pid_t *live, const char *path,
                                int output) {
    int wake[2];
    if (::pipe(wake) != 0)
        ::_exit(1);
    for (const int fd : wake)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    wake_write = wake[1];
    struct sigaction on_child{};
    on_child.sa_handler = child_ended;
    on_child.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    ::sigemptyset(&on_child.sa_mask);
    ::sigaction(SIGCHLD, &on_child, nullptr);
    sigset_t child_signal;
    ::sigemptyset(&child_signal);
    ::sigaddset(&child_signal, SIGCHLD);
    ::sigprocmask(SIG_UNBLOCK, &child_signal, nullptr); // whatever the host's thread blocked
    for (;;) {
        pollfd watch[2] = {{control, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (::poll(watch, 2, -1) < 0 && errno != EINTR)
            break;
        char drained[64];
        while (::read(wake[0], drained, sizeof drained) > 0) {
        }
        if (!reap(control, live, count))
            break;
        if ((watch[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        Record request{};
        int unused = -1;
        if (!receive_record(control, request, unused, -1))
            break; // the checker is done, or gone
        if (request.kind == KILL) {
            for (size_t i = 0; i < count; ++i)
                if (live[i] == request.a && request.a > 0)
                    ::kill(request.a, SIGKILL);
            continue;
        }
        const size_t slot = static_cast<size_t>(request.a);
        int pair[2];
        if (request.kind != SPAWN || request.a < 0 || slot >= count || live[slot] != 0) {
            send_record(control, {FAILED, EINVAL, 0});
            continue;
        }
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
            send_record(control, {FAILED, errno, 0});
            continue;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(control);
            ::close(wake[0]);
            ::close(wake[1]);
            ::close(pair[0]);
            for (size_t i = 0; i < count; ++i) // the other children's regions are none of this one's business
                if (i != slot)
                    ::munmap(slots[i], sizeof(Shared));
            child_main(pair[1], slots[slot], path, output);
        }
        const int why = errno;
        ::close(pair[1]);
        if (pid < 0) {
            ::close(pair[0]);
            send_record(control, {FAILED, why, 0});
            continue;
        }
        live[slot] = pid;
        const bool sent = send_record(control, {STARTED, pid, 0}, pair[0]);
        ::close(pair[0]);
        if (!sent)
            break;
    }
    // The checker has ended: whatever child is left goes too.
    for (size_t i = 0; i < count; ++i)
        if (live[i] > 0)
            ::kill(live[i], SIGKILL);
    for (;;)
        if (::waitpid(-1, nullptr, 0) < 0 && errno != EINTR)
            break;
    ::_exit(0);
}

} // namespace

void Launcher::keep(int fd) {
    const std::lock_guard<std::mutex> held(kept_lock);
    kept.insert(fd);
}

void Launcher::close_kept(int fd) {
    const std::lock_guard<std::mutex> held(kept_lock);
    kept.erase(fd);
    ::close(fd);
}

std::shared_ptr<Launcher> Launcher::start(size_t slots, const std::string &path, int output, std::string &error) {
    std::shared_ptr<Launcher> l(new Launcher);
    l->path_ = path;
    l->output_ = output;
    l->live_.assign(slots, 0);
    for (size_t i = 0; i < slots; ++i) {
        void *p = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) {
            error = std::string("cannot map shared memory: ") + std::strerror(errno);
            return nullptr;
        }
        l->slots_.push_back(static_cast<Shared *>(p));
    }
    std::fflush(nullptr); // nothing buffered may be written twice
    const std::lock_guard<std::mutex> held(kept_lock);
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        error = std::string("cannot create a socket pair: ") + std::strerror(errno);
        return nullptr;
    }
#if defined(SO_NOSIGPIPE)
    const int on = 1; // a write to a dead process's socket fails instead of ending this one
    for (const int fd : fds)
        ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    const std::vector<int> others(kept.begin(), kept.end());
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("cannot start a child process: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return nullptr;
    }
    if (pid == 0) {
        for (const int other : others)
            ::close(other);
        ::close(fds[0]);
        launcher_main(fds[1], l->slots_.data(), l->slots_.size(), l->live_.data(), l->path_.c_str(), l->output_);
    }
    ::close(fds[1]);
    close_on_exec(fds[0]);
    kept.insert(fds[0]);
    l->control_ = fds[0];
    l->pid_ = pid;
    return l;
}

Launcher::~Launcher() {
    if (control_ >= 0)
        close_kept(control_);
    if (pid_ > 0)
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    if (reply_fd_ >= 0)
        ::close(reply_fd_);
    for (Shared *s : slots_)
        ::munmap(s, sizeof(Shared));
}

bool Launcher::read_one(int ms) {
    pollfd watch{control_, POLLIN, 0};
    const int ready = ::poll(&watch, 1, ms);
    if (ready <= 0)
        return ready == 0 || errno == EINTR; // nothing yet
    Record r{};
    int fd = -1;
    if (!receive_record(control_, r, fd, -1)) {
        gone_ = true;
        return false;
    }
    if (r.kind == ENDED) {
        ended_[r.a] = r.b;
    } else if (r.kind == STARTED || r.kind == FAILED) {
        spawned_ = true;
        reply_ = r;
        reply_fd_ = fd;
        fd = -1;
    }
    if (fd >= 0)
        ::close(fd);
    return true;
}

bool Launcher::spawn(size_t slot, pid_t &pid, int &fd, std::string &error) {
    const std::lock_guard<std::mutex> reading(lock_);
    // Held until the new end is kept, so that no launcher forked meanwhile inherits it unknown.
    const std::lock_guard<std::mutex> held(kept_lock);
    spawned_ = false;
    if (gone_ || !send_record(control_, {SPAWN, static_cast<int32_t>(slot), 0})) {
        gone_ = true;
        error = "the process that starts its child processes has ended";
        return false;
    }
    while (!spawned_)
        if (!read_one(-1)) {
            error = "the process that starts its child processes has ended";
            return false;
        }
    if (reply_.kind != STARTED || reply_fd_ < 0) {
        error = std::string("cannot start a child process: ") + std::strerror(reply_.kind == FAILED ? reply_.a : EBADF);
        return false;
    }
    pid = reply_.a;
    fd = reply_fd_;
    reply_fd_ = -1;
    kept.insert(fd);
    return true;
}

int Launcher::status(pid_t pid, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    for (;;) {
        const std::lock_guard<std::mutex> reading(lock_);
        const auto it = ended_.find(pid);
        if (it != ended_.end()) {
            const int status = it->second;
            ended_.erase(it);
            return status;
        }
        if (gone_)
            return GONE;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (ms >= 0 && left.count() <= 0)
            return NOT_YET;
        // A few milliseconds at a time: other threads wait for theirs too.
        read_one(ms < 0 ? 5 : static_cast<int>(std::min<long long>(left.count(), 5)));
    }
}

void Launcher::kill(pid_t pid) {
    const std::lock_guard<std::mutex> reading(lock_);
    if (!gone_ && !send_record(control_, {KILL, pid, 0}))
        gone_ = true;
}

} // namespace psx::gte_check

#endif
