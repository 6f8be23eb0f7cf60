// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank-mpi under the real launchers, Open MPI's mpirun and Slurm's srun, with 1 to 6
// processes, against glyphrank on the same runs: the same standard output, byte for byte, and
// the same exit status; the answer written into a file whole or not at all; lists of any
// shape; a process that dies. The Slurm tests need the cluster of three nodes that the test
// fixture starts (tests/slurm/cluster.sh): jobs run across its nodes, which are separate hosts
// to Open MPI, as on an Ethernet cluster, under srun, under mpirun inside an allocation, and
// as a batch job of the shipped job script. No test sets an MCA parameter unless it tests one:
// what runs is what a user runs with Open MPI as installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "generate.h"
#include "model.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using test::names_in;
using test::read_file;

// mpirun on this machine; srun across the cluster's nodes; mpirun inside an allocation of them.
enum class Launcher { Mpirun, Srun, MpirunInAllocation };

struct Job {
    Launcher launcher;
    int processes;
    int nodes = 1;  // under Slurm
};

// The words that start the job, before the program; extra go between them and the program.
std::vector<std::string> launch_words(const Job& job, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> words;
    const std::string n = std::to_string(job.processes);
    const std::string nodes = std::to_string(job.nodes);
    switch (job.launcher) {
        case Launcher::Mpirun:
            words = {"mpirun", "-n", n, "--oversubscribe"};
            break;
        case Launcher::Srun:
            // More tasks than the nodes have cores, the whole step ended when one task fails,
            // and nothing said about waiting for the nodes.
            words = {"srun", "--quiet",      "--mpi=pmix",          "-N", nodes, "-n",
                     n,      "--overcommit", "--kill-on-bad-exit=1"};
            break;
        case Launcher::MpirunInAllocation:
            // mpirun starts its daemons on the allocation's nodes through Slurm.
            words = {"salloc", "--quiet", "-N", nodes, "-n", n, "--overcommit", "mpirun", "-n", n};
            break;
    }
    words.insert(words.end(), extra.begin(), extra.end());
    return words;
}

test::RunOptions job_options(const Job& job, const std::vector<std::string>& extra = {}) {
    test::RunOptions options;
    options.program = GLYPHRANK_MPI_BINARY;
    options.launcher = launch_words(job, extra);
    // Open MPI refuses to start as root without these; CI runs as root.
    options.environment = {"OMPI_ALLOW_RUN_AS_ROOT=1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1"};
    return options;
}

// An image whose one glyph is a bar of `length` ink pixels: "0" repeated, distinct by length.
std::string bar(int length) {
    return test::pgm(length + 2, 3,
                     std::string(static_cast<std::size_t>(length + 2), '\xff') + '\xff' +
                         std::string(static_cast<std::size_t>(length), '\0') + '\xff' +
                         std::string(static_cast<std::size_t>(length + 2), '\xff'));
}

// Writes text into a FIFO from a thread of its own, as a producer of the list would.
class FifoWriter {
  public:
    FifoWriter(const std::string& path, std::string text)
        : thread_(
              [path, text = std::move(text)] { std::ofstream(path, std::ios::binary) << text; }) {}
    ~FifoWriter() { thread_.join(); }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

  private:
    std::thread thread_;
};

class Mpi : public testing::TestWithParam<Job> {
  protected:
    test::RunResult run_job(const std::vector<std::string>& args,
                            const std::vector<std::string>& extra = {}) {
        return test::run_glyphrank(args, job_options(GetParam(), extra));
    }

    void expect_same(const std::vector<std::string>& args) {
        const test::RunResult single = test::run_glyphrank(args);
        const test::RunResult job = run_job(args);
        EXPECT_EQ(job.status, single.status);
        EXPECT_EQ(job.out, single.out);
        // The launcher reports a non-zero status on standard error; the program says nothing.
        if (single.status == 0) {
            EXPECT_EQ(job.err, "");
        }
    }
};

TEST_P(Mpi, AgreesWithGlyphrankOnGeneratedRuns) {
    std::mt19937 random(51 + GetParam().processes);
    const test::TempDir dir;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const test::GeneratedRun run = test::generate_run(random, dir, round);
        expect_same({run.list, run.k, run.min_area});
    }
}

TEST_P(Mpi, AgreesOnShortListsMissingImagesAndOddArguments) {
    const test::TempDir dir;
    const std::string a = dir.write("a.pgm", test::dot_and_pair());
    const std::string list = dir.write("list.txt", a + "\n" + (dir.path() / "missing").string());
    expect_same({list, "1", "0"});                        // fewer names than processes
    expect_same({list, "3", "0"});                        // K beyond the glyphs
    expect_same({dir.write("empty.txt", ""), "1", "0"});  // no names at all
    expect_same({dir.write("blank.txt", std::string(5000, ' ') + "\n\t"), "1", "0"});
    expect_same({(dir.path() / "no-list").string(), "1", "0"});  // no list
    expect_same({list, "1"});                                    // too few arguments
    expect_same({list, "0", "0"});                               // no rank
}

// Images whose glyphs all differ, named by paths of any length between stretches of white
// space longer than a piece of the list, read from a file and from a FIFO: every name taken
// once shows in the glyphs of several ranks and in the rank just past the last.
TEST_P(Mpi, TakesEveryNameOnceFromAFileOrAFifo) {
    const test::TempDir dir;
    std::mt19937 random(53);
    const int count = 150;
    std::string list;
    for (int i = 0; i < count; ++i) {
        std::string name = "b";  // built by += : GCC 12 warns wrongly on "b" + std::string
        name += std::to_string(i) + std::string(random() % 120, 'x') + ".pgm";
        list += dir.write(name, bar(i + 1)) +
                std::string(1 + random() % 200, random() % 2 ? ' ' : '\n');
    }
    const std::string list_file = dir.write("list.txt", list);
    for (const int k : {1, count / 3, count - 1, count, count + 1}) {
        SCOPED_TRACE(k);
        expect_same({list_file, std::to_string(k), "0"});
    }
    const std::string fifo = (dir.path() / "list.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    test::RunResult from_fifo;
    {
        const FifoWriter writer(fifo, list);
        from_fifo = run_job({fifo, std::to_string(count), "0"});
    }
    EXPECT_EQ(from_fifo.status, 0);
    EXPECT_EQ(from_fifo.out, std::string(static_cast<std::size_t>(count), '0') + "\n");
}

// Standard input is process 0's, as it is glyphrank's: an image it holds, named between other
// images by any name of it, gives glyphrank's line; the list on it and an image on it. And an
// output that holds what it gave is refused, the file left whole, though the launcher hides
// the file behind the pipe; so is a list on standard input that names it as an image.
TEST_P(Mpi, StandardInputIsProcessZerosAndNeverAnOutput) {
    const test::TempDir dir;
    for (const char* name : {"letter.pgm", "notice.pgm", "invoice.pgm"}) {
        fs::copy_file(fs::path(GLYPHRANK_EXAMPLES) / name, dir.path() / name);
    }
    fs::create_symlink("/dev/stdin", dir.path() / "input.pgm");
    const std::string letter = (dir.path() / "letter.pgm").string();
    const std::string notice = (dir.path() / "notice.pgm").string();
    const std::string invoice = (dir.path() / "invoice.pgm").string();
    const std::string list = dir.write("list.txt", letter + "\n/dev/stdin\n" + notice + "\n");
    const std::string linked =
        dir.write("linked.txt", (dir.path() / "input.pgm").string() + "\n" + letter + "\n");
    const std::string pages =
        dir.write("pages.txt", letter + "\n" + notice + "\n" + invoice + "\n");
    for (const std::string& named : {list, linked}) {
        SCOPED_TRACE(named);
        test::RunOptions single;
        single.stdin_path = invoice;
        test::RunOptions job = job_options(GetParam());
        job.stdin_path = invoice;
        for (const char* k : {"1", "30", "120"}) {
            const test::RunResult expected = test::run_glyphrank({named, k, "4"}, single);
            const test::RunResult got = test::run_glyphrank({named, k, "4"}, job);
            EXPECT_EQ(got.status, expected.status) << k << got.err;
            EXPECT_EQ(got.out, expected.out) << k;
        }
    }
    struct Case {
        std::vector<std::string> args;
        std::string input;  // on standard input, and -o FILE
        std::string err;
    };
    const std::string answer = dir.write("answer.txt", "old\n");
    const Case cases[] = {
        {{"-o", pages, "-", "10", "4"}, pages, "it holds the bytes standard input gave"},
        {{"-o", letter, "-", "10", "4"}, pages, "the list names it as an image"},
        {{"-o", invoice, list, "10", "4"}, invoice, "it holds the bytes standard input gave"},
        {{"-o", answer, dir.write("twice.txt", "/dev/stdin\n"), "10", "4"},
         dir.path() / "twice.txt",
         "the list comes on standard input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const std::string before = read_file(c.args[1]);
        const std::string input = read_file(c.input);
        test::RunOptions job = job_options(GetParam());
        job.stdin_path = c.input;
        std::vector<std::string> args = c.args;
        if (c.err.find("the list comes") != std::string::npos) args[2] = "-";
        const test::RunResult result = test::run_glyphrank(args, job);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        EXPECT_EQ(read_file(c.args[1]), before);
        EXPECT_EQ(read_file(c.input), input);
    }
}

// Processes that see another list under the same name (another working directory: a shorter
// list, none at all) cannot take pieces of it: process 0 reads it and hands its names out, and
// the line is glyphrank's on process 0's list.
TEST(MpiLists, ProcessesThatSeeAnotherListTakeProcessZerosNames) {
    const test::TempDir dir;
    std::string names;
    for (int i = 1; i <= 9; ++i)
        names += dir.write("bar" + std::to_string(i) + ".pgm", bar(i)) + "\n";
    for (const char* folder : {"0", "1", "2"}) fs::create_directory(dir.path() / folder);
    dir.write("0/list.txt", names);
    test::RunOptions single;
    single.cwd = (dir.path() / "0").string();
    test::RunOptions job =
        job_options(Job{Launcher::Mpirun, 3},
                    {"/bin/sh", "-c", "cd \"$0/$PMIX_RANK\" && exec \"$@\"", dir.path().string()});
    for (const bool shorter : {false, true}) {
        SCOPED_TRACE(shorter ? "a shorter list at process 1" : "no list at process 1");
        dir.write("2/list.txt", names);
        fs::remove(dir.path() / "1" / "list.txt");
        if (shorter) dir.write("1/list.txt", names.substr(0, names.size() / 2));
        for (const char* k : {"1", "5", "9", "10"}) {
            const test::RunResult expected = test::run_glyphrank({"list.txt", k, "0"}, single);
            const test::RunResult got = test::run_glyphrank({"list.txt", k, "0"}, job);
            EXPECT_EQ(got.status, expected.status) << k << got.err;
            EXPECT_EQ(got.out, expected.out) << k;
        }
    }
}

// A page of many small glyphs, most of them different: in cells of `cell` x `cell` pixels, a
// random shape in all but the cell's last row and column, each pixel ink with a chance of a
// half.
std::string page_of_shapes(std::mt19937& random, int width, int height, int cell) {
    std::string raster(static_cast<std::size_t>(width) * height, '\xff');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x % cell != cell - 1 && y % cell != cell - 1 && random() % 2 == 0)
                raster[static_cast<std::size_t>(y) * width + x] = '\0';
        }
    }
    return test::pgm(width, height, raster);
}

// The glyphs of more than min_area pixels of the pages a list names, by the model.
std::size_t glyphs_of_pages(const std::vector<std::string>& pages, long long min_area) {
    std::size_t glyphs = 0;
    for (const std::string& page : pages)
        glyphs += model::glyphs(model::read_image(page), min_area).size();
    return glyphs;
}

// Far more glyphs than the selection gathers at once (many megabytes of them), in shares of
// very different sizes (a large page and small ones, handed out as processes ask), all but a
// few different, and all the same: the glyph of the first, a middle, the last rank and none
// past it, as glyphrank prints them.
TEST_P(Mpi, SelectsTheGlyphOfEveryRankFromManyGlyphs) {
    const test::TempDir dir;
    std::mt19937 random(57);
    const std::vector<std::string> pages = {page_of_shapes(random, 1600, 1200, 8),
                                            page_of_shapes(random, 200, 100, 8),
                                            page_of_shapes(random, 900, 900, 8)};
    std::string names;
    for (std::size_t i = 0; i < pages.size(); ++i)
        names += dir.write("page" + std::to_string(i) + ".pgm", pages[i]) + "\n";
    const std::string list = dir.write("list.txt", names + names);
    const std::size_t glyphs = 2 * glyphs_of_pages(pages, 0);
    ASSERT_GT(glyphs, 150000u);
    for (const std::size_t k : {std::size_t{1}, glyphs / 2, glyphs / 3 + 1, glyphs, glyphs + 1}) {
        SCOPED_TRACE(k);
        expect_same({list, std::to_string(k), "0"});
    }
    // Every glyph the same: a dot.
    std::string dots(1000 * 1000, '\xff');
    for (int y = 0; y < 1000; y += 2) {
        for (int x = 0; x < 1000; x += 2) dots[static_cast<std::size_t>(y) * 1000 + x] = '\0';
    }
    const std::string page = dir.write("dots.pgm", test::pgm(1000, 1000, dots));
    const std::string dotted = dir.write("dots.txt", page + "\n" + page + "\n" + page + "\n");
    for (const char* k : {"1", "375000", "750000", "750001"}) {
        SCOPED_TRACE(k);
        expect_same({dotted, k, "0"});
    }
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

// -o FILE: the line goes into FILE, whole, and standard output stays empty; a run without a
// glyph, or whose write fails, leaves FILE as it was and no temporary beside it.
TEST_P(Mpi, WritesTheAnswerIntoAFileWholeOrNotAtAll) {
    const test::TempDir dir;
    const std::string list = dir.write("list.txt", dir.write("a.pgm", test::dot_and_pair()));
    const fs::path answers = dir.path() / "answers";
    fs::create_directory(answers);
    const std::string answer = (answers / "answer.txt").string();

    test::RunResult result = run_job({"-o", answer, list, "2", "0"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_file(answer), "00\n");

    std::ofstream(answer) << "old\n";
    result = run_job({"--output=" + answer, list, "3", "0"});  // no glyph of rank 3
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_file(answer), "old\n");
    result = run_job({"--output", answer, "--", list, "1", "0"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(answer), "0\n");
    EXPECT_EQ(names_in(answers), (std::vector<std::string>{"answer.txt"}));

    result = run_job({"-o", (dir.path() / "missing" / "answer.txt").string(), list, "1", "0"});
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    EXPECT_EQ(run_job({"-o", "/dev/full", list, "1", "0"}).status, 2);
    result = run_job({"-o", "/dev/stdout", list, "1", "0"});  // not a file to replace
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "0\n");

    // Wrong usage, status 2: an unknown option, -o without its file, -o after the positional
    // arguments.
    EXPECT_EQ(run_job({"-x", list, "1", "0"}).status, 2);
    result = run_job({list, "1", "0", "-o"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    result = run_job({"-o"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
}

// --help and --version from process 0 alone, status 0; --progress says on standard error how
// far the job came (at the least once, when the work is done), and nothing is said without it.
TEST_P(Mpi, HelpVersionAndProgressOnlyAsAsked) {
    const test::TempDir dir;
    const std::string list = dir.write("list.txt", dir.write("a.pgm", test::dot_and_pair()));
    test::RunResult result = run_job({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Usage: glyphrank-mpi", 0), 0u);
    EXPECT_EQ(result.out.find("Usage:", 1), std::string::npos);  // once, whatever the processes
    result = run_job({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "glyphrank-mpi " GLYPHRANK_VERSION "\n");
    result = run_job({"-h"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Usage: glyphrank-mpi", 0), 0u);
    // Progress from process 0 alone, counting the images of every process: enough of them that
    // process 0 does not read them all before the others ask.
    std::string images;
    for (int i = 0; i < 200; ++i) {
        images += dir.write("bar" + std::to_string(i) + ".pgm", bar(40)) + "\n";
    }
    result = run_job({"--progress", dir.write("many.txt", images), "2", "0"});
    EXPECT_EQ(result.status, 0);
    const std::string done = "glyphrank-mpi: all of the list handed out, ";
    ASSERT_NE(result.err.find(done), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(done, result.err.find(done) + 1), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(done + "200 images done, "), std::string::npos) << result.err;
    result = run_job({list, "2", "0"});
    EXPECT_EQ(result.err, "");
}

// Process 0, and it alone, says on standard error why the job failed or found no glyph, in
// glyphrank-show's words, and the launcher no more than one line beside where told to be quiet;
// a run that prints its line says nothing. K that is not a number is named; one of the options
// after LIST K MIN_AREA is an error, other words there are ignored; - is standard input as LIST and
// standard output as FILE.
TEST_P(Mpi, ProcessZeroSaysWhy) {
    const test::TempDir dir;
    const std::string image = dir.write("a.pgm", test::dot_and_pair());
    const std::string list = dir.write("list.txt", image);
    const std::string missing = (dir.path() / "missing.txt").string();
    const std::string folder = dir.path().string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> told;  // the lines after "glyphrank-mpi: ", in order
    };
    const std::vector<Case> cases = {
        {{"--bogus", list, "1", "0"}, 2, {"unknown option --bogus"}},
        {{list, "1"}, 2, {"expected LIST K MIN_AREA"}},
        {{missing, "1", "0"}, 2, {"cannot read " + missing + ": No such file or directory"}},
        {{folder, "1", "0"}, 2, {"cannot read " + folder + ": Is a directory"}},
        {{"-o", folder, list, "1", "0"}, 2, {"cannot write " + folder + ": Is a directory"}},
        {{"-o", list, list, "1", "0"}, 2, {"cannot write " + list + ": it is the list"}},
        {{"-o", image, list, "1", "0"},
         2,
         {"cannot write " + image + ": the list names it as an image"}},
        {{list, "3", "0"},
         1,
         {"there is no glyph of rank 3: there are 2 glyphs of more than 0 pixels"}},
        {{list, "0", "0"}, 1, {"there is no glyph of rank 0: ranks start at 1"}},
        {{list, "ten", "0"},
         1,
         {"K 'ten' is not a whole number: it reads as 0, as glyphrank reads it",
          "there is no glyph of rank 0: ranks start at 1"}},
        {{list, "2", "0", "--progress"},
         2,
         {"--progress comes after LIST K MIN_AREA: options go before them"}},
        {{list, "2", "0", "-o", "late.txt"},
         2,
         {"-o comes after LIST K MIN_AREA: options go before them"}},
    };
    // Open MPI's mpirun, unless told otherwise, answers a non-zero status with a banner and
    // two seconds of waiting; -q and no wait to kill what has already ended are the least of
    // it. srun --quiet adds a line of its own.
    const bool by_srun = GetParam().launcher == Launcher::Srun;
    const std::vector<std::string> quiet =
        by_srun ? std::vector<std::string>{}
                : std::vector<std::string>{"-q", "--mca", "odls_base_sigkill_timeout", "0"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const test::RunResult result = run_job(c.args, quiet);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, "");
        std::vector<std::string> told;
        std::string rest;  // what else standard error holds
        std::istringstream lines(result.err);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("glyphrank-mpi: ", 0) == 0) {
                told.push_back(line.substr(15));
            } else if (!(by_srun && line.rfind("srun: error: ", 0) == 0 &&
                         line.find(": task 0: Exited with exit code " + std::to_string(c.status)) !=
                             std::string::npos)) {
                rest += line + "\n";
            }
        }
        EXPECT_EQ(told, c.told) << result.err;
        const bool wrong_usage = c.told.front().find("option") != std::string::npos ||
                                 c.told.front().rfind("expected", 0) == 0;
        if (wrong_usage) {
            EXPECT_EQ(rest,
                      "Usage: glyphrank-mpi [OPTIONS] [--] LIST K MIN_AREA\n"
                      "Try 'glyphrank-mpi --help' for more information.\n");
        } else {
            EXPECT_EQ(rest, "");
        }
    }
    // A row scan this build does not have, as every process is asked to take.
    test::RunOptions typo = job_options(GetParam(), quiet);
    typo.environment.push_back("GLYPHRANK_ISA=avx3");
    const test::RunResult untaken = test::run_glyphrank({list, "1", "0"}, typo);
    EXPECT_EQ(untaken.status, 2);
    EXPECT_EQ(untaken.out, "");
    EXPECT_NE(
        untaken.err.find("glyphrank-mpi: GLYPHRANK_ISA=avx3: no such row scan in this build ("),
        std::string::npos)
        << untaken.err;
    const test::RunResult ignored = run_job({list, "2", "0", "extra", "words"});
    EXPECT_EQ(ignored.status, 0);
    EXPECT_EQ(ignored.out, "00\n");
    EXPECT_EQ(ignored.err, "");
    test::RunOptions from_stdin = job_options(GetParam());
    from_stdin.stdin_path = list;
    const test::RunResult piped = test::run_glyphrank({"-o", "-", "-", "2", "0"}, from_stdin);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, "00\n");
}

// "4", or "3x6" for 6 processes on 3 nodes.
std::string job_name(const testing::TestParamInfo<Job>& info) {
    const std::string processes = std::to_string(info.param.processes);
    if (info.param.launcher == Launcher::Mpirun) return processes;
    return std::to_string(info.param.nodes) + "x" + processes;
}

INSTANTIATE_TEST_SUITE_P(Mpirun, Mpi,
                         testing::Values(Job{Launcher::Mpirun, 1}, Job{Launcher::Mpirun, 2},
                                         Job{Launcher::Mpirun, 3}, Job{Launcher::Mpirun, 4}),
                         job_name);
// One process; one a node; more than one on some nodes; two a node.
INSTANTIATE_TEST_SUITE_P(Srun, Mpi,
                         testing::Values(Job{Launcher::Srun, 1, 1}, Job{Launcher::Srun, 3, 3},
                                         Job{Launcher::Srun, 5, 2}, Job{Launcher::Srun, 6, 3}),
                         job_name);
INSTANTIATE_TEST_SUITE_P(SlurmMpirun, Mpi, testing::Values(Job{Launcher::MpirunInAllocation, 4, 3}),
                         job_name);

// Whether the process holds the file open.
bool has_open(pid_t pid, const std::string& path) {
    std::error_code error;
    fs::directory_iterator fd("/proc/" + std::to_string(pid) + "/fd", error);
    for (; !error && fd != fs::directory_iterator(); fd.increment(error)) {
        if (fs::read_symlink(fd->path(), error) == path) return true;
    }
    return false;
}

class MpiDeath : public testing::TestWithParam<Job> {};

// A process killed with SIGKILL in the middle of a long run fails the job: the launcher
// returns non-zero, nothing reaches standard output, and FILE is left as it was.
TEST_P(MpiDeath, AProcessThatDiesFailsTheJob) {
    const test::TempDir dir;
    std::mt19937 random(54);
    std::string raster(1000 * 1000, '\xff');
    for (char& byte : raster) {
        if (random() % 100 < 10) byte = '\0';
    }
    const std::string page = dir.write("page.pgm", test::pgm(1000, 1000, raster));
    std::string list;
    for (int i = 0; i < 5000; ++i) list += page + "\n";
    const std::string list_file = dir.write("list.txt", list);
    const std::string answer = dir.write("answer.txt", "old\n");

    for (const bool to_file : {false, true}) {
        SCOPED_TRACE(to_file ? "with -o" : "to standard output");
        const std::string tag =
            "GLYPHRANK_TEST_JOB=" + std::to_string(getpid()) + (to_file ? "-file" : "-stdout");
        test::RunOptions options = job_options(GetParam());
        options.environment.push_back(tag);
        std::vector<std::string> args = {list_file, "100", "4"};
        if (to_file) args.insert(args.begin(), {"-o", answer});
        test::Running job(args, options);
        // Process 1, once it has been at work for a moment.
        std::vector<pid_t> victims;
        for (int i = 0; i < 300 && victims.empty() && job.running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            victims = test::processes_with({tag, "PMIX_RANK=1"});
        }
        ASSERT_EQ(victims.size(), 1u) << "process 1 of the job was not found";
        // At work: it has the page open, however slowly a busy machine started the job.
        bool working = false;
        for (int i = 0; i < 1500 && !working && job.running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            working = has_open(victims.front(), page);
        }
        ASSERT_TRUE(working) << "process 1 never opened a page";
        ASSERT_TRUE(job.running()) << "the run ended before the kill: it must be longer";
        ASSERT_EQ(kill(victims.front(), SIGKILL), 0);
        const test::RunResult result = job.wait();
        EXPECT_NE(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(read_file(answer), "old\n");
    }
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"answer.txt", "list.txt", "page.pgm"}));
}

INSTANTIATE_TEST_SUITE_P(Mpirun, MpiDeath, testing::Values(Job{Launcher::Mpirun, 3}), job_name);
INSTANTIATE_TEST_SUITE_P(Srun, MpiDeath, testing::Values(Job{Launcher::Srun, 3, 3}), job_name);

// A write past a file-size limit fails with EFBIG (SIGXFSZ is ignored): status 2, FILE as it
// was. The limit holds for every process, so the job uses neither shared-memory transport, whose
// files the limit would stop too.
TEST(MpiFileSizeLimit, FailedWriteExits2AndLeavesTheFile) {
    const test::TempDir dir;
    const std::string row = dir.write("row.pgm", test::pgm(200000, 1, std::string(200000, '\0')));
    const std::string list = dir.write("list.txt", row);
    const std::string answer = dir.write("answer.txt", "old\n");
    const test::RunResult result = test::run_glyphrank(
        {"-o", answer, list, "1", "0"},
        job_options(Job{Launcher::Mpirun, 2}, {"--mca", "btl", "self,tcp", "--mca", "osc", "pt2pt",
                                               "/usr/bin/prlimit", "--fsize=1000", "--"}));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(read_file(answer), "old\n");
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"answer.txt", "list.txt", "row.pgm"}));
}

