// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank-mpi under the real mpirun with 1 to 4 processes, against glyphrank on the same
// runs: the same standard output, byte for byte, and the same exit status.
#include <gtest/gtest.h>

#include <random>

#include "generate.h"
#include "support.h"

namespace {

class Mpi : public testing::TestWithParam<int> {
  protected:
    test::RunResult run_mpi(const std::vector<std::string>& args,
                            test::Stdout stdout_mode = test::Stdout::Capture) {
        test::RunOptions options;
        options.stdout_mode = stdout_mode;
        options.program = GLYPHRANK_MPI_BINARY;
        options.launcher = {"mpirun", "-n", std::to_string(GetParam()), "--oversubscribe"};
        // Open MPI refuses to start as root without these; CI runs as root.
        options.environment = {"OMPI_ALLOW_RUN_AS_ROOT=1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1"};
        return test::run_glyphrank(args, options);
    }

    void expect_same(const std::vector<std::string>& args) {
        const test::RunResult single = test::run_glyphrank(args);
        const test::RunResult job = run_mpi(args);
        EXPECT_EQ(job.status, single.status);
        EXPECT_EQ(job.out, single.out);
        // The launcher reports a non-zero status on standard error; the program says nothing.
        if (single.status == 0) {
            EXPECT_EQ(job.err, "");
        }
    }
};

TEST_P(Mpi, AgreesWithGlyphrankOnGeneratedRuns) {
    std::mt19937 random(51 + GetParam());
    const test::TempDir dir;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        const test::GeneratedRun run = test::generate_run(random, dir, round);
        expect_same({run.list, run.k, run.min_area});
    }
}

TEST_P(Mpi, AgreesOnShortListsMissingImagesAndOddArguments) {
    const test::TempDir dir;
    const std::string a = dir.write("a.pgm", test::dot_and_pair());
    const std::string list = dir.write("list.txt", a + "\n" + (dir.path() / "missing").string());
    const std::string empty = dir.write("empty.txt", "");
    expect_same({list, "1", "0"});                               // fewer names than processes
    expect_same({list, "3", "0"});                               // K beyond the glyphs
    expect_same({empty, "1", "0"});                              // no names at all
    expect_same({(dir.path() / "no-list").string(), "1", "0"});  // no list
    expect_same({list, "1"});                                    // too few arguments
    expect_same({list, "0", "0"});                               // no rank
}

TEST_P(Mpi, ManyImagesAcrossTheProcesses) {
    const test::TempDir dir;
    std::mt19937 random(52);
    std::string list;
    for (int i = 0; i < 40; ++i) {
        std::string raster(60 * 40, '\xff');
        for (char& byte : raster) {
            if (random() % 100 < 12) byte = '\0';
        }
        std::string name = "p";  // built by += : GCC 12 warns wrongly on "p" + std::string
        name += std::to_string(i) + ".pgm";
        list += dir.write(name, test::pgm(60, 40, raster)) + "\n";
    }
    const std::string list_file = dir.write("list.txt", list);
    for (const char* k : {"1", "17", "300", "5000"}) expect_same({list_file, k, "1"});
}

// Started without a launcher, as a single process of its own, the program writes to its own
// standard output: a reader that went away must give status 2, not SIGPIPE.
TEST(MpiAlone, ReaderGoneExits2) {
    const test::TempDir dir;
    const std::string row = dir.write("row.pgm", test::pgm(200000, 1, std::string(200000, '\0')));
    test::RunOptions reader_gone;
    reader_gone.program = GLYPHRANK_MPI_BINARY;
    reader_gone.stdout_mode = test::Stdout::BrokenPipe;
    const test::RunResult result =
        test::run_glyphrank({dir.write("list.txt", row), "1", "0"}, reader_gone);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Processes, Mpi, testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace
