// An adapter's child process: loads the library, says what it found, then
// runs the trips the checker puts in the shared region until its socket closes.
#include "execute/child_link.h"

#if defined(__unix__) || defined(__APPLE__)

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace psx::gte_check {
namespace {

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

// Loads the adapter: its table, or null with a message sent.
const psx_gte_check_impl *load(int fd, const char *path) {
    void *library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char *why = ::dlerror();
        const std::string foreign = other_architecture(path);
        send_message(fd, MSG_FAILED,
                     !foreign.empty() ? foreign : std::string("cannot load it: ") + (why != nullptr ? why : "unknown error"));
        return nullptr;
    }
    void *symbol = ::dlsym(library, PSX_GTE_CHECK_ADAPTER_SYMBOL);
    if (symbol == nullptr) {
        // psx_gte_check_adapter() declared in C++ without extern "C" (the Itanium ABI's name for it).
        const bool mangled = ::dlsym(library, "_Z21psx_gte_check_adapterv") != nullptr;
        send_message(fd, MSG_FAILED,
                     mangled ? "it exports " PSX_GTE_CHECK_ADAPTER_SYMBOL " with C++ linkage only "
                               "(_Z21psx_gte_check_adapterv): declare it extern \"C\""
                             : "it does not export " PSX_GTE_CHECK_ADAPTER_SYMBOL);
        return nullptr;
    }
    psx_gte_check_adapter_fn adapter;
    static_assert(sizeof adapter == sizeof symbol, "a function pointer fits a data pointer where dlsym exists");
    std::memcpy(&adapter, &symbol, sizeof adapter);
    const psx_gte_check_impl *impl = adapter();
    const std::string why = impl == nullptr ? "its " PSX_GTE_CHECK_ADAPTER_SYMBOL "() returned null" : usable(*impl);
    if (!why.empty()) {
        send_message(fd, MSG_FAILED, why);
        return nullptr;
    }
    return impl;
}

} // namespace

[[noreturn]] void child_main(int fd, Shared *shared, const char *path, int output) {
    const rlimit no_core{0, 0}; // a crash is expected here: no core file for each
    ::setrlimit(RLIMIT_CORE, &no_core);
    // A crash ends the child by its signal, even where this process had handlers (a sanitizer's, say).
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGCHLD})
        ::signal(sig, SIG_DFL);
    // What the implementation prints goes to the file asked for, or nowhere: never into the report.
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    try {
        const psx_gte_check_impl *impl = load(fd, path);
        if (impl == nullptr)
            ::_exit(0);
        const std::string name = impl->name != nullptr ? impl->name : "(unnamed)";
        send_message(fd, MSG_LOADED, std::string(impl->unr_divide != nullptr ? "1" : "0") + name);
        for (;;) {
            char request = 0;
            ssize_t got = 0;
            while ((got = ::recv(fd, &request, 1, 0)) < 0 && errno == EINTR) { // a host's signal handler: not the end
            }
            if (got != 1 || request != MSG_RUN)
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
    } catch (...) {
        // Out of memory (std::bad_alloc), or any exception the adapter lets out: this case's crash.
        std::abort();
    }
}

} // namespace psx::gte_check

#endif
