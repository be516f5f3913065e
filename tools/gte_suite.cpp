// gte-suite: writes the language-neutral test suite (suite/README.md): one
// gzipped JSON file per command, one for the opcodes that run no command (v2),
// one for register moves, one for the divider, with this module's results;
// or converts, measures and rewrites suite files.
//
//   gte-suite --out DIR [--seed S] [--cases N] [--format 1|2]
//   gte-suite --from-captures FILE --out DIR
//   gte-suite --coverage DIR
//   gte-suite --to-captures FILE
//   gte-suite --to-memh FILE
//
// The same seed, count, format and generator give the same bytes (with one zlib version).
#include "support/capture_format.h"
#include "support/command_line.h"
#include "support/command_names.h"
#include "support/capture_cases.h"
#include "support/gzip.h"
#include "support/input_file.h"
#include "support/memh.h"
#include "support/progress.h"
#include "support/sha256.h"
#include "support/suite.h"
#include "support/suite_coverage.h"
#include "support/suite_reader.h"
#include "support/suite_v2.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

using namespace psx::gte_support;

namespace {

// Exit statuses.
constexpr int DONE = 0, FAILED = 1, BAD_INPUT = 2;

// To standard output with status 0 when asked for, to standard error with 2 after bad arguments.
int usage(FILE *to = stderr) {
    std::fprintf(to,
                 "usage: gte-suite --out DIR [--seed S] [--cases N] [--format 1|2]\n"
                 "       gte-suite --from-captures FILE --out DIR\n"
                 "       gte-suite --coverage DIR\n"
                 "       gte-suite --to-captures FILE\n"
                 "       gte-suite --to-memh FILE\n"
                 "  The four that read take [--max-input-size BYTES], the most read from one input\n"
                 "  (default 268435456).\n"
                 "  --out writes the test suite into DIR, format 2 unless --format 1: a FILE.json.gz per command,\n"
                 "  unrecognised.json.gz (format 2), registers.json.gz, divider.json.gz, and with format 2\n"
                 "  names.json and manifest.json. N: cases per file (default %ld; MVMVA N/20 of each of its 64\n"
                 "  combinations; format 2 adds the cases aimed at what the others leave short). S: the seed\n"
                 "  (default %llu, the committed suite).\n"
                 "  --from-captures converts a capture file into format 1 files instead (none when a\n"
                 "  case is damaged).\n"
                 "  --coverage prints what the command files of DIR reach, and each floor they miss.\n"
                 "  --to-captures prints a command or register-move file in the capture format.\n"
                 "  --to-memh prints a format 2 command file as memh lines for HDL testbenches (docs/hdl.md).\n"
                 "  Exit status: 0 done, 1 a file not written or a floor missed, 2 bad input (a damaged\n"
                 "  capture case among it).\n",
                 SUITE_DEFAULT_CASES, static_cast<unsigned long long>(SUITE_DEFAULT_SEED));
    return to == stderr ? BAD_INPUT : DONE;
}

// Hands the status back so that a caller can print its message and return in one statement.
int fail(const std::string &message, int status) {
    std::fprintf(stderr, "gte-suite: %s\n", message.c_str());
    return status;
}

// Writes one file and says so on standard output; false when it cannot be written.
bool write_bytes(const std::filesystem::path &dir, const std::string &name, const std::string &bytes, long cases,
                 std::vector<WrittenFile> *written) {
    const std::string path = (dir / name).string();
    // Binary mode keeps the bytes as they are. Newline translation on some platforms would corrupt
    // gzip data and make the file differ from the size and hash recorded below.
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test because buffered data may reach the disk only now, so a full disk can
    // show itself here. A failed open is caught by the same test, as it sets the stream's fail
    // state.
    file.close();
    if (file.fail()) {
        std::fprintf(stderr, "gte-suite: cannot write %s\n", path.c_str());
        return false;
    }
    // A count of 0 marks a file that holds no cases, such as names.json, and leaves the case
    // column out.
    if (cases > 0)
        std::printf("%-20s %7ld cases %10zu bytes\n", name.c_str(), cases, bytes.size());
    else
        std::printf("%-20s %19zu bytes\n", name.c_str(), bytes.size());
    // Recorded after the write has succeeded. Size and hash are those of the bytes on disk, which
    // for a suite file means the compressed ones.
    if (written != nullptr)
        written->push_back({name, cases, bytes.size(), sha256_hex(bytes)});
    return true;
}

bool write_file(const std::filesystem::path &dir, const SuiteFile &file, std::vector<WrittenFile> *written = nullptr) {
    // The text is compressed before write_bytes() sees it, so the hash in the manifest depends on
    // the compressor's output as well as on the cases.
    return write_bytes(dir, file.name, gzip(suite_text(file)), static_cast<long>(file.cases.size()), written);
}

// Writes the format 1 files one by one and stops at the first failure; files already written stay
// in place. It keeps no list of them, as this format gets no manifest.
int write_v1(const std::filesystem::path &dir, uint64_t seed, long each) {
    Progress progress("gte-suite");
    for (const uint32_t op : RECOGNISED_OPCODES) {
        progress.show(("gte-suite: " + mnemonic(op)).c_str());
        if (!write_file(dir, command_file(op, seed, each)))
            return FAILED;
    }
    progress.show("gte-suite: register moves");
    if (!write_file(dir, register_file(seed, each)))
        return FAILED;
    progress.show("gte-suite: divider");
    return write_file(dir, divider_file(seed, each)) ? DONE : FAILED;
}

// Writes the format 2 files in an order that matters: the command files fill reach, names.json is
// made from it, and the manifest comes last because it describes the files before it.
int write_v2(const std::filesystem::path &dir, uint64_t seed, long each) {
    Progress progress("gte-suite");
    std::vector<WrittenFile> written;
    std::map<uint32_t, CommandReach> reach;
    for (const uint32_t op : RECOGNISED_OPCODES) {
        progress.show(("gte-suite: " + mnemonic(op)).c_str());
        // reach[op] creates the command's entry and hands it to the generator, so the map is
        // complete for names_json() only when this loop has ended.
        if (!write_file(dir, command_file_v2(op, seed, each, reach[op]), &written))
            return FAILED;
    }
    progress.show("gte-suite: the opcodes that run no command");
    if (!write_file(dir, unrecognised_file_v2(seed, each), &written))
        return FAILED;
    progress.show("gte-suite: register moves");
    if (!write_file(dir, register_file_v2(seed, each), &written))
        return FAILED;
    progress.show("gte-suite: divider");
    // names.json goes into the written list with 0 cases, so the manifest covers it too. The ||
    // skips it when the divider file has failed.
    if (!write_file(dir, divider_file_v2(seed, each), &written) ||
        !write_bytes(dir, NAMES_FILE, names_json(reach), 0, &written))
        return FAILED;
    // Passes nullptr for the list: the manifest cannot contain its own size and hash.
    return write_bytes(dir, MANIFEST_FILE, manifest_json(written, seed, each), 0, nullptr) ? DONE : FAILED;
}

// Creates `dir` and its parents; false after a line saying why not.
bool make_directory(const std::filesystem::path &dir) {
    // The error_code form reports a failure without throwing. A directory that already exists is
    // no error, so a suite can be written over an earlier one.
    std::error_code failed;
    std::filesystem::create_directories(dir, failed);
    if (failed)
        fail("cannot create " + dir.string() + ": " + failed.message(), FAILED);
    return !failed;
}

// Reads the whole capture file before touching the disk, so bad or damaged input leaves no
// directory and no partial set of files behind.
int from_captures(const char *captures, const std::filesystem::path &dir, uint64_t limit) {
    std::vector<SuiteFile> files;
    long skipped = 0, damaged_cases = 0;
    std::vector<std::string> damaged;
    std::string error;
    if (!suite_from_captures(captures, limit, files, skipped, damaged, damaged_cases, error))
        return fail(error, BAD_INPUT);
    for (const std::string &d : damaged)
        std::fprintf(stderr, "gte-suite: %s: damaged %s\n", captures, d.c_str());
    // Any damage stops the conversion, even when it belongs to no case. The message tells the two
    // apart: damaged_cases of 0 gives "damaged outside its cases", 1 gives "1 damaged case" and 3
    // gives "3 damaged cases".
    if (!damaged.empty())
        return fail(std::string(captures) + ": " +
                        (damaged_cases == 0 ? std::string("damaged outside its cases")
                                            : std::to_string(damaged_cases) + " damaged case" + (damaged_cases == 1 ? "" : "s")) +
                        ": nothing written",
                    BAD_INPUT);
    if (!make_directory(dir))
        return FAILED;
    for (const SuiteFile &file : files)
        if (!write_file(dir, file))
            return FAILED;
    // Skipped cases are reported but are no failure: the status stays DONE.
    if (skipped > 0)
        std::printf("skipped %ld cases not of 64 writes, at most one recognised command and 64 reads\n", skipped);
    return DONE;
}

// What each command can reach: names.json beside the files, or (v1) derived
// as gte-suite derives it for the files it writes.
bool reach_for(const std::filesystem::path &dir, uint64_t limit, std::map<uint32_t, CommandReach> &reach,
               std::string &error) {
    std::string text;
    // With an error_code, exists() returns false on failure instead of throwing, so a names.json
    // that cannot be looked up is treated as absent and the reach is derived.
    if (std::error_code ec; std::filesystem::exists(dir / NAMES_FILE, ec)) {
        ReadingFile reading((dir / NAMES_FILE).string());
        if (!read_input_file((dir / NAMES_FILE).string(), limit, text, error))
            return false;
        if (!reach_from_names(text, reach, error)) {
            // The parser was given the text alone, so the path is put in front of its message
            // here.
            error = (dir / NAMES_FILE).string() + ": " + error;
            return false;
        }
        std::printf("What each command can set and reach: %s\n", (dir / NAMES_FILE).string().c_str());
        return true;
    }
    Progress progress("gte-suite");
    for (const uint32_t op : RECOGNISED_OPCODES) {
        progress.show(("gte-suite: what " + mnemonic(op) + " can reach").c_str());
        // Uses the default seed and count, whatever the files in the directory were written with,
        // since no seed is passed in. The line printed below tells the user that the reach was
        // derived.
        reach[op] = command_reach(op, SUITE_DEFAULT_SEED, SUITE_DEFAULT_CASES);
    }
    std::printf("What each command can set and reach: no %s in %s, so derived as gte-suite --out derives it\n",
                NAMES_FILE, dir.string().c_str());
    return true;
}

// Measures the command files, then holds each against what its command can reach. A missed floor
// gives status 1, while a directory that cannot be read gives 2.
int coverage(const char *dir, uint64_t limit) {
    std::vector<CommandCoverage> files;
    int format = 0;
    std::string error;
    std::map<uint32_t, CommandReach> reach;
    // The || stops at the first failure, so error holds the message of the step that failed and
    // the reach is not derived for an unreadable directory.
    if (!directory_coverage(dir, limit, files, format, error) || !reach_for(dir, limit, reach, error))
        return fail(error, BAD_INPUT);
    long cases = 0;
    for (const CommandCoverage &c : files)
        cases += c.cases;
    std::printf("Coverage of %s (format %d): %zu command files, %ld cases\n\n", dir, format, files.size(), cases);
    std::fputs(coverage_table(files, reach).c_str(), stdout);
    std::vector<std::string> misses;
    // count() is asked first because operator[] would insert an entry for an unknown opcode. Such
    // a command is checked against an empty CommandReach instead.
    for (const CommandCoverage &c : files)
        for (const std::string &m : floor_misses(c, reach.count(c.opcode) != 0 ? reach[c.opcode] : CommandReach{}))
            misses.push_back(m);
    if (misses.empty()) {
        std::printf("\nEvery floor met.\n");
        return DONE;
    }
    std::printf("\n%zu floors missed:\n", misses.size());
    for (const std::string &m : misses)
        std::printf("  %s\n", m.c_str());
    return FAILED;
}

// A register line of the 64 (data r[0..31], control r[32..63]).
void print_register(char direction, int r, uint32_t value) {
    std::fputs(capture_register_line(direction, r, value).c_str(), stdout);
}

// Prints the registers in index order, data before control. This suits read-backs; writes go
// through the file's own write_order instead.
void print_registers(char direction, const Registers &values) {
    for (int r = 0; r < CAPTURE_REGISTERS; ++r)
        print_register(direction, r, values[static_cast<size_t>(r)]);
}

// Turns each case into capture lines in the order a replay must apply them: the writes, the reads
// taken before, the command or the moves, then the final reads.
int to_captures(const char *path, uint64_t limit) {
    SuiteRead file;
    std::string error;
    if (!read_suite_file(path, limit, file, error))
        return fail(error, BAD_INPUT);
    // Refused before anything is printed, so a redirected output file does not get a header with
    // no cases under it.
    if (file.kind == SuiteRead::divider)
        return fail(std::string(path) + ": a divider file has no capture form (its cases run no command)", BAD_INPUT);
    // Must come before the first output, so that the line ends are the same on every platform.
    binary_stdout();
    std::printf("%s\n", CAPTURE_HEADER_ALL);
    const std::string base = std::filesystem::path(path).filename().string();
    // A start value that no masked opcode equals, so the first case of a command file prints its
    // group heading.
    unsigned group = ~0u;
    for (size_t i = 0; i < file.cases.size(); ++i) {
        const SuiteCase &c = file.cases[i];
        // Masking leaves the opcode and drops the flag and operand bits, so the variants of one
        // command share a heading. A register-move file has no command words and uses one fixed
        // group.
        const unsigned op = file.kind == SuiteRead::command ? c.word & PSX_GTE_OPCODE_MASK : MOVES_GROUP;
        // A heading is printed at each change of group, so cases of one command need to be
        // adjacent to share it.
        if (op != group) {
            group = op;
            std::printf("-------------- GTE 0x%02x %s (%s, format %d)\n", op, capture_name(op).c_str(), base.c_str(),
                        file.format);
        }
        std::printf("Test %zu\n# %s", i + 1, c.name.c_str());
        for (const std::string &tag : c.tags)
            std::printf(" [%s]", tag.c_str());
        std::printf("\n");
        // The file's order is kept because some GTE register writes change other registers, such
        // as a push to the screen coordinate FIFO. Another order could leave a different state
        // before the command.
        for (const int r : file.write_order)
            print_register('>', r, c.initial[static_cast<size_t>(r)]);
        if (c.has_before) {
            std::printf("# before\n");
            print_registers('<', c.before);
        }
        if (file.kind == SuiteRead::command)
            std::fputs(capture_command_line(c.word).c_str(), stdout);
        // Register moves are replayed one by one in their recorded order, as a read may depend on
        // the writes before it.
        for (const Move &m : c.operations) {
            const bool write = m.kind == Move::write_data || m.kind == Move::write_ctrl;
            const bool control = m.kind == Move::write_ctrl || m.kind == Move::read_ctrl;
            // Control registers follow the 32 data registers in the capture numbering: a write to
            // control register 5 becomes a '>' line for register 37.
            print_register(write ? '>' : '<', m.reg + (control ? 32 : 0), m.value);
        }
        std::printf("# final\n");
        print_registers('<', c.final_reads);
        std::printf("\n");
    }
    // Flushing pushes out what is still buffered, so a write error such as a full disk turns into
    // status 1 instead of passing unnoticed.
    return std::fflush(stdout) == 0 ? DONE : fail("cannot write standard output", FAILED);
}

// Checks the kind and the write order before the first output, so a file that cannot be converted
// prints nothing to standard output.
int to_memh(const char *path, uint64_t limit) {
    SuiteRead file;
    std::string error;
    if (!read_suite_file(path, limit, file, error))
        return fail(error, BAD_INPUT);
    if (file.kind != SuiteRead::command)
        return fail(std::string(path) + ": a \"" + (file.kind == SuiteRead::divider ? "divider" : "registers") +
                        "\" file has no memh form: memh holds command files only",
                    BAD_INPUT);
    // A memh line has no place to state its write order: the reader assumes the format 2 one.
    // Values recorded under another order could lead to a different start state, so the file is
    // refused.
    if (file.write_order != SUITE_V2_WRITE_ORDER)
        return fail(std::string(path) + ": format " + std::to_string(file.format) +
                        " writes its registers in another order than memh's (suite/v2's): convert a format 2 file",
                    BAD_INPUT);
    binary_stdout();
    std::printf("%s// %s: %zu cases\n", memh_layout_line().c_str(), std::filesystem::path(path).filename().string().c_str(),
                file.cases.size());
    // One line a case, made of the start values, the command word and the final reads. Names, tags
    // and the reads taken before the command are left out.
    for (const SuiteCase &c : file.cases)
        std::fputs(memh_line(c.initial, c.word, c.final_reads).c_str(), stdout);
    return std::fflush(stdout) == 0 ? DONE : fail("cannot write standard output", FAILED);
}

// Collects the options first and chooses the mode afterwards, so they may come in any order. An
// option given twice keeps its last value.
int run(int argc, char **argv) {
    unsigned long long seed = SUITE_DEFAULT_SEED, cases = SUITE_DEFAULT_CASES, format = 2;
    uint64_t limit = DEFAULT_MAX_INPUT;
    const char *out = nullptr, *captures = nullptr, *measure = nullptr, *convert = nullptr, *memh = nullptr;
    // Needed because a seed or count that equals its default could not be told from one that was
    // not given.
    bool chosen = false; // a seed, a count or a format given
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        const char *arg = argv[i];
        if (std::strcmp(arg, "--help") == 0)
            return usage(stdout);
        // Every option but --help takes a value, so one test here covers them all.
        if (!has_value)
            return usage();
        const char *value = argv[++i];
        if (std::strcmp(arg, "--out") == 0) {
            out = value;
        } else if (std::strcmp(arg, "--from-captures") == 0) {
            captures = value;
        } else if (std::strcmp(arg, "--coverage") == 0) {
            measure = value;
        } else if (std::strcmp(arg, "--to-captures") == 0) {
            convert = value;
        } else if (std::strcmp(arg, "--to-memh") == 0) {
            memh = value;
        } else if (std::strcmp(arg, "--seed") == 0) {
            if (!parse_number(value, ~0ull, seed))
                return usage();
        } else if (std::strcmp(arg, "--cases") == 0) {
            // The upper limit also keeps the later casts to long in range. Zero is refused, as it
            // would ask for files without cases.
            if (!parse_number(value, 1000000, cases) || cases == 0)
                return usage();
        } else if (std::strcmp(arg, "--format") == 0) {
            // parse_number() gets 2 as the limit and zero is refused here, which leaves 1 and 2.
            if (!parse_number(value, 2, format) || format == 0)
                return usage();
        } else if (std::strcmp(arg, "--max-input-size") == 0) {
            if (!max_input_option("gte-suite", value, limit))
                return BAD_INPUT;
        } else {
            return usage();
        }
        chosen |= std::strcmp(arg, "--seed") == 0 || std::strcmp(arg, "--cases") == 0 || std::strcmp(arg, "--format") == 0;
    }
    const bool reads_one = measure != nullptr || convert != nullptr || memh != nullptr; // a mode that takes nothing else
    // Counts the modes asked for. --out is a mode only without --from-captures, where it names the
    // target: "--from-captures F --out D" counts as 1, while "--coverage D --to-memh F" counts as
    // 2 and is refused.
    const int modes = (out != nullptr && captures == nullptr) + (captures != nullptr) + (measure != nullptr) + (convert != nullptr) +
                      (memh != nullptr);
    // --from-captures also needs --out, and takes no seed, count or format because its cases come
    // from the file. With no mode at all the count is 0, which ends in usage() too.
    if (modes != 1 || (captures != nullptr && (out == nullptr || chosen)) || (reads_one && (out != nullptr || chosen)))
        return usage();
    if (measure != nullptr)
        return coverage(measure, limit);
    if (convert != nullptr)
        return to_captures(convert, limit);
    if (memh != nullptr)
        return to_memh(memh, limit);

    // out is not null here: the check above refuses --from-captures without it. from_captures()
    // makes the directory itself, after its input has been read.
    if (captures != nullptr)
        return from_captures(captures, out, limit);
    // Made before any case is generated, so a bad path fails at once and not after the first
    // file's work.
    if (!make_directory(out))
        return FAILED;
    return format == 1 ? write_v1(out, seed, static_cast<long>(cases)) : write_v2(out, seed, static_cast<long>(cases));
}

} // namespace

int main(int argc, char **argv) { return tool_main("gte-suite", argc, argv, run); }
