// Reading the tools' input files within a bound: in chunks, never more than
// a limit (after inflating, for gzip), past which the read stops with one
// line naming the file and the limit. Every tool takes --max-input-size.
#ifndef PSX_GTE_SUPPORT_INPUT_FILE_H
#define PSX_GTE_SUPPORT_INPUT_FILE_H

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace psx::gte_support {

inline constexpr uint64_t DEFAULT_MAX_INPUT = uint64_t{256} << 20; // bytes read from one input, at most

// "FILE is larger than N bytes, the most this reads (--max-input-size BYTES)".
std::string over_limit(const std::string &name, uint64_t limit, const char *what = "is larger than");

// A file's whole content, read in chunks; false, with a one-line `error`, when
// it cannot be opened or read or holds more than `limit` bytes.
bool read_input_file(const std::string &path, uint64_t limit, std::string &out, std::string &error);

// Whether bytes start as a gzip stream does (1f 8b): gzip.h inflates them where zlib is.
bool gzipped(const std::string &bytes);

// The lines of a stream, each without its newline (a CR before it dropped),
// read in chunks: at most `limit` bytes in all, which bounds a line as well.
class LineReader {
  public:
    LineReader(std::istream &in, std::string name, uint64_t limit);
    // The next line; false at the end, or when reading stopped (error() says why).
    bool next(std::string &line);
    // Whether the line next() gave last ended in a newline (the last line of a file cut short does not).
    bool terminated() const { return terminated_; }
    // Why the lines stopped before the end ("" at a plain end): over the limit, or unreadable.
    const std::string &error() const { return error_; }
    long line_number() const { return number_; }

  private:
    bool fill();
    std::istream &in_;
    std::string name_, buffer_, error_;
    uint64_t limit_, read_ = 0;
    size_t at_ = 0;
    long number_ = 0;
    bool terminated_ = true, ended_ = false;
};

// Names the file being read, for a tool's out-of-memory line, while it lives.
class ReadingFile {
  public:
    explicit ReadingFile(const std::string &path);
    ~ReadingFile();
    ReadingFile(const ReadingFile &) = delete;
    ReadingFile &operator=(const ReadingFile &) = delete;

  private:
    std::string previous_;
    int unwinding_;
};

// A tool's main: runs `body` and turns std::bad_alloc into one line on
// standard error, "TOOL: out of memory while reading FILE" (the file a
// ReadingFile names then) or "TOOL: out of memory while running", and exit
// status 2.
int tool_main(const char *tool, int argc, char **argv, int (*body)(int, char **));

} // namespace psx::gte_support

#endif
