/*
 * Turns text into reproducible gzip bytes and reads input that may or may not be gzipped. Writing
 * compresses the whole text in memory, then puts it in a file. Reading takes the file's bytes,
 * passes plain ones through, and inflates the others under the caller's size limit, reporting
 * failure as false with a message.
 */
#include "support/gzip.h"

#include "support/input_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace psx::gte_support {

std::string gzip(const std::string &text) {
    z_stream z{};
    // windowBits 15 + 16: a gzip wrapper; memory level 9, the default strategy.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib: deflateInit2 failed");
    gz_header header{};
    // A zero time means no timestamp, so the same text does not give different bytes from one run
    // to the next.
    header.time = 0;
    header.os = 3; // what zlib writes on Unix, fixed so that every host writes the same byte
    deflateSetHeader(&z, &header);
    // The bound counts the gzip header, so it is taken after deflateSetHeader; with that much room
    // one Z_FINISH call can complete the stream.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        throw std::runtime_error("zlib: deflate did not finish");
    return out;
}

bool write_gzip_file(const std::string &path, const std::string &text) {
    const std::string bytes = gzip(text);
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is buffered, so a late write error shows in fail(), as does a failed
    // open.
    file.close();
    return !file.fail();
}

bool gunzip(const std::string &bytes, const std::string &name, uint64_t limit, std::string &out, std::string &error) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) { // windowBits 15 + 16: gzip's wrapper alone
        error = name + ": zlib cannot start inflating";
        return false;
    }
    out.clear();
    char chunk[1 << 16];
    size_t at = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        // avail_in is a uInt, narrower than size_t on 64-bit hosts, so larger input goes in by
        // pieces of at most 1 GiB.
        const size_t in = std::min<size_t>(bytes.size() - at, uInt{1} << 30);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data() + at));
        z.avail_in = static_cast<uInt>(in);
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        at += in - z.avail_in;
        const size_t got = sizeof chunk - z.avail_out;
        // Tested before appending, so `out` never exceeds the limit: with 100000, a first full
        // chunk of 65536 is kept and a second, making 131072, is refused.
        if (out.size() + got > limit) {
            inflateEnd(&z);
            error = over_limit(name, limit, "inflates to more than");
            return false;
        }
        out.append(chunk, got); // Z_BUF_ERROR: no progress, all the input taken
    }
    const std::string why = z.msg != nullptr ? z.msg : "error";
    inflateEnd(&z);
    if (status != Z_STREAM_END) {
        error = name + (status == Z_BUF_ERROR ? ": its gzip stream is cut short" : ": a damaged gzip stream (zlib: " + why + ")");
        return false;
    }
    // Inflating stops at the first stream's end, so a second gzip member joined on is refused too.
    if (at != bytes.size()) {
        error = name + ": " + std::to_string(bytes.size() - at) + " bytes after its gzip stream";
        return false;
    }
    return true;
}

bool read_gzip_file(const std::string &path, uint64_t limit, std::string &out, std::string &error) {
    ReadingFile reading(path);
    std::string bytes;
    if (!read_input_file(path, limit, bytes, error))
        return false;
    if (!gzipped(bytes)) {
        out = std::move(bytes);
        return true;
    }
    return gunzip(bytes, path, limit, out, error);
}

} // namespace psx::gte_support
