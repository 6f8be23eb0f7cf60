// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The built binary: exact standard output, exit status, and silence on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support.h"

namespace {

using test::run_glyphrank;
using test::RunOptions;
using test::RunResult;
using test::Stdout;

void expect_run(const RunResult& result, int status, const std::string& out) {
    EXPECT_EQ(result.status, status);
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.err, "");
}

// Glyphs "000" and "0110".
std::string bar_and_diagonal() {
    return test::pgm(8, 4, test::raster({"........", ".###....", "......#.", ".......#"}));
}

class Cli : public testing::Test {
  protected:
    test::TempDir dir;
    std::string a = dir.write("a.pgm", test::dot_and_pair());
    std::string b = dir.write("b.pgm", bar_and_diagonal());

    RunResult run_list(const std::string& list_text, const std::string& k,
                       const std::string& min_area = "0", const RunOptions& options = {}) {
        return run_glyphrank({dir.write("list.txt", list_text), k, min_area}, options);
    }
};

// Ranks across images named on several lines with blanks and tabs between them, a name given
// twice, a name that cannot be opened (a missing file, a directory) between good ones, and
// the minimum area.
TEST_F(Cli, RanksTheGlyphsOfTheImagesItNames) {
    const std::string missing = (dir.path() / "missing.pgm").string();
    const std::string folder = dir.path().string();
    struct Case {
        std::string list;
        const char* k;
        const char* min_area;
        int status;
        const char* out;
    };
    // All glyphs of a and b in byte order: 0, 00, 000, 0110.
    const std::string mixed = " \t" + a + "\n\n\t  " + b + " \t\n";
    const Case cases[] = {
        {mixed, "1", "0", 0, "0\n"},
        {mixed, "2", "0", 0, "00\n"},
        {mixed, "3", "0", 0, "000\n"},
        {mixed, "4", "0", 0, "0110\n"},
        {mixed, "5", "0", 1, ""},
        {a + "\n" + a + "\n", "2", "0", 0, "0\n"},  // the same image twice: its glyphs twice
        {a + "\n" + a + "\n", "4", "0", 0, "00\n"},
        {a + "\n" + a + "\n", "5", "0", 1, ""},
        {a + " " + missing + " " + b, "3", "0", 0, "000\n"},
        {a + " " + folder + " " + b, "4", "0", 0, "0110\n"},
        {a + " " + missing + " " + folder + " " + b, "5", "0", 1, ""},
        {a + " " + b, "1", "1", 0, "00\n"},  // more than MIN_AREA pixels
        {a + " " + b, "1", "2", 0, "000\n"},
        {a + " " + b, "1", "3", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list + " K=" + c.k + " MIN_AREA=" + c.min_area);
        expect_run(run_list(c.list, c.k, c.min_area), c.status, c.out);
    }
}

TEST_F(Cli, NumbersFollowAtoiAndSaturate) {
    const std::string list = a + " " + b;
    struct Case {
        const char* k;
        const char* min_area;
        int status;
        const char* out;
    };
    const Case cases[] = {
        {"  +2xyz", "0", 0, "00\n"},           // white space, sign, then junk after the digits
        {"2", "area", 0, "00\n"},              // no number: 0
        {"1", " -99999999999", 0, "0\n"},      // saturates at the smallest int: all kept
        {"1", "99999999999", 1, ""},           // saturates at the largest int: none kept
        {"2147483647", "0", 1, ""},            // largest rank, too few glyphs
        {"99999999999999999999", "0", 1, ""},  // saturates to the largest rank
        {"0", "0", 1, ""},
        {"-3", "0", 1, ""},
        {"-99999999999", "0", 1, ""},
        {"x", "0", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("K=") + c.k + " MIN_AREA=" + c.min_area);
        expect_run(run_list(list, c.k, c.min_area), c.status, c.out);
    }
}

TEST_F(Cli, ArgumentsBeyondTheThirdAreIgnored) {
    expect_run(run_glyphrank({dir.write("list.txt", a), "1", "0", "extra", "more"}), 0, "0\n");
}

TEST_F(Cli, TooFewArgumentsExit2Silently) {
    const std::string list = dir.write("list.txt", a);
    expect_run(run_glyphrank({}), 2, "");
    expect_run(run_glyphrank({list}), 2, "");
    expect_run(run_glyphrank({list, "1"}), 2, "");
}

// A row scan asked for by a name this build does not have is a broken setting: status 2,
// silently, before anything is read or written, whatever the arguments; an empty one asks for
// nothing.
TEST_F(Cli, AnUnknownRowScanExits2Silently) {
    const std::string list = dir.write("list.txt", a);
    RunOptions typo;
    typo.environment = {"GLYPHRANK_ISA=avx3"};
    expect_run(run_glyphrank({list, "1", "0"}, typo), 2, "");
    expect_run(run_glyphrank({list, "0", "0"}, typo), 2, "");
    RunOptions empty;
    empty.environment = {"GLYPHRANK_ISA="};
    expect_run(run_glyphrank({list, "1", "0"}, empty), 0, "0\n");
}

TEST_F(Cli, NoGlyphOfRankKExits1) {
    const std::string blank = dir.write("blank.pgm", test::pgm(2, 2, test::raster({"..", ".."})));
    expect_run(run_list("", "1"), 1, "");
    expect_run(run_list(" \n\t\n", "1"), 1, "");
    expect_run(run_list(blank, "1"), 1, "");
    expect_run(run_list((dir.path() / "missing.pgm").string(), "1"), 1, "");
}