// -o onto standard output, when it is a file opened by the shell: the line goes into that file
// after what is there and before what follows, as with a pipe; the file is not replaced. Alone
// and under mpirun (where the launcher's pipe is process 0's standard output).
TEST(MpiOutput, StandardOutputAsFileIsWrittenIntoWhatItIs) {
    const test::TempDir dir;
    const std::string list = dir.write("list.txt", dir.write("a.pgm", test::dot_and_pair()));
    const std::string out = (dir.path() / "out").string();
    for (const char* launcher : {"", "mpirun -n 2 --oversubscribe"}) {
        for (const char* name : {"/dev/stdout", "/proc/thread-self/fd/1"}) {
            for (const char* script :
                 {"echo header > \"$2\"; $3 \"$0\" -o $4 \"$1\" 1 0 >> \"$2\"",
                  "{ echo header; $3 \"$0\" -o $4 \"$1\" 1 0; echo after; } > \"$2\""}) {
                SCOPED_TRACE(std::string(launcher) + " " + name + ": " + script);
                test::RunOptions shell = job_options(Job{Launcher::Mpirun, 1});
                shell.program = "/bin/sh";
                shell.launcher.clear();
                const test::RunResult result = test::run_glyphrank(
                    {"-c", script, GLYPHRANK_MPI_BINARY, list, out, launcher, name}, shell);
                EXPECT_EQ(result.status, 0) << result.err;
                const bool after = std::string(script).find("after") != std::string::npos;
                EXPECT_EQ(read_file(out), after ? "header\n0\nafter\n" : "header\n0\n");
            }
        }
    }
}

