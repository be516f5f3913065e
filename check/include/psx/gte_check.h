/*
 * psx/gte_check.h - checks another GTE implementation against this model.
 *
 * An implementation under test is reached through an adapter: a table of
 * functions that create a coprocessor, move registers in and out and run
 * command words, exactly as an emulated CPU would. The checker drives it and
 * this model side by side over systematic and seeded random cases, register
 * sequences and the divider, groups the differences into findings and shrinks
 * each finding to its smallest case. Everything is compared through the
 * adapter's read functions (what a CPU can see), never through its storage.
 *
 * Two ways to run it:
 *  - psx_gte_check_run(impl, ...) in the host's own process (its test binary,
 *    say); a crash or hang of the implementation is then the host's own;
 *  - psx_gte_check_run_adapter(path, ...) loads an adapter library in a child
 *    process, so that a crash or a hang becomes a finding (POSIX hosts).
 * The gte-check tool is a thin wrapper over the second.
 *
 * Usable from C11 and C++; the functions are in the psx_gte_check library.
 */
#ifndef PSX_GTE_CHECK_H_INCLUDED
#define PSX_GTE_CHECK_H_INCLUDED

#include <stddef.h>
#include <stdint.h>

/* Marks the checker's exported symbols, as PSX_GTE_API does the model's. */
#if defined(_WIN32) && defined(PSX_GTE_CHECK_SHARED)
#if defined(PSX_GTE_CHECK_BUILDING)
#define PSX_GTE_CHECK_API __declspec(dllexport)
#else
#define PSX_GTE_CHECK_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define PSX_GTE_CHECK_API __attribute__((visibility("default")))
#else
#define PSX_GTE_CHECK_API
#endif

/* The adapter contract's version; an adapter stores it in abi_version. */
#define PSX_GTE_CHECK_ABI_VERSION 1

#ifdef __cplusplus
extern "C" {
#endif

/*
 * One implementation under test. Register numbers passed to it are always
 * 0-31. create() returns a new coprocessor with every register 0 (one per
 * case: the checker never reuses one; null is refused as bad input); the
 * other functions get what it returned. Every pointer but unr_divide is
 * required. unr_divide is compared for divisors 0-0xFFFF, the ones a command
 * can divide by; what it returns above is the implementation's own choice.
 */
typedef struct psx_gte_check_impl {
    uint32_t abi_version;                 /* PSX_GTE_CHECK_ABI_VERSION */
    const char *name;                     /* shown in reports */
    void *(*create)(void);                /* a new coprocessor, every register 0 */
    void (*destroy)(void *gte);
    uint32_t (*read_data)(void *gte, int reg);
    void (*write_data)(void *gte, int reg, uint32_t value);
    uint32_t (*read_ctrl)(void *gte, int reg);
    void (*write_ctrl)(void *gte, int reg, uint32_t value);
    void (*command)(void *gte, uint32_t word);
    uint32_t (*unr_divide)(uint32_t n, uint32_t d); /* may be null: the divider is then not compared */
} psx_gte_check_impl;

/*
 * An adapter is a shared library exporting this function under the name
 * PSX_GTE_CHECK_ADAPTER_SYMBOL ("psx_gte_check_adapter"):
 *   const psx_gte_check_impl *psx_gte_check_adapter(void);
 */
typedef const psx_gte_check_impl *(*psx_gte_check_adapter_fn)(void);
#define PSX_GTE_CHECK_ADAPTER_SYMBOL "psx_gte_check_adapter"

/* Put before the adapter's function so that its library exports it. */
#if defined(_WIN32)
#define PSX_GTE_CHECK_ADAPTER_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define PSX_GTE_CHECK_ADAPTER_EXPORT __attribute__((visibility("default")))
#else
#define PSX_GTE_CHECK_ADAPTER_EXPORT
#endif

/* Results of a run, also the gte-check tool's exit statuses. */
#define PSX_GTE_CHECK_SAME 0      /* nothing differed */
#define PSX_GTE_CHECK_DIFFERENT 1 /* something differed, crashed or hung */
#define PSX_GTE_CHECK_BAD_INPUT 2 /* bad options, unreadable file, unusable adapter: nothing was checked;
                                     or a capture file with damaged cases (the rest checked and reported) */

/* What the checker writes through psx_gte_check_options.output. */
#define PSX_GTE_CHECK_REPORT 0   /* the report: lines ending in a newline */
#define PSX_GTE_CHECK_MESSAGE 1  /* why nothing was checked: one line, ending in a newline */
#define PSX_GTE_CHECK_PROGRESS 2 /* a progress line without newline, each replacing the last; "" clears it */

typedef void (*psx_gte_check_output_fn)(void *user, int stream, const char *text);

/*
 * How to check. Fill it with psx_gte_check_options_init, then change what you
 * need; `size` lets later versions add fields without breaking callers.
 */
typedef struct psx_gte_check_options {
    uint32_t size;         /* sizeof(psx_gte_check_options); set by psx_gte_check_options_init */
    uint32_t show;         /* findings printed with their smallest case (default 10) */
    /*
     * Every case derives from it: the same seed gives the same cases, counts
     * and findings (default 1 here; the gte-check tool picks a new one each
     * run unless --seed is given, and every report's first line names it).
     */
    uint64_t seed;
    uint64_t cases;        /* random cases after the systematic ones (default 1,000,000) */
    uint32_t seconds;      /* stop starting cases after this many seconds (the report says so); 0: no limit (default) */
    uint32_t timeout_ms;   /* psx_gte_check_run_adapter: a case running longer is a hang (default 1000) */
    /*
     * What to check, comma-separated (spaces allowed): mnemonics ("RTPS", in
     * any case) or opcodes ("0x01", "0x3c"), "0x40" for register-move
     * sequences, "UNR" for the divider. Null or "": everything. An unknown
     * name is bad input.
     */
    const char *only;
    const char *captures;  /* a capture file: check its cases against their recorded results instead */
    const char *trace;     /* a trace file: replay it and report the first divergence instead */
    psx_gte_check_output_fn output; /* null: report to stdout, messages to stderr, no progress */
    void *output_user;     /* passed back to output */
    /*
     * Fields below were added after the first version of this struct; the
     * checker reads each only when `size` covers it.
     *
     * psx_gte_check_run_adapter: implementation processes run side by side;
     * 0: one per processor core (default). Any count gives the same report.
     * psx_gte_check_run runs the implementation in the caller's thread only.
     */
    uint32_t jobs;
    /*
     * psx_gte_check_run_adapter: a file that takes the adapter processes'
     * standard output and error (created or emptied first); null: they are
     * discarded (default). Never mixed into the report.
     */
    const char *adapter_output;
    /*
     * Added in 2.0.
     * A folder (created) that takes each finding's smallest case: a capture
     * file that the checker's `captures` option runs again (a trace for the
     * divider alone), and the case in the JSON suite's v2 form. The report
     * names them, with the command that reruns each; files an earlier run
     * saved there are removed. Null: nothing saved (default; the gte-check
     * tool saves to gte-check-findings/).
     */
    const char *save_dir;
    /* A file that takes the report for machines, as JSON (created or emptied); null: none. */
    const char *json;
    /*
     * Checks part shard_index (1 to shard_count) of the generated run's cases:
     * every shard_count-th case, from the shard_index-th. The parts of one
     * seed are exactly the whole run's cases; psx_gte_check_merge joins their
     * JSON reports into the whole run's. 0 and 0 (default): the whole run.
     */
    uint32_t shard_index;
    uint32_t shard_count;
    /* How the report's rerun lines call the checker (null: "gte-check"). */
    const char *program;
    /*
     * A file of the JSON test suite (suite/README.md, format v1 or v2; gzipped
     * where the checker was built with zlib): check its cases against their
     * recorded results instead, as with `captures`.
     */
    const char *suite;
    /*
     * Added in 2.1.
     * The most bytes read from one input file (a capture, suite or trace
     * file, each report to merge), gzip's after inflating: a larger one is
     * bad input, with a message naming it. 0: 256 MiB (default).
     */
    uint64_t max_input_size;
    /*
     * psx_gte_check_run_adapter: nonzero fails a run (PSX_GTE_CHECK_DIFFERENT)
     * whose adapter processes' resident memory grows by more than 64 MB, which
     * the report says whatever this holds; 0: it is only said (default).
     */
    uint32_t strict;
} psx_gte_check_options;

/* What a run found; any pointer argument for it may be null. */
typedef struct psx_gte_check_summary {
    uint64_t cases;      /* cases run */
    uint64_t differing;  /* cases that differed, crashed or hung */
    uint32_t findings;   /* distinct signatures among them */
} psx_gte_check_summary;

/* Sets every field of *options to its default. */
PSX_GTE_CHECK_API void psx_gte_check_options_init(psx_gte_check_options *options);

/*
 * Checks `impl` in this process. Returns PSX_GTE_CHECK_SAME, _DIFFERENT or
 * _BAD_INPUT (a null or incomplete impl, a wrong abi_version, a create()
 * that returns null, bad options or an unreadable file, with a message
 * through options->output).
 */
PSX_GTE_CHECK_API int psx_gte_check_run(const psx_gte_check_impl *impl, const psx_gte_check_options *options,
                                        psx_gte_check_summary *summary);

/*
 * Loads the adapter library at `path` in a child process (options->jobs of
 * them) and checks it there: a crash (a signal, or the child exiting) or a
 * case running longer than options->timeout_ms is a finding, and the check
 * goes on in a new child. The children are forked by a launcher process that
 * this call forks first, from the calling thread, before it starts threads of
 * its own: call it where no other thread of the host holds a lock that the
 * adapter's loading needs. Returns as psx_gte_check_run; a missing or
 * unloadable library (one built for another architecture among them), a
 * missing symbol (or one without C linkage), a wrong abi_version, a create()
 * that returns null, or a child that does not load again after a crash is
 * _BAD_INPUT. Where the host has no POSIX processes and dynamic loading
 * (Windows), returns _BAD_INPUT with a message.
 */
PSX_GTE_CHECK_API int psx_gte_check_run_adapter(const char *path, const psx_gte_check_options *options,
                                                psx_gte_check_summary *summary);

/*
 * Joins the JSON reports (options->json of each) of the shards of one run
 * into the report that run would have given: the same findings, counts and
 * table, each finding with the smallest case among the shards'. Reports
 * through options->output, and to options->json and options->save_dir when
 * set, as a run does. Returns as psx_gte_check_run; reports that are not
 * every shard of one run (or unreadable) are _BAD_INPUT.
 */
PSX_GTE_CHECK_API int psx_gte_check_merge(const char *const *reports, size_t count,
                                          const psx_gte_check_options *options, psx_gte_check_summary *summary);

/* This model as an implementation: an adapter that checks clean, and a start for your own. */
PSX_GTE_CHECK_API const psx_gte_check_impl *psx_gte_check_model(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* PSX_GTE_CHECK_H_INCLUDED */
