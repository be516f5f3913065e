// The cases a console program runs, read from capture-format files: each
// case's writes in order (registers it leaves unwritten first written 0), its
// one command, and the lines around it to print as they came. Read-backs in
// the files are ignored: the program reads all 64 registers itself.
#ifndef PSX_GTE_CAPTURE_EXE_CASE_LIST_H
#define PSX_GTE_CAPTURE_EXE_CASE_LIST_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace psx::capture_exe {

struct ListedCase {
    // A line of the case as printed before its command: a comment (`text`, the
    // whole line) or a write (`text`, the line's trailing comment, "" none).
    struct Line {
        bool write = false;
        int reg = 0;
        uint32_t value = 0;
        std::string text;
    };
    std::string before; // the lines between the last case and this one (group line, comments, blanks), each with '\n'
    std::string group;  // the group line it comes under, "" before any
    bool opens_group = false; // that line is in `before`
    std::string name;   // of its Test line
    std::string where;  // FILE:LINE of its Test line
    std::vector<Line> lines;
    size_t writes = 0;  // write lines among them
    bool has_command = false;
    uint32_t command = 0; // the word as the file gives it; the coprocessor takes its low 25 bits
};

struct CaseList {
    std::vector<ListedCase> cases;
    std::string after; // the lines after the last case
};

// Appends the cases of capture-format text (`name` for messages) to `out`. A
// case runs its writes, then its command: a second command, a write after the
// command or after a read-back is refused, as is a line that does not parse
// or a control character the printed log cannot carry. False with "NAME:LINE:
// why" in `error`.
bool read_case_text(const std::string &text, const std::string &name, CaseList &out, std::string &error);

// The same from files, each read whole up to `max_bytes` (more is refused,
// as every tool refuses an input past --max-input-size).
bool read_case_files(const std::vector<std::string> &paths, uint64_t max_bytes, CaseList &out, std::string &error);

} // namespace psx::capture_exe

#endif