// -o naming a descriptor that the caller never opened, where Open MPI has opened descriptors
// of its own: the answer must not go into one of them. Alone and under mpirun: status 2 and
// nothing written, at once.
TEST(MpiOutput, ADescriptorTheCallerNeverOpenedIsNoPlaceForTheAnswer) {
    const test::TempDir dir;
    const std::string list = dir.write("list.txt", dir.write("a.pgm", test::dot_and_pair()));
    for (const bool alone : {true, false}) {
        // Those among Open MPI's that the test does not hold: the program starts without them.
        for (const int fd : test::closed_descriptors(16)) {
            SCOPED_TRACE(std::string(alone ? "alone" : "mpirun") + ", /dev/fd/" +
                         std::to_string(fd));
            test::RunOptions options = job_options(Job{Launcher::Mpirun, 2});
            if (alone) options.launcher.clear();
            const test::RunResult result = test::run_glyphrank(
                {"-o", "/dev/fd/" + std::to_string(fd), list, "1", "0"}, options);
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.out, "");
        }
    }
}

// -o never takes an input of the run (the list, an image, by a link too) and never replaces
// a file that a redirection could not write: status 2, and the file stays as it was.
TEST(MpiOutput, NeverTakesAnInputOrAFileTheUserMayNotWrite) {
    const test::TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);  // writable by all, no sticky bit
    const std::string image = dir.write("a.pgm", test::dot_and_pair());
    const std::string list = dir.write("list.txt", image + "\n" + image + "\n");
    fs::create_symlink(image, dir.path() / "link.pgm");
    for (const std::string& output : {list, image, (dir.path() / "link.pgm").string()}) {
        SCOPED_TRACE(output);
        const test::RunResult result = test::run_glyphrank({"-o", output, list, "1", "0"},
                                                           job_options(Job{Launcher::Mpirun, 2}));
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(read_file(image), test::dot_and_pair());
        EXPECT_EQ(read_file(list), image + "\n" + image + "\n");
    }
    const std::string locked = dir.write("locked.txt", "old\n");
    fs::permissions(locked, fs::perms(0444));
    if (geteuid() == 0) {
        ASSERT_EQ(chown(locked.c_str(), 65534, 65534), 0);  // the user's own
    }
    test::RunOptions unprivileged;
    unprivileged.program = GLYPHRANK_MPI_BINARY;
    unprivileged.launcher = test::as_unprivileged_user();
    const test::RunResult result =
        test::run_glyphrank({"-o", locked, list, "1", "0"}, unprivileged);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(read_file(locked), "old\n");
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"a.pgm", "link.pgm", "list.txt", "locked.txt"}));
}

