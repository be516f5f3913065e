// Seeded random runs: the seed and length come from the environment when set
// (to replay a failure or run longer), and the seed is always printed.
#ifndef PSX_GTE_TESTS_SEEDED_RUN_H
#define PSX_GTE_TESTS_SEEDED_RUN_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

inline uint64_t env_or(const char *name, uint64_t fallback) {
    const char *v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::strtoull(v, nullptr, 0) : fallback;
}

struct SeededRun {
    uint64_t seed;
    uint64_t cases;
};

// Reads `prefix`_SEED and `prefix`_CASES (a fresh seed and `cases` by default).
inline SeededRun seeded_run(const char *what, const char *prefix, uint64_t cases) {
    char seed_var[64], cases_var[64];
    std::snprintf(seed_var, sizeof seed_var, "%s_SEED", prefix);
    std::snprintf(cases_var, sizeof cases_var, "%s_CASES", prefix);
    const SeededRun run{env_or(seed_var, std::random_device{}()), env_or(cases_var, cases)};
    std::printf("%s: seed %llu, %llu cases (%s=%llu replays it)\n", what, static_cast<unsigned long long>(run.seed),
                static_cast<unsigned long long>(run.cases), seed_var, static_cast<unsigned long long>(run.seed));
    return run;
}

#endif
