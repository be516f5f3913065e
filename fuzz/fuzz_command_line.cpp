// libFuzzer target: the tools' command-line readers, numbers and command
// lists. The first byte picks the largest number allowed, the rest is the
// argument. A number taken is within the limit, from text without a minus,
// and reads the same written back in decimal; a list taken reads the same
// written back as opcodes.
#include "support/command_line.h"
#include "support/command_names.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void fail(const char *what, const std::string &text) {
    std::fprintf(stderr, "%s: '%s'\n", what, text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    using namespace psx::gte_support;
    if (size == 0)
        return 0;
    constexpr unsigned long long limits[] = {0xFF, 1024, 0xFFFFFFFFull, ~0ull};
    const unsigned long long max = limits[bytes[0] % 4];
    const std::string text(reinterpret_cast<const char *>(bytes) + 1, size - 1);
    if (text.find('\0') != std::string::npos)
        return 0; // an argument never holds one
    unsigned long long n = 0;
    if (parse_number(text.c_str(), max, n)) {
        if (n > max)
            fail("a number above its limit taken", text);
        if (text.find('-') != std::string::npos)
            fail("a number with a minus taken", text);
        unsigned long long again = 0;
        if (!parse_number(std::to_string(n).c_str(), max, again) || again != n)
            fail("a number reads differently written back", text);
    }
    Selection s;
    std::string bad;
    if (parse_selection(text.c_str(), s, bad)) {
        std::string list;
        for (size_t bit = 0; bit < s.size(); ++bit)
            if (s.test(bit))
                list += (bit == DIVIDER ? std::string("UNR") : std::to_string(bit)) + ",";
        Selection again;
        if (!parse_selection(list.c_str(), again, bad) || again != s)
            fail("a list reads differently written back", text);
    } else if (bad.empty() || text.find(bad) == std::string::npos) {
        fail("a refused list names no part of it", text);
    }
    return 0;
}
