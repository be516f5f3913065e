// A program run through the shell as its user runs it, its standard output
// and error apart, for the tests of gte-capture-exe and what reads its logs.
#ifndef PSX_GTE_TESTS_RUN_TOOL_H
#define PSX_GTE_TESTS_RUN_TOOL_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace psx::capture_exe::test {

struct Ran {
    int status = -1; // the exit status, -1 when it did not exit
    std::string out, err;
};

// A path as one shell word.
inline std::string quoted(const std::filesystem::path &p) { return "'" + p.string() + "'"; }

// `command` (shell words) with its standard error in `err_file`.
inline Ran run(const std::string &command, const std::filesystem::path &err_file) {
    Ran r;
    FILE *p = popen((command + " 2>" + quoted(err_file)).c_str(), "r");
    if (p == nullptr)
        return r;
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        r.out.append(buffer, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(err_file, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

inline std::string file_text(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_text(const std::filesystem::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace psx::capture_exe::test

#endif
