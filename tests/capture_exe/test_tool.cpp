// gte-capture-exe as its user runs it: the files it writes, what it prints,
// each kind of bad input with its one line and exit status, and --from-dump.
#include "run_tool.h"

#include "capture_exe/exe_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = std::filesystem;
using psx::capture_exe::test::file_text;
using psx::capture_exe::test::quoted;
using psx::capture_exe::test::Ran;
using psx::capture_exe::test::write_text;

// The tool with these arguments (shell words); its standard error kept beside the test's files, as tests run side by side.
Ran tool(const std::string &args) {
    // The file is named after the test alone, not its suite, so a second suite reusing a test name
    // would share it.
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    return psx::capture_exe::test::run(quoted(TOOL) + " " + args, fs::path(WORK) / (test + ".stderr"));
}

// Gives each test its own directory under WORK, named after the test. It is emptied before the
// test and not after, so the files of a failed run stay there to look at until the next one.
class Tool : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(WORK) / testing::UnitTest::GetInstance()->current_test_info()->name();
        // A file left by an earlier run could satisfy a check for output, or break the check that
        // no x.exe was written. A directory that does not exist yet is no error here.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    fs::path dir_;
};

TEST_F(Tool, WritesTheProgramAndItsMapAndSaysWhatItPrints) {
    const Ran r = tool("--out \"" + (dir_ / "wanted.exe").string() + "\" \"" + WANTED + "\"");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("wanted.exe: cases 1-"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" bytes, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" at 115200 baud\n"), std::string::npos) << r.out;
    const std::string exe = file_text(dir_ / "wanted.exe");
    // rfind with position 0 matches only at the very start, so 0 means the file begins with the
    // signature. This also rules out an empty file, which would pass the size check below.
    EXPECT_EQ(exe.rfind("PS-X EXE", 0), 0u);
    EXPECT_EQ(exe.size() % 2048, 0u);
    // The leading newline ties the match to the start of a line of the map.
    EXPECT_NE(file_text(dir_ / "wanted.exe.map").find("\ncode 0x80010000 0x"), std::string::npos);
}

TEST_F(Tool, RefusesBadInputWithOneLineAndStatus2) {
    write_text(dir_ / "two.log", "Test 9\n> r[0] = 0x1\nGTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0)\n"
                                 "GTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0)\n");
    write_text(dir_ / "empty.log", "# nothing\n");
    // Spaces at both ends let this stand between other arguments; alone, it is a command line
    // without an input.
    const std::string out = " --out \"" + (dir_ / "x.exe").string() + "\" ";
    const struct {
        std::string args, line;
    } bad[] = {
        {out + "\"" + (dir_ / "two.log").string() + "\"", "two.log:4: Test 9 has a second command: the program runs one command per case\n"},
        {out + "\"" + (dir_ / "missing.log").string() + "\"", "gte-capture-exe: cannot open "},
        {out + "\"" + (dir_ / "empty.log").string() + "\"", "gte-capture-exe: no case in "},
        {out + "--max-input-size 100 \"" + WANTED + "\"",
         "wanted-captures.log is larger than 100 bytes, the most read from one input (--max-input-size BYTES)\n"},
        {out + "--max-input-size -1 \"" + WANTED + "\"", "gte-capture-exe: --max-input-size needs a number of bytes above 0, not '-1'\n"},
        {out, "usage: gte-capture-exe --out NAME.exe"},
        {"--from-dump x.bin" + out + "\"" + WANTED + "\"", "usage: gte-capture-exe --out NAME.exe"},
        {"--frob", "usage: gte-capture-exe --out NAME.exe"},
    };
    // Expected text is looked for anywhere in the standard error, so full paths need not be
    // spelled out. All rows name the same x.exe: a row that wrote it would fail the later rows
    // too.
    for (const auto &b : bad) {
        const Ran r = tool(b.args);
        EXPECT_EQ(r.status, 2) << b.args;
        EXPECT_NE(r.err.find(b.line), std::string::npos) << b.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << b.args;
        EXPECT_FALSE(fs::exists(dir_ / "x.exe")) << b.args;
    }
    const Ran help = tool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status: 0 done, 1 a file not written, 2 bad arguments"), std::string::npos);
}

TEST_F(Tool, SaysSoWhenItCannotWrite) {
    // Neither "no" nor "such" exists, and the tool is expected not to create them. The arguments
    // themselves are good, so the status is 1 and not 2.
    const Ran r = tool("--out \"" + (dir_ / "no" / "such" / "x.exe").string() + "\" \"" + WANTED + "\"");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("gte-capture-exe: cannot write "), std::string::npos) << r.err;
}

TEST_F(Tool, RefusesADumpThatHoldsNoRecordsOfTheList) {
    // The dump has the full size of RAM, so it must be refused for its contents and not for its
    // length.
    std::string ram(psx::capture_exe::RAM_BYTES, '\0');
    write_text(dir_ / "zeros.bin", ram);
    const Ran zeros = tool("--from-dump \"" + (dir_ / "zeros.bin").string() + "\" \"" + WANTED + "\"");
    EXPECT_EQ(zeros.status, 2);
    // The match ends at "0x" because the end address depends on the program built from the list.
    EXPECT_NE(zeros.err.find("no records of this list's program in the dump: dump the RAM from 0x80000000 up to 0x"),
              std::string::npos)
        << zeros.err;
    EXPECT_EQ(zeros.out, "");
    // Four bytes, far short of a whole RAM; only the status is checked.
    write_text(dir_ / "small.bin", "0123");
    EXPECT_EQ(tool("--from-dump \"" + (dir_ / "small.bin").string() + "\" \"" + WANTED + "\"").status, 2);
}

} // namespace
