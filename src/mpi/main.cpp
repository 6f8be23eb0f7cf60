// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank-mpi [OPTIONS] LIST K MIN_AREA, started by mpirun or srun: the run of glyphrank
// spread over the processes of an MPI job (spread.h), with the same line and the same exit
// status. Only once every process has finished its work does process 0 write the line: to
// standard output, or with -o into FILE, whole or not at all. All processes return the status
// process 0 reached.

#include <getopt.h>
#include <mpi.h>

#include <cstdio>
#include <string>

#include "driver.h"
#include "mpi/messages.h"
#include "mpi/selection_rounds.h"
#include "mpi/session.h"
#include "mpi/spread.h"
#include "output_file.h"

namespace {

constexpr const char* USAGE = R"(Usage: glyphrank-mpi [OPTIONS] [--] LIST K MIN_AREA
   under mpirun, srun or another MPI launcher
The glyph of rank K, in byte order, among the glyphs of more than MIN_AREA pixels of every
image that LIST names, found by the processes of an MPI job together: glyphrank's line and
exit status, whatever the number of processes.

  -o, --output=FILE   write the line into FILE, whole or not at all, instead of standard output
      --progress      write how far the job has come to standard error every few seconds
  -h, --help          print this help and exit
      --version       print the version and exit

Exit status: 0 printed, 1 no glyph of rank K, 2 wrong usage, a list that cannot be read or
the line not written, 3 out of memory.
)";

struct Options {
    Arguments arguments;
    StartDescriptors started;  // for a FILE that names a descriptor
    std::string output;        // FILE of -o, when to_file
    bool to_file = false;
    bool progress = false;
};

// [OPTIONS] [--] LIST K MIN_AREA: options come first. -1 to go on, or the status to exit with.
// Wrong usage is not told: the program writes nothing to standard error unless asked. Help and
// the version are printed by process 0 alone.
int parse_options(int argc, char** argv, const Job& job, Options& options) {
    enum { PROGRESS = 1, VERSION };
    static const option long_options[] = {{"output", required_argument, nullptr, 'o'},
                                          {"progress", no_argument, nullptr, PROGRESS},
                                          {"help", no_argument, nullptr, 'h'},
                                          {"version", no_argument, nullptr, VERSION},
                                          {nullptr, 0, nullptr, 0}};
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, "+o:h", long_options, nullptr)) != -1;) {
        switch (c) {
            case 'o':
                options.output = optarg;
                options.to_file = true;
                break;
            case PROGRESS:
                options.progress = true;
                break;
            case 'h':
            case VERSION: {
                int status = EXIT_PRINTED;
                if (job.rank == 0) {
                    if (c == 'h') {
                        std::fputs(USAGE, stdout);
                    } else {
                        std::printf("glyphrank-mpi %s\n", GLYPHRANK_VERSION);
                    }
                    if (std::fflush(stdout) != 0) status = EXIT_TROUBLE;
                }
                MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
                return status;
            }
            default:
                return EXIT_TROUBLE;
        }
    }
    return parse_arguments(argc, argv, optind, options.arguments) ? -1 : EXIT_TROUBLE;
}

// Writes the line where the options say: standard output, or FILE whole or not at all.
int write_answer(const Glyph& glyph, const Options& options) {
    if (!options.to_file) return glyph.write_line(stdout) ? EXIT_PRINTED : EXIT_TROUBLE;
    OutputFile file(options.output, options.started);
    const bool written = file.write_whole([&](std::FILE* out) { return glyph.write_line(out); });
    return written ? EXIT_PRINTED : EXIT_TROUBLE;
}

int print_glyph_of_rank(const Job& job, const Options& options) {
    const Arguments& arguments = options.arguments;
    Shortlist candidates(arguments.k());
    ProgressLog progress(job, options.progress);
    // FILE must not be an input: every process looks at the images it reads.
    OutputTargets outputs;
    if (options.to_file) outputs.add(options.output);
    if (agree(outputs.clashing_with(arguments.list) != nullptr ? EXIT_TROUBLE : NO_FAILURE) !=
        NO_FAILURE) {
        return EXIT_TROUBLE;
    }
    const int added =
        add_list(job, arguments.list, arguments.min_area, outputs, candidates, progress);
    if (added != NO_FAILURE) return added;
    // Past the selection's first agreement every process has finished its work: only then
    // may the line appear.
    Glyph glyph;
    const int selected = select_glyph_of_rank(job, candidates, glyph);
    if (selected != NO_FAILURE) return selected;
    int status = EXIT_PRINTED;
    if (job.rank == 0) status = write_answer(glyph, options);
    MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Before MPI opens descriptors of its own.
    const StartDescriptors started = StartDescriptors::now();
    const MpiSession mpi(argc, argv);
    Options options;
    options.started = started;
    const int usage = parse_options(argc, argv, mpi.job(), options);
    if (usage >= 0) return usage;
    if (!options.arguments.has_rank()) return EXIT_NO_GLYPH;
    ignore_output_signals();
    return print_glyph_of_rank(mpi.job(), options);
}