// A list that cannot be opened or read is not a run without glyphs: status 2, silently.
TEST_F(Cli, ListThatCannotBeReadExits2) {
    expect_run(run_glyphrank({(dir.path() / "no-list").string(), "1", "0"}), 2, "");
    expect_run(run_glyphrank({dir.path().string(), "1", "0"}), 2, "");  // a directory
    // No rank to find: the list is not read at all.
    expect_run(run_glyphrank({(dir.path() / "no-list").string(), "0", "0"}), 1, "");
}

TEST_F(Cli, LongNamesAreUsedWholeUpToThePathLimit) {
    // A name of 99 characters that exists, and the same name made longer, which must not be
    // cut back to it.
    const std::string short_name = std::string(99, 'n');
    dir.write(short_name, test::dot_and_pair());
    const std::string long_name = short_name + std::string(60, 'n');
    RunOptions in_dir;
    in_dir.cwd = dir.path().string();
    expect_run(run_list(long_name, "1", "0", in_dir), 1, "");
    expect_run(run_list(short_name, "1", "0", in_dir), 0, "0\n");

    // A path of 4095 bytes, the longest the system opens, through nested directories; the same
    // file by a path one byte longer (a doubled slash) is past the limit and names nothing.
    std::filesystem::path deep = dir.path();
    const auto room = [&deep] { return 4095 - deep.string().size() - 1; };  // for "/leaf"
    while (room() > 255) deep /= std::string(std::min<std::size_t>(250, room() - 101), 'd');
    std::filesystem::create_directories(deep);
    const std::size_t leaf = room();
    const std::string deep_image = (deep / std::string(leaf, 'b')).string();
    ASSERT_EQ(deep_image.size(), 4095u);
    std::filesystem::copy_file(b, deep_image);
    expect_run(run_list(deep_image, "2"), 0, "0110\n");
    const std::string doubled = deep.string() + "//" + std::string(leaf, 'b');
    expect_run(run_list(doubled + " " + a, "2"), 0, "00\n");
}

TEST_F(Cli, WordsThatNoPathCanBeNameNothing) {
    // A NUL byte ends the path the system sees, which would be a.pgm: the word names no file.
    using namespace std::string_literals;
    expect_run(run_list(a + "\0junk\n"s, "1"), 1, "");
    expect_run(run_list(a + "\0"s + " " + b, "1"), 0, "000\n");

    // A word of 64 MB (a sparse file reads as NUL bytes) before a good name, under a cap far
    // below it: at most a path's worth of the word is held.
    const std::string list = (dir.path() / "huge-word.txt").string();
    std::filesystem::resize_file(dir.write("huge-word.txt", ""), 64 << 20);
    std::ofstream(list, std::ios::app) << "\n" << a << "\n";
    RunOptions capped;
    capped.memory_cap_mb = 32;
    expect_run(run_glyphrank({list, "2", "0"}, capped), 0, "00\n");
}

TEST_F(Cli, RelativeNamesResolveAgainstTheWorkingDirectory) {
    const test::TempDir other;
    other.write("img.pgm", bar_and_diagonal());
    dir.write("img.pgm", test::dot_and_pair());
    RunOptions in_other;
    in_other.cwd = other.path().string();
    // The list lives in dir, but img.pgm is read from the working directory.
    expect_run(run_list("img.pgm", "1", "0", in_other), 0, "000\n");
}

TEST_F(Cli, FailedWriteExits2Silently) {
    // A line of 200,001 bytes: more than any buffer between the program and the file; and a
    // short one, which only the flush sends.
    const std::string row = dir.write("row.pgm", test::pgm(200000, 1, std::string(200000, '\0')));
    struct Case {
        const char* name;
        const std::string& image;
        Stdout stdout_mode;
        unsigned long file_size_cap;
    };
    const Case cases[] = {
        {"full_disk", row, Stdout::DevFull, 0},
        {"full_disk_short_line", a, Stdout::DevFull, 0},
        {"closed_output", row, Stdout::Closed, 0},
        {"reader_gone", row, Stdout::BrokenPipe, 0},      // SIGPIPE would kill the program
        {"file_size_limit", row, Stdout::Capture, 1000},  // and SIGXFSZ here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.stdout_mode = c.stdout_mode;
        options.file_size_cap = c.file_size_cap;
        const RunResult result = run_list(c.image, "1", "0", options);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "");
        if (c.stdout_mode == Stdout::Capture) {  // what fitted, a part of the line
            EXPECT_LT(result.out.size(), 200001u);
            EXPECT_EQ(result.out, std::string(result.out.size(), '0'));
        }
    }
    // With no glyph there is nothing to write, so the status stays 1.
    RunOptions full;
    full.stdout_mode = Stdout::DevFull;
    expect_run(run_list(a, "9", "0", full), 1, "");
}

}  // namespace

namespace {

// The test runner stops a program that writes without end, so that a fault that makes the
// program write endlessly fails its test instead of filling the disk.
TEST(Runner, StopsAProgramThatWritesWithoutEnd) {
    RunOptions endless;
    endless.program = "/usr/bin/yes";
    const RunResult result = run_glyphrank({}, endless);
    EXPECT_NE(result.status, 0);
    EXPECT_LE(result.out.size(), test::OUTPUT_CAP);
    EXPECT_GT(result.out.size(), 0u);
}

}  // namespace
