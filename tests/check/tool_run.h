// Running the tools from gte-check's tests: a command's exit status and
// output, under an emulator where the build's tests run through one.
#ifndef PSX_GTE_TESTS_CHECK_TOOL_RUN_H
#define PSX_GTE_TESTS_CHECK_TOOL_RUN_H

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Result run(const std::string &command, const std::string &tag = "") {
    // Tests may run in parallel: each process its own files (and each of its commands run at once, a tag).
    const std::string stem = std::string(WORK_DIR) + "/run-" + std::to_string(::getpid()) + tag;
    const std::string out = stem + ".out", err = stem + ".err";
    const int raw = std::system((command + " >" + out + " 2>" + err).c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// A tool's command line: under an emulator (a cross build's tests), through it.
std::string tool(const char *path) {
    const std::string prefix = TOOL_PREFIX;
    return prefix.empty() ? path : prefix + " " + path;
}

std::string adapter(const std::string &name) { return std::string(ADAPTER_DIR) + "/adapter_" + name + ".so"; }

} // namespace

#endif
