#include "support/gzip.h"

#include <zlib.h>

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
    header.time = 0;
    header.os = 3; // what zlib writes on Unix, fixed so that every host writes the same byte
    deflateSetHeader(&z, &header);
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
    file.close();
    return !file.fail();
}

bool read_gzip_file(const std::string &path, std::string &out, std::string &error) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    out.clear();
    char buffer[1 << 16];
    int got;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(got));
    int code = Z_OK;
    const char *why = gzerror(file, &code);
    const bool ok = got == 0 && code == Z_OK;
    if (!ok) // zlib's message names the file
        error = why;
    gzclose(file);
    return ok;
}

} // namespace psx::gte_support
