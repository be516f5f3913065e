// The suite's sources, shared by formats v1 and v2.
#include "support/suite_sources.h"

#include "support/records.h"

#include <algorithm>

namespace psx::gte_support {
namespace {

// A move of register r of the 64.
Move move_of(bool write, int r, uint32_t value) {
    // Register 40, for example, becomes control register 8.
    if (r < 32)
        return {write ? Move::write_data : Move::read_data, r, value};
    return {write ? Move::write_ctrl : Move::read_ctrl, r - 32, value};
}

} // namespace

// The odd multiplier gives different file numbers different seeds, and the + 1 keeps file 0 from
// using the suite's seed unchanged.
EdgeRandom file_stream(uint64_t seed, uint32_t file) {
    EdgeRandom mix(seed ^ (0xD6E8FEB86659FD93ull * (uint64_t{file} + 1)));
    return EdgeRandom(mix.next());
}

psx_gte_state drawn_record(EdgeRandom &rng, long source) {
    switch (source) {
    case edge_biased: return rng.record();
    case game_like: return game_record(rng);
    case varied_lighting: return varied_record(rng);
    default: return bound_record(rng);
    }
}

// Replaces only zeros the command does not read, so its inputs stay as drawn. Each replacement
// takes one word from rng, so changing which registers are filled shifts all later draws.
void fill_unread(psx_gte_state &s, uint32_t word, EdgeRandom &rng) {
    psx_gte_command_info info;
    psx_gte_describe_command(word, &info);
    for (int r = 0; r < 32; ++r) {
        if ((info.data_reads >> r & 1) == 0 && s.data[r] == 0)
            s.data[r] = static_cast<int32_t>(rng.word());
        if ((info.ctrl_reads >> r & 1) == 0 && s.ctrl[r] == 0)
            s.ctrl[r] = static_cast<int32_t>(rng.word());
    }
}

std::string command_name(uint32_t word, long index) {
    char text[96];
    psx_gte_disassemble(word, text, sizeof text);
    return std::string(text) + " #" + std::to_string(index);
}

// Plays the moves on s as it lists them, so s ends in the state they leave. Indexes below targeted
// take the registers in turn: index 70 tests register 6. Reads are listed with value 0.
std::vector<Move> register_moves(long index, long targeted, psx_gte_state &s, EdgeRandom &rng, std::string &name) {
    std::vector<Move> moves;
    if (index < targeted) {
        const int target = static_cast<int>(index % CAPTURE_REGISTERS);
        name = std::string("write ") + register_name(target) + " #" + std::to_string(index);
        for (int n = 0; n < 3; ++n) {
            const Registers seen = read_all(s);
            const uint32_t value = rng.word();
            write_register(s, target, value);
            moves.push_back(move_of(true, target, value));
            const Registers now = read_all(s);
            // The target is read back even if the write left it unchanged. Others are read only if
            // they changed, as when a write to SXYP pushes the screen FIFO.
            for (int r = 0; r < CAPTURE_REGISTERS; ++r)
                if (r == target || now[static_cast<size_t>(r)] != seen[static_cast<size_t>(r)])
                    moves.push_back(move_of(false, r, 0));
        }
    } else {
        name = "sequence #" + std::to_string(index);
        // Gives 4 to 16 moves.
        const uint32_t length = 4 + rng.below(13);
        for (uint32_t n = 0; n < length; ++n) {
            const bool write = rng.below(2) == 0;
            const int r = static_cast<int>(rng.below(CAPTURE_REGISTERS));
            const uint32_t value = write ? rng.word() : 0;
            if (write)
                write_register(s, r, value);
            moves.push_back(move_of(write, r, value));
        }
    }
    return moves;
}

std::vector<std::pair<uint32_t, uint32_t>> divider_pairs(EdgeRandom &rng, long cases, size_t &corners) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // Numerators lie around d and around 2d, where overflow begins. Small divisors produce
    // repeats, which are dropped: d = 1 leaves seven pairs.
    for (const int64_t d : {1, 2, 3, 4, 5, 7, 8, 0x10, 0xFF, 0x100, 0x101, 0x3FFF, 0x4000, 0x4001, 0x5555, 0x7FFF,
                            0x8000, 0x8001, 0xAAAA, 0xC000, 0xFFFE, 0xFFFF}) {
        for (const int64_t n : {int64_t{0}, int64_t{1}, d - 1, d, d + 1, 2 * d - 2, 2 * d - 1, 2 * d, 2 * d + 1,
                                int64_t{0x7FFF}, int64_t{0x8000}, int64_t{0xFFFF}}) {
            const std::pair<uint32_t, uint32_t> p{static_cast<uint32_t>(n), static_cast<uint32_t>(d)};
            if (n >= 0 && n <= 0xFFFF && std::find(pairs.begin(), pairs.end(), p) == pairs.end())
                pairs.push_back(p);
        }
    }
    // Pairs before this count are corners and those after it are random. All corners are kept,
    // even if cases is smaller.
    corners = pairs.size();
    while (static_cast<long>(pairs.size()) < cases) {
        const uint32_t d = 1 + rng.below(0xFFFF);
        // One draw in eight takes any 16-bit numerator; the others stay below 2d and so do not
        // overflow. The cap matters from d = 0x8001 up, where 2d passes 0x10000.
        const uint32_t n = rng.below(8) == 0 ? rng.below(0x10000) : rng.below(std::min(2 * d, 0x10000u));
        pairs.emplace_back(n, d);
    }
    return pairs;
}

} // namespace psx::gte_support
