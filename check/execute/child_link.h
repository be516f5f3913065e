// What the checker and an adapter's child process share: the region that
// carries a trip's cases and their results, and the socket between them that
// carries "run" and "done" and tells the checker when the child dies.
#ifndef PSX_GTE_CHECK_CHILD_LINK_H
#define PSX_GTE_CHECK_CHILD_LINK_H

#include "execute/executor.h"

#include <atomic>
#include <string>

namespace psx::gte_check {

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

// Messages on a child's socket: one byte, and for load results a length and a text after it.
inline constexpr char MSG_RUN = 'R', MSG_DONE = 'D', MSG_LOADED = 'L', MSG_FAILED = 'F';

// Writes all of it (a signal meanwhile does not cut it short); false once the other end is gone.
bool send_all(int fd, const void *data, size_t n);
bool send_message(int fd, char kind, const std::string &text);
// Reads exactly n bytes, waiting at most timeout_ms in all; false on end of file, error or timeout.
bool receive_all(int fd, void *data, size_t n, int timeout_ms);

// A fixed-size record on the launcher's socket, with a file descriptor beside it or not.
struct Record {
    int32_t kind, a, b;
};
bool send_record(int fd, const Record &r, int passed_fd = -1);
// Waits at most timeout_ms (negative: as long as it takes); `passed` gets a descriptor sent with it, or -1.
bool receive_record(int fd, Record &r, int &passed, int timeout_ms);

// Marks a descriptor of the checker's to be closed by any program a host
// thread starts: only the processes that need an end of a socket hold one.
void close_on_exec(int fd);

// The child: loads the adapter, says what it found, then runs batches until
// the socket closes. Its output goes to `output`.
[[noreturn]] void child_main(int fd, Shared *shared, const char *path, int output);

} // namespace psx::gte_check

#endif