// The peak resident memory of every process of a job, in KiB, by process number.
std::vector<long> peaks_of_job(const test::TempDir& dir, const std::vector<std::string>& args) {
    const std::string peak = (dir.path() / "peak").string();
    const test::RunResult result = test::run_glyphrank(
        args, job_options(
                  Job{Launcher::Mpirun, 2},
                  {"/bin/sh", "-c", "exec /usr/bin/time -f %M -o \"$0.$PMIX_RANK\" \"$@\"", peak}));
    EXPECT_NE(result.status, 2) << result.err;
    std::vector<long> peaks;
    for (int rank = 0; rank < 2; ++rank) {
        // The last word: GNU time writes a line before it for a non-zero status.
        std::ifstream in(peak + "." + std::to_string(rank));
        std::string word;
        std::string last = "-1";
        while (in >> word) last = word;
        peaks.push_back(std::stol(last));
    }
    return peaks;
}

// No process holds the whole list: 200,000 names (12 MB) take no more memory than 100.
TEST(MpiMemory, DoesNotFollowTheLengthOfTheList) {
    const test::TempDir dir;
    const std::string page = dir.write("a.pgm", test::dot_and_pair());
    std::string short_list;
    std::string long_list;
    for (int i = 0; i < 200000; ++i) {
        std::string name = (dir.path() / "missing").string();
        name += std::to_string(i) + std::string(20, 'x');
        if (i < 100) short_list += name + "\n" + page + "\n";
        long_list += name + "\n" + (i % 1000 == 0 ? page + "\n" : "");
    }
    const std::vector<long> few = peaks_of_job(dir, {dir.write("short.txt", short_list), "5", "0"});
    const std::vector<long> many = peaks_of_job(dir, {dir.write("long.txt", long_list), "5", "0"});
    for (int rank = 0; rank < 2; ++rank) {
        SCOPED_TRACE(rank);
        ASSERT_GT(few[rank], 0);
        EXPECT_LT(many[rank], few[rank] + 4096);
    }
}

