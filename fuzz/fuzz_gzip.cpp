// libFuzzer target: the gzip path of the suite's readers. Any input is
// inflated without a crash or undefined behaviour, within its limit, or
// refused with a one-line message (damaged, cut short, bytes after the
// stream, inflating past the limit); what it inflates, gzipped again,
// inflates to the same text.
#include "support/gzip.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    using namespace psx::gte_support;
    constexpr uint64_t LIMIT = 1 << 20;
    const std::string input(reinterpret_cast<const char *>(bytes), size);
    std::string text, error;
    if (!gunzip(input, "input", LIMIT, text, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) {
            std::fprintf(stderr, "a refusal without a one-line message: %s\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    if (text.size() > LIMIT)
        std::abort();
    std::string again;
    if (!gunzip(gzip(text), "again", LIMIT, again, error) || again != text) {
        std::fprintf(stderr, "gzipped again, the text inflates differently: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
