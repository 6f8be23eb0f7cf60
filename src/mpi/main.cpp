// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank-mpi [-o FILE] LIST K MIN_AREA, started by mpirun or srun: the run of glyphrank
// spread over the processes of an MPI job (spread.h), with the same line and the same exit
// status. Only once every process has finished its work does process 0 write the line: to
// standard output, or with -o into FILE, whole or not at all. All processes return the status
// process 0 reached.

#include <getopt.h>
#include <mpi.h>

#include <cstdio>
#include <string>

#include "driver.h"
#include "mpi/session.h"
#include "mpi/spread.h"
#include "output_file.h"

namespace {

struct Options {
    Arguments arguments;
    std::string output;  // FILE of -o, when to_file
    bool to_file = false;
};

// [-o FILE | --output=FILE] [--] LIST K MIN_AREA: options come first. False for wrong usage,
// about which nothing is said: the program never writes to standard error.
bool parse_options(int argc, char** argv, Options& options) {
    static const option long_options[] = {{"output", required_argument, nullptr, 'o'},
                                          {nullptr, 0, nullptr, 0}};
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, "+o:", long_options, nullptr)) != -1;) {
        if (c != 'o') return false;
        options.output = optarg;
        options.to_file = true;
    }
    return parse_arguments(argc, argv, optind, options.arguments);
}

// Writes the line where the options say: standard output, or FILE whole or not at all.
int write_answer(const Glyph& glyph, const Options& options) {
    if (!options.to_file) return glyph.write_line(stdout) ? EXIT_PRINTED : EXIT_TROUBLE;
    OutputFile file(options.output);
    const bool written = file.write_whole([&](std::FILE* out) { return glyph.write_line(out); });
    return written ? EXIT_PRINTED : EXIT_TROUBLE;
}

int print_glyph_of_rank(const Job& job, const Options& options) {
    const Arguments& arguments = options.arguments;
    Shortlist candidates(arguments.k());
    const int added = add_list(job, arguments.list, arguments.min_area, candidates);
    if (added != NO_FAILURE) return added;
    // Past the merge's agreement every process has finished its work: only then may the line
    // appear.
    const int merged = merge_candidates(job, candidates);
    if (merged != NO_FAILURE) return merged;
    int status = EXIT_NO_GLYPH;
    if (job.rank == 0) {
        const Glyph* glyph = candidates.glyph_of_rank();
        if (glyph != nullptr) status = write_answer(*glyph, options);
    }
    MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const MpiSession mpi(argc, argv);
    Options options;
    if (!parse_options(argc, argv, options)) return EXIT_TROUBLE;
    if (!options.arguments.has_rank()) return EXIT_NO_GLYPH;
    ignore_output_signals();
    return print_glyph_of_rank(mpi.job(), options);
}