// A process that runs out of memory gives every process status 3, and nothing is written: every
// process, which must hold every glyph of its share (K is past them all, so nothing is cut),
// under an address-space cap far below what the glyphs of the eight pages of dots that one of
// them takes at least hold.
TEST(MpiMemory, AProcessOutOfMemoryGivesEveryProcessStatus3) {
    const test::TempDir dir;
    std::string raster(2000 * 2000, '\xff');
    for (int y = 0; y < 2000; y += 2) {
        for (int x = 0; x < 2000; x += 2) raster[static_cast<std::size_t>(y) * 2000 + x] = '\0';
    }
    const std::string page = dir.write("dots.pgm", test::pgm(2000, 2000, raster));
    std::string names;
    for (int i = 0; i < 24; ++i) names += page + "\n";
    const std::string list = dir.write("list.txt", names);
    const std::string answer = dir.write("answer.txt", "old\n");
    for (const bool to_file : {false, true}) {
        SCOPED_TRACE(to_file ? "with -o" : "to standard output");
        std::vector<std::string> args = {list, "2147483647", "-1"};
        if (to_file) args.insert(args.begin(), {"-o", answer});
        const test::RunResult result = test::run_glyphrank(
            args,
            job_options(Job{Launcher::Mpirun, 3}, {"/usr/bin/prlimit", "--as=300000000", "--"}));
        EXPECT_EQ(result.status, 3);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(read_file(answer), "old\n");
    }
}

// At a middle rank every process holds its own share of the glyphs, not process 0 all those
// below the rank: eight processes, 940,000 glyphs of 80 pages, and process 0 under an
// address-space cap far below what half of them take (with one arena of malloc's, so that the
// cap measures the program, not the arenas of MPI's threads; Open MPI itself fails to start
// under caps of 160 to 180 MB).
TEST(MpiMemory, AProcessHoldsItsShareAtAMiddleRank) {
    const test::TempDir dir;
    std::mt19937 random(61);
    std::string names;
    std::size_t glyphs = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string page = page_of_shapes(random, 1000, 1000, 12);
        glyphs += 20 * glyphs_of_pages({page}, 0);
        const std::string path = dir.write("shapes" + std::to_string(i) + ".pgm", page);
        for (int copy = 0; copy < 20; ++copy) names += path + "\n";
    }
    const std::string list = dir.write("list.txt", names);
    const std::string k = std::to_string(glyphs / 2);
    const test::RunResult expected = test::run_glyphrank({list, k, "0"});
    ASSERT_EQ(expected.status, 0);
    test::RunOptions options =
        job_options(Job{Launcher::Mpirun, 8},
                    {"-x", "MALLOC_ARENA_MAX", "/bin/sh", "-c",
                     "if [ \"$PMIX_RANK\" = 0 ]; then exec /usr/bin/prlimit --as=146800640 -- "
                     "\"$@\"; else exec \"$@\"; fi",
                     "sh"});
    options.environment.push_back("MALLOC_ARENA_MAX=1");
    const test::RunResult result = test::run_glyphrank({list, k, "0"}, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, expected.out);
}

// The selection's rounds at five to eight processes, as the suites above run one to six.
TEST(MpiSelection, AgreesWithGlyphrankAtFiveToEightProcesses) {
    const test::TempDir dir;
    std::mt19937 random(59);
    const std::vector<std::string> pages = {page_of_shapes(random, 1400, 1000, 8),
                                            page_of_shapes(random, 300, 200, 8)};
    std::string names;
    for (std::size_t i = 0; i < pages.size(); ++i)
        names += dir.write("page" + std::to_string(i) + ".pgm", pages[i]) + "\n";
    const std::string list = dir.write("list.txt", names + names + names);
    const std::size_t glyphs = 3 * glyphs_of_pages(pages, 0);
    for (int processes = 5; processes <= 8; ++processes) {
        for (const std::size_t k : {std::size_t{1}, glyphs / 2, glyphs, glyphs + 1}) {
            SCOPED_TRACE(std::to_string(processes) + " processes, K = " + std::to_string(k));
            const std::vector<std::string> args = {list, std::to_string(k), "0"};
            const test::RunResult single = test::run_glyphrank(args);
            const test::RunResult job =
                test::run_glyphrank(args, job_options(Job{Launcher::Mpirun, processes}));
            EXPECT_EQ(job.status, single.status);
            EXPECT_EQ(job.out, single.out);
        }
    }
}

// Started without a launcher, as a single process of its own, the program writes to its own
// standard output: a reader that went away must give status 2, not SIGPIPE, and is told.
TEST(MpiAlone, ReaderGoneExits2) {
    const test::TempDir dir;
    const std::string row = dir.write("row.pgm", test::pgm(200000, 1, std::string(200000, '\0')));
    test::RunOptions reader_gone;
    reader_gone.program = GLYPHRANK_MPI_BINARY;
    reader_gone.stdout_mode = test::Stdout::BrokenPipe;
    const test::RunResult result =
        test::run_glyphrank({dir.write("list.txt", row), "1", "0"}, reader_gone);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "glyphrank-mpi: cannot write standard output: Broken pipe\n");
}

// The cluster's nodes are hosts of their own to what runs on them, so that a job across them
// is a job across machines; and the tests' environment sets no MCA parameter, so that what
// runs is what a user runs.
TEST(SlurmNodes, AreThreeHostsAndNothingOfOpenMpiIsSet) {
    test::RunOptions srun;
    srun.program = "srun";
    const test::RunResult result =
        test::run_glyphrank({"--quiet", "-N", "3", "-n", "3", "hostname"}, srun);
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::vector<std::string> hosts{std::istream_iterator<std::string>(lines), {}};
    std::sort(hosts.begin(), hosts.end());
    EXPECT_EQ(hosts, (std::vector<std::string>{"n1", "n2", "n3"}));
    for (char** variable = environ; *variable != nullptr; ++variable) {
        EXPECT_NE(std::string(*variable).rfind("OMPI_MCA_", 0), 0u) << *variable;
    }
}

