// RTPT brings the process down, and the library will not load again in the
// run after that (it leaves a mark in $PSX_GTE_TEST_MARKS, per parent process):
// an adapter that fails where the checker starts it again.
#include "adapter_base.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string mark() {
    const char *dir = std::getenv("PSX_GTE_TEST_MARKS");
    return std::string(dir != nullptr ? dir : ".") + "/crashed-under-" + std::to_string(::getppid());
}

void command(void *gte, uint32_t word) {
    if ((word & 0x3F) == 0x30) {
        std::fclose(std::fopen(mark().c_str(), "w"));
        std::raise(SIGSEGV);
    }
    adapter::command(gte, word);
}

} // namespace

extern "C" PSX_GTE_CHECK_ADAPTER_EXPORT const psx_gte_check_impl *psx_gte_check_adapter(void) {
    static const psx_gte_check_impl impl = {PSX_GTE_CHECK_ABI_VERSION, "crashes in RTPT, then will not load", adapter::create,
                                            adapter::destroy, adapter::read_data, adapter::write_data, adapter::read_ctrl,
                                            adapter::write_ctrl, command, adapter::unr_divide};
    if (FILE *f = std::fopen(mark().c_str(), "r")) {
        std::fclose(f);
        return nullptr;
    }
    return &impl;
}
