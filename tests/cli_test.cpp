// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The built binary: exact standard output, exit status, and silence on standard error.
#include <gtest/gtest.h>

#include <filesystem>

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

TEST_F(Cli, RanksAcrossImagesOnSeveralLinesWithMixedBlanks) {
    const std::string list = " \t" + a + "\n\n\t  " + b + " \t\n";
    // All glyphs in byte order: 0, 00, 000, 0110.
    expect_run(run_list(list, "1"), 0, "0\n");
    expect_run(run_list(list, "2"), 0, "00\n");
    expect_run(run_list(list, "3"), 0, "000\n");
    expect_run(run_list(list, "4"), 0, "0110\n");
    expect_run(run_list(list, "5"), 1, "");
}

TEST_F(Cli, RepeatedNameCountsItsGlyphsTwice) {
    const std::string list = a + "\n" + a + "\n";
    expect_run(run_list(list, "2"), 0, "0\n");
    expect_run(run_list(list, "3"), 0, "00\n");
    expect_run(run_list(list, "4"), 0, "00\n");
    expect_run(run_list(list, "5"), 1, "");
}

TEST_F(Cli, MissingFileBetweenTwoGoodOnesContributesNothing) {
    const std::string list = a + " " + (dir.path() / "missing.pgm").string() + " " + b;
    expect_run(run_list(list, "3"), 0, "000\n");
    expect_run(run_list(list, "4"), 0, "0110\n");
    expect_run(run_list(list, "5"), 1, "");
}

TEST_F(Cli, MinimumAreaIsStrict) {
    const std::string list = a + " " + b;
    expect_run(run_list(list, "1", "1"), 0, "00\n");
    expect_run(run_list(list, "1", "2"), 0, "000\n");
    expect_run(run_list(list, "1", "3"), 1, "");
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

TEST_F(Cli, NoGlyphOfRankKExits1) {
    const std::string blank = dir.write("blank.pgm", test::pgm(2, 2, test::raster({"..", ".."})));
    expect_run(run_glyphrank({(dir.path() / "no-list").string(), "1", "0"}), 1, "");
    expect_run(run_list("", "1"), 1, "");
    expect_run(run_list(" \n\t\n", "1"), 1, "");
    expect_run(run_list(blank, "1"), 1, "");
    expect_run(run_list((dir.path() / "missing.pgm").string(), "1"), 1, "");
}

TEST_F(Cli, LongNamesAreUsedWhole) {
    // A name of 99 characters that exists, and the same name made longer, which must not be
    // cut back to it.
    const std::string short_name = std::string(99, 'n');
    dir.write(short_name, test::dot_and_pair());
    const std::string long_name = short_name + std::string(60, 'n');
    RunOptions in_dir;
    in_dir.cwd = dir.path().string();
    expect_run(run_list(long_name, "1", "0", in_dir), 1, "");
    expect_run(run_list(short_name, "1", "0", in_dir), 0, "0\n");

    // A path of several hundred characters through nested directories.
    std::filesystem::path deep = dir.path();
    for (int i = 0; i < 6; ++i) deep /= std::string(60, char('a' + i));
    std::filesystem::create_directories(deep);
    const std::string deep_image = (deep / "b.pgm").string();
    std::filesystem::copy_file(b, deep_image);
    ASSERT_GT(deep_image.size(), 360u);
    expect_run(run_list(deep_image, "2"), 0, "0110\n");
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
    const std::string list = a;
    RunOptions full;
    full.stdout_mode = Stdout::DevFull;
    expect_run(run_list(list, "1", "0", full), 2, "");
    RunOptions closed;
    closed.stdout_mode = Stdout::Closed;
    expect_run(run_list(list, "1", "0", closed), 2, "");
    // With no glyph there is nothing to write, so the status stays 1.
    expect_run(run_list(list, "9", "0", full), 1, "");
}

TEST_F(Cli, HugeClaimWithFewBytesStaysSmall) {
    RunOptions capped;
    capped.memory_cap_mb = 64;
    const std::string ink = std::string(30, '\0');
    for (const std::string header : {"P5\n40000 50000\n255\n", "P5\n2147483647 1\n255\n"}) {
        SCOPED_TRACE(header);
        const std::string image = dir.write("huge.pgm", header + ink);
        // 30 ink pixels in the first row form one glyph of 30 "0".
        expect_run(run_list(image, "1", "0", capped), 0, std::string(30, '0') + "\n");
    }
}

}  // namespace
