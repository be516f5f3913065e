/*
 * Redraws one status line in place on standard error; the terminal check made at construction
 * decides whether anything is written.
 */
#include "support/progress.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#define PSX_GTE_SUPPORT_ISATTY(f) _isatty(_fileno(f))
#else
#include <unistd.h>
#define PSX_GTE_SUPPORT_ISATTY(f) isatty(fileno(f))
#endif

namespace psx::gte_support {

// Keeps the pointer, not a copy: the text must outlive the object.
Progress::Progress(const char *what) : what_(what), shown_(PSX_GTE_SUPPORT_ISATTY(stderr) != 0) {}

Progress::~Progress() {
    if (shown_)
        std::fputs("\r\033[K", stderr);
}

void Progress::show(const char *text) {
    if (shown_) {
        // Erasing after the text removes the tail of a longer earlier line.
        std::fprintf(stderr, "\r%s\033[K", text);
        std::fflush(stderr);
    }
}

void Progress::update(long done) {
    if (!shown_ || done % 256 != 0)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%s: %ld cases", what_, done);
    show(text);
}

} // namespace psx::gte_support
