// The process that starts an adapter's child processes for one run.
//
// It is forked once, before the checker starts a thread, and forks every child
// itself, having one thread: a child forked straight from a process whose
// other threads are running inherits each lock one of them held at that
// instant (the C library's, a sanitizer's, an emulator's) with no thread left
// to release it, and can wait on it forever before it runs a line. Under
// qemu-user a child forked from the checker's worker threads did, about once
// in 20 runs of 16 jobs, on a lock of the emulator's own.
#ifndef PSX_GTE_CHECK_LAUNCHER_H
#define PSX_GTE_CHECK_LAUNCHER_H

#include "execute/child_link.h"

#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace psx::gte_check {

class Launcher {
  public:
    // Maps `slots` shared regions (a child's each), then forks the launcher,
    // whose children load `path` and write to `output`. Null with `error`
    // when it cannot.
    static std::shared_ptr<Launcher> start(size_t slots, const std::string &path, int output, std::string &error);
    // Ends the launcher once every child has ended (each executor stops its own first).
    ~Launcher();
    Launcher(const Launcher &) = delete;
    Launcher &operator=(const Launcher &) = delete;

    Shared *slot(size_t i) const { return slots_[i]; }

    // A new child on slot i: its process id and this process's end of its socket.
    bool spawn(size_t slot, pid_t &pid, int &fd, std::string &error);
    // A child's wait status once it has ended, waiting at most `ms` (negative:
    // as long as it takes); NOT_YET when it has not, GONE when the launcher is.
    static constexpr int NOT_YET = -1, GONE = -2;
    int status(pid_t pid, int ms);
    // Kills a child that has not ended (after it ended, its id is no one's to kill).
    void kill(pid_t pid);

    // Closes an end of a socket this process holds, which no launcher forked later inherits.
    static void keep(int fd);
    static void close_kept(int fd);

  private:
    Launcher() = default;
    // Reads what the launcher sent within `ms`; false when it is gone.
    bool read_one(int ms);

    std::vector<Shared *> slots_;
    std::vector<pid_t> live_;     // the launcher's copy: each slot's child (0: none)
    std::string path_;
    int output_ = -1;
    int control_ = -1;
    pid_t pid_ = -1;
    std::mutex lock_;             // one reader of the control socket at a time
    std::map<pid_t, int> ended_;  // children's wait statuses, until asked for
    bool spawned_ = false;        // the reply to a spawn request arrived
    Record reply_{};
    int reply_fd_ = -1;
    bool gone_ = false;
};

} // namespace psx::gte_check

#endif