// The job script the README shows, submitted in `examples` as a batch job that is waited for,
// with glyphrank's pages and arguments; extra environment goes to the job.
test::RunOptions batch_job(const std::vector<std::string>& environment = {}) {
    test::RunOptions batch;
    batch.program = "sbatch";
    batch.cwd = fs::path(GLYPHRANK_JOB_SCRIPT).parent_path().string();  // where the pages are
    batch.environment = {"GLYPHRANK_MPI=" GLYPHRANK_MPI_BINARY, "OMPI_ALLOW_RUN_AS_ROOT=1",
                         "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1"};
    batch.environment.insert(batch.environment.end(), environment.begin(), environment.end());
    return batch;
}

// sbatch's words: wait for the job, five tasks on the three nodes, its log in dir; LIST K
// MIN_AREA, by default glyphrank's example, the answer into `answer`.
std::vector<std::string> batch_words(const test::TempDir& dir, const std::string& log,
                                     const std::string& answer,
                                     const std::vector<std::string>& arguments = {"pages.txt", "10",
                                                                                  "4"}) {
    const std::string output = "--output=" + (dir.path() / log).string();
    std::vector<std::string> words = {"--wait",       "--quiet", "--nodes=3",         "--ntasks=5",
                                      "--overcommit", output,    GLYPHRANK_JOB_SCRIPT};
    words.insert(words.end(), arguments.begin(), arguments.end());
    words.push_back(answer);
    return words;
}

// Its answer file holds glyphrank's line.
TEST(SlurmBatch, TheShippedJobScriptWritesTheAnswer) {
    const test::TempDir dir;
    test::RunOptions in_examples;
    in_examples.cwd = batch_job().cwd;
    const test::RunResult single = test::run_glyphrank({"pages.txt", "10", "4"}, in_examples);
    ASSERT_EQ(single.status, 0);

    const std::string answer = (dir.path() / "answer.txt").string();
    const test::RunResult submitted =
        test::run_glyphrank(batch_words(dir, "job.log", answer), batch_job());
    EXPECT_EQ(submitted.status, 0) << read_file(dir.path() / "job.log") << submitted.err;
    EXPECT_EQ(read_file(answer), single.out) << read_file(dir.path() / "job.log");
}

// A job that finds no glyph of rank K, or cannot read its list, says so in its log, once.
TEST(SlurmBatch, TheLogSaysWhy) {
    const test::TempDir dir;
    const std::string answer = (dir.path() / "answer.txt").string();
    const std::string missing = (dir.path() / "missing.txt").string();
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string told;
    };
    for (const Case& c :
         {Case{{"pages.txt", "100000", "4"},
               1,
               "glyphrank-mpi: there is no glyph of rank 100000: there are "},
          Case{{missing, "10", "4"},
               2,
               "glyphrank-mpi: cannot read " + missing + ": No such file or directory\n"}}) {
        SCOPED_TRACE(c.arguments.front());
        const test::RunResult job =
            test::run_glyphrank(batch_words(dir, "job.log", answer, c.arguments), batch_job());
        const std::string log = read_file(dir.path() / "job.log");
        EXPECT_EQ(job.status, c.status) << log << job.err;
        const std::size_t told = log.find(c.told);
        EXPECT_NE(told, std::string::npos) << log;
        EXPECT_EQ(log.find("glyphrank-mpi: ", told + 1), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(answer));
    }
}

// srun returns 0 when it cannot start the tasks (here PMIx cannot make the step's directory);
// the job must fail all the same, and leave the answer as it was, absent or not.
TEST(SlurmBatch, TasksThatCannotStartFailTheJob) {
    const test::TempDir dir;
    const std::string absent = (dir.path() / "absent.txt").string();
    const std::string kept = dir.write("kept.txt", "an earlier answer\n");
    const test::RunOptions no_start = batch_job({"SLURM_PMIX_TMPDIR=/nonexistent/glyphrank"});
    test::Running first(batch_words(dir, "absent.log", absent), no_start);
    test::Running second(batch_words(dir, "kept.log", kept), no_start);
    const test::RunResult absent_job = first.wait();
    const test::RunResult kept_job = second.wait();
    EXPECT_EQ(absent_job.status, 125) << read_file(dir.path() / "absent.log") << absent_job.err;
    EXPECT_FALSE(fs::exists(absent));
    EXPECT_EQ(kept_job.status, 125) << read_file(dir.path() / "kept.log") << kept_job.err;
    EXPECT_EQ(read_file(kept), "an earlier answer\n");
    // A glyphrank-mpi that is not there: a status of its own, said in the log.
    test::RunOptions missing = batch_job();
    for (std::string& variable : missing.environment) {
        if (variable.rfind("GLYPHRANK_MPI=", 0) == 0) {
            variable = "GLYPHRANK_MPI=" + (dir.path() / "no-such-program").string();
        }
    }
    const test::RunResult none = test::run_glyphrank(batch_words(dir, "none.log", kept), missing);
    EXPECT_EQ(none.status, 127) << read_file(dir.path() / "none.log") << none.err;
    EXPECT_NE(read_file(dir.path() / "none.log").find("no such program"), std::string::npos);
    EXPECT_EQ(read_file(kept), "an earlier answer\n");
}

}  // namespace
