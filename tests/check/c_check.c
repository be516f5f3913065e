/* A C11 host checking a GTE from its own test binary: here, this model. */
#include "psx/gte_check.h"

#include <stdio.h>

static unsigned long report_bytes;

static void count_report(void *user, int stream, const char *text) {
    (void)user;
    /* Report text is only counted, without its terminator, to prove that it arrived; messages go
       to stderr so that a refusal's reason shows in the test's log. */
    if (stream == PSX_GTE_CHECK_REPORT)
        while (*text++ != '\0')
            ++report_bytes;
    else if (stream == PSX_GTE_CHECK_MESSAGE)
        fputs(text, stderr);
}

int main(void) {
    psx_gte_check_options options;
    psx_gte_check_summary summary;
    int status;
    /* This must come before the assignments below, since it fills in the whole structure and would
       undo them. */
    psx_gte_check_options_init(&options);
    options.cases = 5000;
    options.output = count_report;
    status = psx_gte_check_run(psx_gte_check_model(), &options, &summary);
    if (status != PSX_GTE_CHECK_SAME || summary.cases < 5000 || summary.findings != 0 || report_bytes == 0) {
        printf("C host: status %d, %lu cases, %u findings\n", status, (unsigned long)summary.cases,
               (unsigned)summary.findings);
        return 1;
    }
    return 0;
}
