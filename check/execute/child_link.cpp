// The messages between the checker, its launcher and the adapter's children.
#include "execute/child_link.h"

#if defined(__unix__) || defined(__APPLE__)

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace psx::gte_check {
namespace {

#if !defined(MSG_NOSIGNAL) // where send() has no such flag, the socket says the same (SO_NOSIGPIPE)
#define MSG_NOSIGNAL 0
#endif

// Waits for data until the deadline, looking once at least (forever: as long
// as it takes); false when it passes first or on an error.
bool readable(int fd, std::chrono::steady_clock::time_point deadline, bool forever) {
    for (;;) {
        int wait = -1;
        if (!forever) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Clamped at zero because poll takes a negative wait as endless. A deadline already
            // past, or under a millisecond away, gives 0: one look without blocking.
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, wait);
        if (ready < 0 && errno == EINTR) // a signal for the host: wait on for what is left
            continue;
        // Also true when the other end has hung up, since poll reports that as an event; the read
        // that follows then finds the end.
        return ready > 0;
    }
}

} // namespace

bool send_all(int fd, const void *data, size_t n) {
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        // A stream socket may take only part: with n = 10 and w = 4, the next pass sends the last
        // 6 bytes from p + 4.
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// "abc" goes out as 1 + 4 + 3 = 8 bytes, the length in this machine's byte order. An empty text
// sends only the kind and a zero length.
bool send_message(int fd, char kind, const std::string &text) {
    const uint32_t length = static_cast<uint32_t>(text.size());
    return send_all(fd, &kind, 1) && send_all(fd, &length, sizeof length) && send_all(fd, text.data(), text.size());
}

bool receive_all(int fd, void *data, size_t n, int timeout_ms) {
    char *p = static_cast<char *>(data);
    // One deadline for all the pieces, so data trickling in does not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (n > 0) {
        if (!readable(fd, deadline, false))
            return false;
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        // Zero is end of file: the other end closed before all n bytes came.
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool send_record(int fd, const Record &r, int passed_fd) {
    iovec data{const_cast<Record *>(&r), sizeof r};
    msghdr m{};
    m.msg_iov = &data;
    m.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    // Without a descriptor the control fields stay null and zero, and this is a plain send.
    if (passed_fd >= 0) {
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        cmsghdr *c = CMSG_FIRSTHDR(&m);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &passed_fd, sizeof(int));
    }
    for (;;) {
        const ssize_t w = ::sendmsg(fd, &m, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        // The descriptor went with the first byte; the rest follows plainly.
        const size_t sent = static_cast<size_t>(w);
        // If 5 of the record's 12 bytes went, the other 7 go without control data, so the
        // descriptor is not passed twice.
        return sent == sizeof r || send_all(fd, reinterpret_cast<const char *>(&r) + sent, sizeof r - sent);
    }
}

bool receive_record(int fd, Record &r, int &passed, int timeout_ms) {
    passed = -1;
    char *p = reinterpret_cast<char *>(&r);
    size_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    while (got < sizeof r) {
        // The timeout bounds only the wait for the first byte. Giving up midway would leave the
        // stream inside a record, and the next read would start at the wrong byte.
        if (!readable(fd, deadline, timeout_ms < 0 || got > 0)) // once it has begun, the rest is on its way
            return false;
        // Asks for no more than this record still lacks, so the start of the next one stays in the
        // socket.
        iovec data{p + got, sizeof r - got};
        msghdr m{};
        m.msg_iov = &data;
        m.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd, &m, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        for (cmsghdr *c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len >= CMSG_LEN(sizeof(int))) {
                std::memcpy(&passed, CMSG_DATA(c), sizeof(int));
                // The close-on-exec flag belongs to a descriptor, not to the open file, so the
                // sender's setting does not come along.
                close_on_exec(passed);
            }
        got += static_cast<size_t>(n);
    }
    return true;
}

void close_on_exec(int fd) {
    // Reads the flags first to keep the others; if that fails, nothing is changed.
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0)
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

} // namespace psx::gte_check

#endif
