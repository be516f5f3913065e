/*
 * Computes SHA-256 digests as lowercase hex, of a string, a file or data fed in pieces. Input is
 * cut into 64-byte blocks, each mixed into eight state words, and a partial block waits in a
 * buffer between calls. Asking for the digest pads the data through the same update path, so it
 * ends the use of that object: a further update or a second request would hash the padding too.
 */
#include "support/sha256.h"

#include <array>
#include <bit>
#include <cstdint>
#include <fstream>

namespace psx::gte_support {
namespace {

constexpr std::array<uint32_t, 64> ROUND = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// One 64-byte block into the state.
void compress(std::array<uint32_t, 8> &h, const unsigned char *block) {
    // The first 16 words are the block read big-endian, and the other 48 derive from earlier ones.
    // Each byte is widened to uint32_t before its shift, as a promoted int would overflow for
    // bytes from 0x80 up. Sums wrap modulo 2^32, which the algorithm relies on.
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 | uint32_t{block[4 * i + 2]} << 8 |
               uint32_t{block[4 * i + 3]};
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = k + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                            ROUND[static_cast<size_t>(i)] + w[i];
        const uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The order matters: each variable takes its neighbour's value before that neighbour is
        // overwritten, and t1 and t2 were computed from the old ones.
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const uint32_t add[8] = {a, b, c, d, e, f, g, k};
    for (size_t i = 0; i < 8; ++i)
        h[i] += add[i];
}

} // namespace

void Sha256::update(std::string_view bytes) {
    length_ += bytes.size();
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t at = 0;
    // Only runs with an empty buffer, since buffered bytes must be hashed first. With 10 bytes
    // waiting and 100 arriving, the loop below takes 54 to complete the block and leaves 46
    // buffered.
    for (; filled_ == 0 && bytes.size() - at >= sizeof block_; at += sizeof block_) // whole blocks in place
        compress(h_, data + at);
    for (; at < bytes.size(); ++at) {
        block_[filled_++] = data[at];
        if (filled_ == sizeof block_) {
            compress(h_, block_);
            filled_ = 0;
        }
    }
}

std::string Sha256::hex() {
    // A 1 bit, zeros and the length in bits, to the end of a block.
    const uint64_t bits = length_ * 8;
    const unsigned char one = 0x80;
    update(std::string_view(reinterpret_cast<const char *>(&one), 1));
    // Position 56 leaves 8 bytes for the length. After "abc" and the 0x80 byte, 52 zeros follow;
    // with 60 bytes buffered, the zeros fill that block and run on to 56 in the next. The explicit
    // size 1 is needed, as "\0" alone would make an empty view and the loop would never end.
    while (filled_ != 56)
        update(std::string_view("\0", 1));
    for (int i = 7; i >= 0; --i) {
        const char byte = static_cast<char>(bits >> (8 * i));
        update(std::string_view(&byte, 1));
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (const uint32_t word : h_)
        for (int shift = 28; shift >= 0; shift -= 4)
            out += HEX[word >> shift & 0xF];
    return out;
}

// Returns an empty string when the file cannot be opened or read; an empty file still gives a full
// digest.
std::string sha256_file_hex(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "";
    Sha256 sha;
    char chunk[1 << 16];
    // The last, shorter chunk makes read() fail although bytes arrived, so gcount() decides
    // whether to hash them.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        sha.update(std::string_view(chunk, static_cast<size_t>(in.gcount())));
    return in.bad() ? "" : sha.hex();
}

std::string sha256_hex(std::string_view bytes) {
    Sha256 sha;
    sha.update(bytes);
    return sha.hex();
}

} // namespace psx::gte_support
