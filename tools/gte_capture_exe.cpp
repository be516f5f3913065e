// gte-capture-exe: writes a program for the console that runs every case of
// capture-format files on its coprocessor and prints each with its 64
// read-backs, in the capture format; or turns a dump of its RAM back into
// that log.
//
//   gte-capture-exe --out NAME.exe FILE...
//   gte-capture-exe --from-dump DUMP.bin FILE...
#include "capture_exe/case_list.h"
#include "capture_exe/dump.h"
#include "capture_exe/exe_format.h"
#include "capture_exe/map_file.h"
#include "capture_exe/program.h"

#include "support/command_line.h"
#include "support/input_file.h"
#include "support/progress.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace psx::capture_exe;

namespace {

using psx::gte_support::DEFAULT_MAX_INPUT;

// Turns capture files into console programs that rerun their cases, or turns a RAM dump of such a
// run back into its printed log. run parses the arguments, reads the cases into one CaseList and
// picks one of the two paths. Both paths call build_all, which plans the parts and builds a
// Program for each: write_programs saves them with their maps, while print_from_dump needs them to
// match the dump and lay out its records. Failures pass through fail or usage, whose return value
// becomes run's status.
constexpr int DONE = 0, FAILED = 1, BAD_INPUT = 2;
constexpr unsigned BAUD = 115200; // one start bit, eight data bits, one stop bit: ten bits a byte

int usage(FILE *to = stderr) {
    std::fprintf(to,
                 "usage: gte-capture-exe --out NAME.exe [--max-input-size BYTES] FILE...\n"
                 "       gte-capture-exe --from-dump DUMP.bin [--max-input-size BYTES] FILE...\n"
                 "  --out writes a console executable that runs every case of the capture files FILE...\n"
                 "  (their read-backs ignored) on the coprocessor, then prints it with its 64 read-backs in\n"
                 "  the capture format through the BIOS's putchar, and keeps them in RAM as records; and\n"
                 "  NAME.exe.map, its routines' addresses. A list too large for the console's RAM is cut\n"
                 "  into NAME-1.exe, NAME-2.exe, ...\n"
                 "  --from-dump prints the log of that program's run, for the same FILE..., from a dump of\n"
                 "  the console's RAM from 0x80000000 (or of its records alone).\n"
                 "  --max-input-size BYTES  the most read from each input (default %llu)\n"
                 "  Exit status: 0 done, 1 a file not written, 2 bad arguments, an input unreadable or\n"
                 "  refused, or a dump that does not verify.\n",
                 static_cast<unsigned long long>(DEFAULT_MAX_INPUT));
    // The stream decides the status: --help passes stdout and succeeds, while bad arguments take
    // the default stderr and give 2.
    return to == stderr ? BAD_INPUT : DONE;
}

int fail(const std::string &message, int status) {
    std::fprintf(stderr, "gte-capture-exe: %s\n", message.c_str());
    return status;
}

// NAME.exe for a list in one part, NAME-K.exe for part K of several.
std::string part_path(const std::string &out, int part, int parts) {
    if (parts == 1)
        return out;
    // Splitting the path puts the number before the extension and keeps the directory: part 2 of
    // "out.d/caps.exe" becomes "out.d/caps-2.exe".
    const std::filesystem::path p(out);
    return (p.parent_path() / (p.stem().string() + "-" + std::to_string(part) + p.extension().string())).string();
}

bool write_file(const std::string &path, const void *bytes, size_t n) {
    std::ofstream file(path, std::ios::binary);
    file.write(static_cast<const char *>(bytes), static_cast<std::streamsize>(n));
    // Closing flushes the buffer, so a write that fails only at that point is still seen by fail()
    // below. A file that could not be opened also ends up there, its stream having failed from the
    // start.
    file.close();
    return !file.fail();
}

std::string duration(double seconds) {
    // Rounds to the nearest second before choosing the units, so 119.6 gives 120 and prints "2 min
    // 00 s". From one hour up the seconds are dropped: 5400 prints "1 h 30 min".
    const auto s = static_cast<long>(seconds + 0.5);
    char text[48];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld h %02ld min", s / 3600, s / 60 % 60);
    else
        std::snprintf(text, sizeof text, "%ld min %02ld s", s / 60, s % 60);
    return text;
}

// Builds the programs in part order, numbering the parts from 1 while the vector counts from 0.
// The result depends on the list, so both paths must pass the same cases to get the same programs.
// progress may be null, which builds silently.
std::vector<Program> build_all(const CaseList &list, psx::gte_support::Progress *progress) {
    const std::vector<Part> parts = plan_parts(list);
    std::vector<Program> programs;
    for (size_t k = 0; k < parts.size(); ++k)
        programs.push_back(build_program(list, parts[k], static_cast<int>(k + 1), static_cast<int>(parts.size()),
                                         [&](size_t i) {
                                             // Shows one case in 64 and the last one, so that the
                                             // display does not slow the build yet still ends on
                                             // the full count.
                                             if (progress != nullptr && (i % 64 == 0 || i + 1 == list.cases.size())) {
                                                 const std::string text = "case " + std::to_string(i + 1) + " of " +
                                                                          std::to_string(list.cases.size());
                                                 progress->show(text.c_str());
                                             }
                                         }));
    return programs;
}

int write_programs(const std::string &out, const CaseList &list) {
    std::vector<Program> programs;
    {
        // The block ends the progress display before the summary lines below are printed.
        psx::gte_support::Progress progress("gte-capture-exe");
        programs = build_all(list, &progress);
    }
    // The first file that cannot be written ends the loop; parts written before it stay on disk.
    for (const Program &p : programs) {
        const std::string path = part_path(out, p.part, p.parts);
        const std::string map = map_text(p, std::filesystem::path(path).filename().string());
        if (!write_file(path, p.exe.data(), p.exe.size()))
            return fail("cannot write " + path, FAILED);
        if (!write_file(path + ".map", map.data(), map.size()))
            return fail("cannot write " + path + ".map", FAILED);
        const size_t printed = printed_bytes(p, list);
        // p.first counts from 0, so first 0 and count 50 print as "1-50". At ten bits a byte the
        // line carries 11520 bytes a second: 1152000 bytes take 100 s, shown as "1 min 40 s".
        std::printf("%s: cases %zu-%zu of %zu, %zu bytes; prints %zu bytes, %s at %u baud\n", path.c_str(), p.first + 1,
                    p.first + p.count, p.total, p.exe.size(), printed, duration(printed * 10.0 / BAUD).c_str(), BAUD);
    }
    return std::ferror(stdout) != 0 ? FAILED : DONE;
}

int print_from_dump(const std::string &dump_path, uint64_t max_bytes, const CaseList &list) {
    std::string bytes, error;
    {
        // Lives only for the read, so the dump's name is no longer the file being read once the
        // programs are built.
        psx::gte_support::ReadingFile reading(dump_path);
        if (!psx::gte_support::read_input_file(dump_path, max_bytes, bytes, error))
            return fail(error, BAD_INPUT);
    }
    // Nothing is written here: the programs are rebuilt from the same FILE... because read_dump
    // checks the dump against them and reports which one it belongs to.
    const std::vector<Program> programs = build_all(list, nullptr);
    DumpRecords found;
    if (!read_dump(std::vector<uint8_t>(bytes.begin(), bytes.end()), programs, found, error))
        return fail(dump_path + ": " + error, BAD_INPUT);
    // A dump holds the run of one part, so the log covers that part's cases and not the whole
    // list.
    const Program &p = programs[found.program];
    const std::string log = printed_log(p, list, found.records);
    psx::gte_support::binary_stdout();
    std::fwrite(log.data(), 1, log.size(), stdout);
    // Forces the buffered bytes out first, so that ferror below also sees a failure of the final
    // write.
    std::fflush(stdout);
    return std::ferror(stdout) != 0 ? FAILED : DONE;
}

int run(int argc, char **argv) {
    std::string out, dump;
    uint64_t max_bytes = DEFAULT_MAX_INPUT;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0)
            return usage(stdout);
        // An option without its value, or given a second time, fails these tests and falls through
        // to the unknown-option branch, which prints the usage.
        if (std::strcmp(argv[i], "--out") == 0 && has_value && out.empty()) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--from-dump") == 0 && has_value && dump.empty()) {
            dump = argv[++i];
        } else if (std::strcmp(argv[i], "--max-input-size") == 0) {
            if (!psx::gte_support::max_input_option("gte-capture-exe", has_value ? argv[++i] : nullptr, max_bytes))
                return BAD_INPUT;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage();
        } else {
            // Takes bare arguments and also a lone "-", which the branch above lets through.
            files.emplace_back(argv[i]);
        }
    }
    // The two are equal when both --out and --from-dump were given or neither was; exactly one is
    // needed.
    if (out.empty() == dump.empty() || files.empty())
        return usage();
    // The handlers are tried in order, and both bad_alloc and length_error derive from
    // std::exception, so they must stay above the general one. Otherwise a case too large for the
    // console would be reported as an internal error with status 1 instead of as bad input with 2.
    try {
        CaseList list;
        std::string error;
        if (!read_case_files(files, max_bytes, list, error))
            return fail(error, BAD_INPUT);
        if (list.cases.empty())
            return fail("no case in " + files.front() + (files.size() > 1 ? " ..." : ""), BAD_INPUT);
        return out.empty() ? print_from_dump(dump, max_bytes, list) : write_programs(out, list);
    } catch (const std::bad_alloc &) {
        throw; // tool_main names the file being read
    } catch (const std::length_error &e) { // a case too large for the console
        return fail(e.what(), BAD_INPUT);
    } catch (const std::exception &e) {
        return fail(std::string("internal error: ") + e.what(), FAILED);
    }
}

} // namespace

int main(int argc, char **argv) { return psx::gte_support::tool_main("gte-capture-exe", argc, argv, run); }
