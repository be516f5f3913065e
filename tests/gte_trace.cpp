// gte_trace: a long seeded run of commands and register moves on one record,
// printing after every step a checksum of the record, of the value the step
// read and of every vertex hook call it made. Two hosts agree bit for bit
// exactly when their outputs are the same bytes.
//
//   gte_trace --seed S --steps N
#include "psx/gte.h"
#include "support/command_line.h"
#include "support/edge_random.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// 64-bit FNV-1a over 32- and 64-bit values, fed least significant byte
// first, so the checksum does not depend on the host's byte order.
class Checksum {
  public:
    void add(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            hash_ ^= (v >> (8 * i)) & 0xFF;
            hash_ *= 0x100000001B3ull;
        }
    }
    void add32(uint32_t v) { add(v, 4); }
    void add64(int64_t v) { add(static_cast<uint64_t>(v), 8); }
    uint64_t value() const { return hash_; }

  private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

Checksum step_sum;

void on_vertex(int32_t vx, int32_t vy, int32_t vz, int32_t sx2, int32_t sy2) {
    for (const int32_t v : {vx, vy, vz, sx2, sy2})
        step_sum.add32(static_cast<uint32_t>(v));
}

void on_precise_vertex(const psx_gte_precise_vertex *v, void *) {
    for (const int32_t w : {v->vertex, v->vx, v->vy, v->vz, v->sx2, v->sy2})
        step_sum.add32(static_cast<uint32_t>(w));
    step_sum.add64(v->screen_x);
    step_sum.add64(v->screen_y);
    step_sum.add64(v->z);
    step_sum.add32(v->quotient);
    step_sum.add32(v->sz3);
}

} // namespace

int main(int argc, char **argv) {
    unsigned long long seed = 0, steps = 0;
    if (argc != 5 || std::strcmp(argv[1], "--seed") != 0 || !psx::gte_support::parse_number(argv[2], ~0ull, seed) ||
        std::strcmp(argv[3], "--steps") != 0 || !psx::gte_support::parse_number(argv[4], ~0ull, steps)) {
        std::fprintf(stderr, "usage: gte_trace --seed S --steps N\n");
        return 2;
    }
    psx::gte_support::binary_stdout();
    psx_gte_vertex_hook = on_vertex;
    psx_gte_set_precise_vertex_hook(on_precise_vertex, nullptr);

    psx::gte_support::EdgeRandom rng(seed);
    psx_gte_state s;
    psx_gte_reset(&s);
    for (unsigned long long i = 0; i < steps; ++i) {
        step_sum = Checksum();
        // Moves keep the record varied; commands run on what earlier steps left.
        const uint32_t kind = rng.below(16);
        const int reg = static_cast<int>(rng.below(32));
        if (kind < 5)
            psx_gte_write_data(&s, reg, rng.word());
        else if (kind < 8)
            psx_gte_write_ctrl(&s, reg, rng.word());
        else if (kind < 9)
            step_sum.add32(psx_gte_read_data(&s, reg));
        else if (kind < 10)
            step_sum.add32(psx_gte_read_ctrl(&s, reg));
        else
            psx_gte_command(&s, rng.command());
        for (const int32_t w : s.data)
            step_sum.add32(static_cast<uint32_t>(w));
        for (const int32_t w : s.ctrl)
            step_sum.add32(static_cast<uint32_t>(w));
        std::printf("%016llx\n", static_cast<unsigned long long>(step_sum.value()));
    }
    return std::ferror(stdout) != 0 ? 1 : 0;
}
