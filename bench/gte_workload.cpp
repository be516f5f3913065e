// Writes the benchmark's workload as JSON on standard output, built exactly as
// gte_bench and gte_icount build it, so that other builds of the module (the
// npm package's bench) time the same work without a second copy of it:
//
//   gte_workload > workload.json
//
//   {"pool": 16,
//    "commands": [{"name": "RTPS", "word": 524289,
//                  "records": {"game": [[64 words], ...], "overflow": [...]}}, ...],
//    "frame": {"record": [64 words], "mesh": [...], "mesh_stride": 13,
//              "words": {"RTPT": ..., "NCLIP": ..., ...},
//              "after": {"polygons": 512, "commands": ..., "cycles": ..., "record": [64 words]}}}
//
// A record is its 64 words, data registers 0-31 then control registers 0-31.
// The command rows are the benchmark's, in its order, each with the game-like
// and overflow-heavy pools its rows cycle through (seeded with the word). The
// frame is the game-like game frame's: its starting record, mesh and command
// words, and where running the mesh's polygons in turn once leaves it, for a
// port of the polygon loop to check itself against.
#include "workload.h"

#include <cstdio>
#include <string>

namespace {

using namespace psx_gte_bench;

void words(const uint32_t *w, size_t n) {
    std::putchar('[');
    for (size_t i = 0; i < n; ++i)
        std::printf(i == 0 ? "%u" : ",%u", static_cast<unsigned>(w[i]));
    std::putchar(']');
}

void record(const psx_gte_state &s) {
    uint32_t w[64];
    for (int r = 0; r < 32; ++r) {
        w[r] = static_cast<uint32_t>(s.data[r]);
        w[32 + r] = static_cast<uint32_t>(s.ctrl[r]);
    }
    words(w, 64);
}

void records(const std::vector<psx_gte_state> &pool) {
    std::putchar('[');
    for (size_t i = 0; i < pool.size(); ++i) {
        if (i > 0)
            std::putchar(',');
        record(pool[i]);
    }
    std::putchar(']');
}

void command_rows() {
    std::printf("\"commands\":[");
    bool first = true;
    for (const uint32_t word : commands) {
        std::printf("%s\n{\"name\":\"%s\",\"word\":%u,\"records\":{", first ? "" : ",",
                    psx::gte_support::mnemonic(word).c_str(), static_cast<unsigned>(word));
        first = false;
        for (const Inputs inputs : {Inputs::game, Inputs::overflow}) {
            std::printf(inputs == Inputs::game ? "\"game\":" : ",\"overflow\":");
            records(pool(inputs, word));
        }
        std::putchar('}');
        std::putchar('}');
    }
    std::printf("]");
}

void frame() {
    const psx_gte_state start = frame_record(Inputs::game, 1234);
    const std::vector<uint32_t> m = mesh(77);
    std::printf("\"frame\":{\"record\":");
    record(start);
    std::printf(",\n\"mesh\":");
    words(m.data(), m.size());
    std::printf(",\n\"mesh_stride\":%zu,\"words\":{", MESH_STRIDE);
    for (size_t i = 0; i < Recompiled::WORDS; ++i)
        std::printf("%s\"%s\":%u", i == 0 ? "" : ",", psx::gte_support::mnemonic(Recompiled::words[i]).c_str(),
                    static_cast<unsigned>(Recompiled::words[i]));
    psx_gte_state s = start;
    uint32_t out[9] = {};
    Cost cost;
    run_polygons<Module>(s, m, static_cast<int64_t>(MESH), false, out, cost);
    std::printf("},\n\"after\":{\"polygons\":%zu,\"commands\":%llu,\"cycles\":%llu,\"record\":", MESH,
                static_cast<unsigned long long>(cost.commands), static_cast<unsigned long long>(cost.cycles));
    record(s);
    std::printf("}}");
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s > workload.json (takes no arguments)\n", argv[0]);
        return 2;
    }
    std::printf("{\"pool\":%zu,\n", POOL);
    command_rows();
    std::printf(",\n");
    frame();
    std::printf("}\n");
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("gte_workload: cannot write the workload");
        return 1;
    }
    return 0;
}
