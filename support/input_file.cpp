/*
 * Reads input under a byte limit, either whole into a string or line by line through a buffer
 * refilled in chunks, and turns running out of memory into one message and exit status 2. A
 * ReadingFile puts its path in a thread-local name for as long as it lives and restores the
 * previous name when it ends normally. If an exception ends it, the name stays, so that tool_main
 * can still say which file was being read when it catches bad_alloc.
 */
#include "support/input_file.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <new>

namespace psx::gte_support {
namespace {

constexpr size_t CHUNK = size_t{1} << 16;

// The file a ReadingFile names on this thread ("" when none).
thread_local std::string reading_now;

} // namespace

std::string over_limit(const std::string &name, uint64_t limit, const char *what) {
    return name + " " + what + " " + std::to_string(limit) + " bytes, the most read from one input (--max-input-size BYTES)";
}

bool read_input_file(const std::string &path, uint64_t limit, std::string &out, std::string &error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    out.clear();
    char chunk[CHUNK];
    while (in) {
        in.read(chunk, sizeof chunk);
        const auto got = static_cast<size_t>(in.gcount());
        // Tested before the append, so `out` never grows past the limit; an input of exactly
        // `limit` bytes passes.
        if (out.size() + got > limit) {
            error = over_limit(path, limit);
            return false;
        }
        out.append(chunk, got);
    }
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool gzipped(const std::string &bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F && static_cast<unsigned char>(bytes[1]) == 0x8B;
}

LineReader::LineReader(std::istream &in, std::string name, uint64_t limit) : in_(in), name_(std::move(name)), limit_(limit) {}

bool LineReader::fill() {
    if (ended_ || !error_.empty())
        return false;
    // Dropping the consumed lines moves the unread text to offset 0, so positions next() found
    // before this call no longer hold.
    buffer_.erase(0, at_);
    at_ = 0;
    char chunk[CHUNK];
    in_.read(chunk, sizeof chunk);
    const auto got = static_cast<size_t>(in_.gcount());
    if (in_.bad()) {
        error_ = "cannot read " + name_;
        return false;
    }
    if (read_ + got > limit_) {
        error_ = over_limit(name_, limit_);
        return false;
    }
    read_ += got;
    buffer_.append(chunk, got);
    // A short read marks the end. An input that exactly fills its last chunk takes one more call,
    // which reads 0 bytes and returns false.
    ended_ = got < sizeof chunk;
    return got > 0;
}

bool LineReader::next(std::string &line) {
    size_t end = buffer_.find('\n', at_);
    while (end == std::string::npos) {
        // With 10 unread bytes and no newline among them, the search after the refill resumes at
        // offset 10, so a long line is not rescanned for each chunk.
        const size_t searched = buffer_.size() - at_; // what fill() keeps, at the start: no newline in it
        if (!fill())
            break;
        end = buffer_.find('\n', searched);
    }
    // Comes before the last-line case, so that text cut off by a read error or the limit is not
    // handed out as a line.
    if (!error_.empty())
        return false;
    if (end == std::string::npos) { // the last line, without its newline
        if (at_ == buffer_.size())
            return false;
        end = buffer_.size();
        terminated_ = false;
    } else {
        terminated_ = true;
    }
    line.assign(buffer_, at_, end - at_);
    at_ = end == buffer_.size() ? end : end + 1;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    number_ += 1;
    return true;
}

ReadingFile::ReadingFile(const std::string &path) : previous_(reading_now), unwinding_(std::uncaught_exceptions()) {
    reading_now = path;
}

ReadingFile::~ReadingFile() {
    // Comparing counts, instead of testing for any exception in flight, lets an object created
    // during an unwinding still restore the name when it ends normally.
    if (std::uncaught_exceptions() == unwinding_) // when unwinding, the file stays named for the tool's line
        reading_now = previous_;
}

int tool_main(const char *tool, int argc, char **argv, int (*body)(int, char **)) {
    try {
        return body(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fflush(stdout);
        if (reading_now.empty())
            std::fprintf(stderr, "%s: out of memory while running\n", tool);
        else
            std::fprintf(stderr, "%s: out of memory while reading %s\n", tool, reading_now.c_str());
        return 2;
    }
}

} // namespace psx::gte_support
