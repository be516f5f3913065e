// Where the suite's cases come from, shared by formats v1 and v2: a stream of
// the seed for each file, the record generators taken in turn, and the
// register moves of the register-move file.
#ifndef PSX_GTE_SUPPORT_SUITE_SOURCES_H
#define PSX_GTE_SUPPORT_SUITE_SOURCES_H

#include "support/edge_random.h"
#include "support/suite.h"

#include <string>
#include <utility>
#include <vector>

namespace psx::gte_support {

// A stream of the seed for one file, so that a file does not change when another's count does.
EdgeRandom file_stream(uint64_t seed, uint32_t file);

// The record generators of v1, taken in this order.
enum Source { edge_biased, game_like, varied_lighting, bound_targeted, SOURCES };
psx_gte_state drawn_record(EdgeRandom &rng, long source);

// A register the command never reads and the generator left 0 gets a word:
// the register file is full, as an emulator's is, and the case means the same.
void fill_unread(psx_gte_state &s, uint32_t word, EdgeRandom &rng);

// "RTPS sf=1 lm=0 #2": the word's disassembly and the case's index.
std::string command_name(uint32_t word, long index);

// The moves of register-move case `index` of a file whose first `targeted`
// cases write one register each, applied to `s` as they are drawn: register
// index % 64 written three times, each write followed by a read of it and of
// every register whose read it changed; after those, a random sequence of 4
// to 16 writes and reads. `name` says which.
std::vector<Move> register_moves(long index, long targeted, psx_gte_state &s, EdgeRandom &rng, std::string &name);

// The divider's (n, d) pairs: each of a list of divisors against the
// numerators around d and 2d, where the quotient saturates, then a seeded
// sample of the hardware's domain (n 0..0xFFFF, d 1..0xFFFF), most of it
// below 2d; `corners` gets how many of them come first.
std::vector<std::pair<uint32_t, uint32_t>> divider_pairs(EdgeRandom &rng, long cases, size_t &corners);

} // namespace psx::gte_support

#endif
