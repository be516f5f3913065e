/*
 * Turns the lines of a GTE capture into CaptureLine records and writes register and command lines
 * back in the same syntax. A file goes through read_capture_stream, which parses one line at a
 * time with parse_capture_line and hands the result, with its line number, to a callback that
 * decides whether to go on. Parsing is strict: a Cursor moves over fixed text and numbers, and the
 * first mismatch yields a record of kind bad carrying a message. The writers at the end must keep
 * step with that syntax, down to single spaces. Register numbers form one flat range, data
 * registers first and control registers from 32.
 */
#include "support/capture_format.h"

#include "support/command_fields.h"
#include "support/command_names.h"
#include "support/input_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>

// A field of a word, by the public header's mask and shift.
#define PSX_GTE_SUPPORT_FIELD_OF_(word, NAME) (((word) & PSX_GTE_##NAME##_MASK) >> PSX_GTE_##NAME##_SHIFT)

namespace psx::gte_support {

// The number is not range-checked here. For example, r = 40 goes to control register 8, while r =
// 31 is still a data register.
void write_register(psx_gte_state &s, int r, uint32_t v) {
    if (r < 32)
        psx_gte_write_data(&s, r, v);
    else
        psx_gte_write_ctrl(&s, r - 32, v);
}

uint32_t read_register(const psx_gte_state &s, int r) {
    return r < 32 ? psx_gte_read_data(&s, r) : psx_gte_read_ctrl(&s, r - 32);
}

const char *register_name(int r) {
    return r < 32 ? psx_gte_data_register_name(r) : psx_gte_control_register_name(r - 32);
}

namespace {

// The text of a comment whose '#' is at `hash`, spaces after it dropped.
std::string text_after_hash(const char *hash, const char *end) {
    const char *p = hash + 1;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    // Built from a pointer range, so NUL bytes inside the comment are kept; a '#' with nothing
    // after it gives an empty string.
    return {p, end};
}

// Reads a line from the start: each step takes exactly the text it names, or
// fails; numbers no wider than their field.
class Cursor {
  public:
    // The line must outlive the cursor.
    explicit Cursor(const std::string &line) : p_(line.c_str()), end_(line.c_str() + line.size()) {}
    bool text(const char *s) {
        const size_t n = std::strlen(s);
        // A shorter rest of line mismatches at its terminating NUL, so nothing past the line is
        // read. On failure the position stays put, which lets a caller try another text at the
        // same place.
        if (std::strncmp(p_, s, n) != 0)
            return false;
        p_ += n;
        return true;
    }
    // Hex digits (0x already taken): at most 8 past leading zeros.
    bool hex(uint32_t &out) { return digits(16, 8, out); }
    // Decimal digits, at most `width` past leading zeros.
    bool decimal(int width, uint32_t &out) { return digits(10, width, out); }
    // A name: up to the next space.
    bool name(std::string &out) {
        const char *start = p_;
        while (*p_ != '\0' && *p_ != ' ' && *p_ != '\t')
            ++p_;
        out.assign(start, p_);
        return !out.empty();
    }
    // Nothing but spaces left (a NUL byte is something), or a trailing
    // "# text", whose text goes to `comment`.
    bool end(std::string &comment) {
        // `comment` is left untouched when the line has none.
        while (*p_ == ' ' || *p_ == '\t')
            ++p_;
        if (*p_ == '#') {
            comment = text_after_hash(p_, end_);
            return true;
        }
        return p_ == end_;
    }

