/* Preloaded into gte-check: every allocation on a thread other than a
   process's first fails once PSX_GTE_TEST_FAIL_AFTER of them have been made,
   as when memory runs out in the checker's jobs (its child processes, each a
   process's first thread, allocate as they like). */
#define _GNU_SOURCE
#include <stdatomic.h>
#include <stddef.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

extern void *__libc_malloc(size_t size);

void *malloc(size_t size) {
    static atomic_long made;
    if (syscall(SYS_gettid) != getpid()) {
        const char *after = getenv("PSX_GTE_TEST_FAIL_AFTER");
        if (after != NULL && atomic_fetch_add(&made, 1) >= atol(after))
            return NULL;
    }
    return __libc_malloc(size);
}
