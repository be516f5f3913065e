// The cases the checker runs: a fixed systematic set (every opcode with every
// value of the fields it reads, MVMVA's 256 among them, unrecognised opcodes,
// ignored bits set, every register move, the divider's corners), then seeded random
// cases: edge-biased, game-like and bound-targeted records under one command,
// sequences of moves and commands on one coprocessor, and divisions.
#ifndef PSX_GTE_CHECK_GENERATE_H
#define PSX_GTE_CHECK_GENERATE_H

#include "cases/program.h"

#include "support/command_names.h"
#include "support/edge_random.h"

#include <vector>

namespace psx::gte_check {

using psx::gte_support::Selection;

class Generator {
  public:
    // `selection`: the opcodes, moves and divider to check (all when empty).
    Generator(uint64_t seed, const Selection &selection, bool divider);

    // The fixed cases: a new coprocessor's registers first (whatever the
    // selection), then the selection's.
    std::vector<Case> systematic() const;
    // The index-th random case, from its own stream of the seed: any part of
    // the run's cases is drawn without the rest.
    Case random(uint64_t index) const;
    // Nothing selected that the implementation offers (the divider alone, and it has none).
    bool empty() const { return opcodes_.empty() && !moves_ && !divider_; }

  private:
    uint64_t seed_;
    std::vector<uint32_t> opcodes_, recognised_, unrecognised_; // selected opcodes
    bool moves_, divider_;
};

// The row of the report a command word counts under.
int row_of(uint32_t word);

// The styles of record: edge-biased words, a game's values (evenly or
// unevenly lit), values that put results at clamp bounds.
enum RecordStyle { EDGE_RECORD, GAME_RECORD, BOUND_RECORD, RECORD_STYLES };
psx_gte_state make_record(psx::gte_support::EdgeRandom &rng, int style);

// The ops that write a record the way capture files do: data 0-31, then control 0-31.
void append_record_writes(std::vector<Op> &ops, const psx_gte_state &s);

} // namespace psx::gte_check

#endif
