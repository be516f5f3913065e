// Every planted fault of the checker's test adapters fails at least one case
// of the committed suite (v2), and the unchanged adapter fails none. Each
// adapter replays each file in a child process, up to its first failing
// case, so that one that crashes or hangs fails the case it crashed or hung on.
#include "suite_replay.h"

#include "psx/gte_check.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An implementation through its adapter table, a new coprocessor each case.
class Adapter : public suite::Coprocessor {
  public:
    explicit Adapter(const psx_gte_check_impl *impl) : impl_(impl) {}
    ~Adapter() override {
        if (gte_ != nullptr)
            impl_->destroy(gte_);
    }
    void fresh() override {
        if (gte_ != nullptr)
            impl_->destroy(gte_);
        gte_ = impl_->create();
    }
    uint32_t read_data(int reg) override { return impl_->read_data(gte_, reg); }
    void write_data(int reg, uint32_t value) override { impl_->write_data(gte_, reg, value); }
    uint32_t read_ctrl(int reg) override { return impl_->read_ctrl(gte_, reg); }
    void write_ctrl(int reg, uint32_t value) override { impl_->write_ctrl(gte_, reg, value); }
    bool command(uint32_t word, std::vector<suite::Vertex> &) override {
        impl_->command(gte_, word);
        return false; // an adapter has no vertex hook
    }
    int64_t cycles(uint32_t) override { return -1; }
    int64_t divide(uint32_t n, uint32_t d) override {
        return impl_->unr_divide != nullptr ? int64_t{impl_->unr_divide(n, d)} : -1;
    }

  private:
    const psx_gte_check_impl *impl_;
    void *gte_ = nullptr;
};

constexpr unsigned CASE_SECONDS = 5; // a case running longer has hung

// What one adapter did with one file: cases failed, or how it died.
struct Outcome {
    long failed = 0;
    std::string died; // "crashed", "hung", or why it could not run
};

// Replays the file's cases through the adapter in a child; the count comes back through a pipe.
Outcome replay_in_child(const std::string &adapter, const suite::File &file) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return {0, "no pipe"};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return {0, "no fork"};
    if (child == 0) {
        close(pipe_ends[0]);
        void *library = dlopen(adapter.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto *entry = library != nullptr ? reinterpret_cast<psx_gte_check_adapter_fn>(
                                               dlsym(library, PSX_GTE_CHECK_ADAPTER_SYMBOL))
                                         : nullptr;
        if (entry == nullptr)
            _exit(3);
        Adapter gte(entry());
        long failed = 0;
        for (const nlohmann::json &c : file.cases) {
            alarm(CASE_SECONDS);
            std::string why;
            if (!suite::replay_case(file, c, gte, why) && ++failed > 0)
                break;
        }
        alarm(0);
        const std::string text = std::to_string(failed);
        _exit(write(pipe_ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 4);
    }
    close(pipe_ends[1]);
    std::string text;
    char buffer[32];
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return {0, WTERMSIG(status) == SIGALRM ? "hung" : "crashed"};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        return {0, text.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 3 ? "not loadable" : "crashed"};
    return {std::stol(text), ""};
}

std::vector<std::string> adapters() {
    std::vector<std::string> paths;
    std::stringstream list(ADAPTERS);
    for (std::string path; std::getline(list, path, '|');)
        paths.push_back(path);
    return paths;
}

std::string stem(const std::string &path) { return std::filesystem::path(path).stem().string(); }

TEST(SuiteAgainstPlantedFaults, EveryFaultFailsACaseAndTheUnchangedAdapterNone) {
    const std::vector<std::string> paths = adapters();
    ASSERT_FALSE(paths.empty());
    std::map<std::string, std::string> caught; // adapter: the files that caught it
    std::map<std::string, long> failures;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(SUITE_DIR))
        if (entry.path().string().ends_with(".json.gz"))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path &file : files) {
        const std::string name = file.filename().string();
        const suite::File cases = suite::load(file.string());
        for (const std::string &adapter : paths) {
            const Outcome outcome = replay_in_child(adapter, cases);
            ASSERT_NE(outcome.died, "not loadable") << adapter;
            if (outcome.failed == 0 && outcome.died.empty())
                continue;
            ++failures[adapter];
            caught[adapter] += " " + name.substr(0, name.find('.')) + (outcome.died.empty() ? "" : "(" + outcome.died + ")");
        }
    }
    for (const std::string &adapter : paths) {
        std::printf("%-28s caught by:%s\n", stem(adapter).c_str(), caught[adapter].empty() ? " none" : caught[adapter].c_str());
        if (stem(adapter).find("fault_") != std::string::npos)
            EXPECT_GT(failures[adapter], 0) << stem(adapter) << " passes the whole suite";
        else
            EXPECT_EQ(failures[adapter], 0) << stem(adapter) << " failed:" << caught[adapter];
    }
}

} // namespace