  private:
    bool digits(uint32_t base, int width, uint32_t &out) {
        // Stops at the last zero of a run, so "000" still leaves one digit to count. With width 2,
        // "00012" skips three zeros and gives 12, while "100" has three digits and fails.
        while (*p_ == '0' && digit(p_[1], base) >= 0)
            ++p_;
        out = 0;
        int n = 0;
        for (int d; (d = digit(*p_, base)) >= 0; ++p_, ++n)
            out = out * base + static_cast<uint32_t>(d);
        // The width is checked only after every digit is consumed. `out` may have wrapped by then,
        // so its value counts only when this returns true.
        return n > 0 && n <= width;
    }
    static int digit(char c, uint32_t base) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (base == 16 && c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (base == 16 && c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
    const char *p_, *end_;
};

// "1ff": a number in hex, as the lines write opcodes.
std::string hex_text(unsigned v) {
    // Eight hex digits and the NUL fit for a 32-bit value. Values below 0x10 are padded to two
    // digits, so 1 becomes "01".
    char text[12];
    std::snprintf(text, sizeof text, "%02x", v);
    return text;
}

} // namespace

// Both the parser's name checks and the command writer use this, so a changed placeholder changes
// what is accepted as well as what is written. Numbers above MOVES_GROUP skip the mnemonic lookup
// and come out as "UNRECOGNISED".
std::string capture_name(unsigned op) {
    if (op == MOVES_GROUP)
        return "---";
    const std::string name = op < MOVES_GROUP ? mnemonic(op) : "";
    return name.empty() ? "UNRECOGNISED" : name;
}

CaptureLine parse_capture_line(const std::string &line) {
    CaptureLine out;
    // Returns a copy of `out` as filled so far, so a bad record can already hold an opcode, name
    // or value; look at `kind` before using them.
    auto bad = [&](const std::string &why) {
        out.kind = CaptureLine::bad;
        out.error = why;
        return out;
    };
    Cursor at(line);
    if (line.rfind("----", 0) == 0) {
        // Without "GTE " the rest is empty and the header check below fails. It has to be a named
        // string because the cursor points into it.
        const std::string rest = line.substr(line.find("GTE ") == std::string::npos ? line.size() : line.find("GTE "));
        Cursor header(rest);
        if (!header.text("GTE 0x") || !header.hex(out.op) || !header.text(" ") || !header.name(out.name))
            return bad("group header without opcode");
        if (out.op > MOVES_GROUP)
            return bad("group header opcode 0x" + hex_text(out.op) + " out of range (0x00-0x3f a command, 0x40 register moves)");
        if (!same_name(out.name, capture_name(out.op)))
            return bad("group header opcode 0x" + hex_text(out.op) + " is " + capture_name(out.op) + ", not " + out.name);
        out.kind = CaptureLine::group;
    } else if (line.rfind("Test ", 0) == 0) {
        out.kind = CaptureLine::test;
        out.name = line.substr(5);
    } else if (line.rfind("> r[", 0) == 0 || line.rfind("< r[", 0) == 0) {
        uint32_t r = 0;
        // One of the two must match, as the branch condition has already seen the prefix; the call
        // is there to move the cursor past it.
        at.text("> r[") || at.text("< r[");
        if (!at.decimal(2, r) || !at.text("] = 0x") || !at.hex(out.value) || !at.end(out.comment_text))
            return bad("malformed register line");
        if (r >= CAPTURE_REGISTERS)
            return bad("register number out of range");
        out.kind = line[0] == '>' ? CaptureLine::write : CaptureLine::read;
        // A match also consumes the prefix, so the opcode digits come next.
        out.reg = static_cast<int>(r);
    } else if (at.text("GTE 0x")) {
        uint32_t sf = 0, lm = 0, cv = 0, vec = 0, mx = 0;
        if (!at.hex(out.op) || !at.text(" ") || !at.name(out.name) || !at.text(" (sf=") || !at.decimal(1, sf) ||
            !at.text(", lm=") || !at.decimal(1, lm) || !at.text(", tx=") || !at.decimal(1, cv) || !at.text(", vx=") ||
            !at.decimal(1, vec) || !at.text(", mx=") || !at.decimal(1, mx))
            return bad("malformed command line");
        // The line's order differs from the macro's: tx is the CV field and vx the V field, and mx
        // comes last in the text but before both here.
        out.word = PSX_GTE_COMMAND_WORD(out.op, sf, lm, mx, vec, cv);
        // Unpacking the word again shows whether each number fitted its field, since one decimal
        // digit can be larger than a field holds. Comparing all of them also catches a value that
        // spilled into a neighbour.
        if (PSX_GTE_SUPPORT_FIELD_OF_(out.word, OPCODE) != out.op || PSX_GTE_SUPPORT_FIELD_OF_(out.word, SF) != sf ||
            PSX_GTE_SUPPORT_FIELD_OF_(out.word, LM) != lm || PSX_GTE_SUPPORT_FIELD_OF_(out.word, CV) != cv ||
            PSX_GTE_SUPPORT_FIELD_OF_(out.word, V) != vec || PSX_GTE_SUPPORT_FIELD_OF_(out.word, MX) != mx)
            return bad("command field out of range");
        // An explicit word replaces the packed one, which keeps bits the printed fields cannot
        // show. Only its opcode is compared with the line.
        if (at.text(", word=0x")) {
            uint32_t word = 0;
            if (!at.hex(word))
                return bad("malformed command line");
            if (PSX_GTE_SUPPORT_FIELD_OF_(word, OPCODE) != out.op)
                return bad("command word does not match its opcode");
            out.word = word;
        }
        if (!at.text(")") || !at.end(out.comment_text))
            return bad("malformed command line");
        if (!same_name(out.name, capture_name(out.op)))
            return bad("opcode 0x" + hex_text(out.op) + " is " + capture_name(out.op) + ", not " + out.name);
        out.kind = CaptureLine::command;
    } else if (const size_t first = line.find_first_not_of(" \t");
               first != std::string::npos && line[first] == '#') {
        out.kind = CaptureLine::comment;
        out.comment_text = text_after_hash(line.data() + first, line.data() + line.size());
    } else if (line.rfind("====", 0) == 0) {
        out.kind = CaptureLine::end;
    } else if (!line.empty()) {
        // An empty line is accepted and returns the record as constructed, but a line of only
        // spaces or tabs ends up here.
        return bad("unrecognised line");
    }
    return out;
}

// False means only that the file could not be opened; bad lines, or a callback that stops early,
// still give true. Binary mode passes line endings on without translation.
bool read_capture_file(const std::string &path, const std::function<bool(const CaptureLine &, long)> &take) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    read_capture_stream(in, take);
    return true;
}

void read_capture_stream(std::istream &in, const std::function<bool(const CaptureLine &, long)> &take) {
    LineReader lines(in, "the capture stream", DEFAULT_MAX_INPUT);
    for (std::string line; lines.next(line);)
        if (!take(parse_capture_line(line), lines.line_number()))
            break;
}

// To be read back, the direction must be '>' or '<' and the comment must stay on one line. A null
// or empty comment adds nothing.
std::string capture_register_line(char direction, int r, uint32_t v, const char *comment) {
    char text[40];
    std::snprintf(text, sizeof text, "%c r[%d] = 0x%08x", direction, r, v);
    std::string out = text;
    if (comment != nullptr && *comment != '\0') {
        // "> r[5] = 0x" with eight digits is 19 characters and gets one space; with r[12] it is 20
        // and gets none.
        out.append(out.size() < 20 ? 20 - out.size() : 0, ' '); // comments in one column
        out.append("   # ").append(comment);
    }
    return out + "\n";
}

std::string capture_command_line(uint32_t word) {
    const uint32_t op = PSX_GTE_SUPPORT_FIELD_OF_(word, OPCODE);
    char text[160];
    int n = std::snprintf(text, sizeof text, "GTE 0x%02x %s (sf=%u, lm=%u, tx=%u, vx=%u, mx=%u", op,
                          capture_name(op).c_str(), PSX_GTE_SUPPORT_FIELD_OF_(word, SF),
                          PSX_GTE_SUPPORT_FIELD_OF_(word, LM), PSX_GTE_SUPPORT_FIELD_OF_(word, CV),
                          PSX_GTE_SUPPORT_FIELD_OF_(word, V), PSX_GTE_SUPPORT_FIELD_OF_(word, MX));
    // The full word is written only when it has bits outside the printed fields; otherwise the
    // parser rebuilds it from those fields. `n` is where the next piece is appended.
    if ((word & IGNORED_BITS) != 0)
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ", word=0x%08x", word);
    std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ")\n");
    return text;
}

} // namespace psx::gte_support

#undef PSX_GTE_SUPPORT_FIELD_OF_
