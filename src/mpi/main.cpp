// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank-mpi [OPTIONS] LIST K MIN_AREA, started by mpirun or srun: the run of glyphrank
// spread over the processes of an MPI job (spread.h), with the same line and the same exit
// status. Only once every process has finished its work does process 0 write the line: to
// standard output, or with -o into FILE, whole or not at all. Process 0 alone says why on
// standard error and returns the status; the others return 0, so that a launcher names the
// one process that carries it.

#include <getopt.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "companions/diagnostics.h"
#include "companions/output_file.h"
#include "driver.h"
#include "mpi/messages.h"
#include "mpi/progress_log.h"
#include "mpi/selection_rounds.h"
#include "mpi/session.h"
#include "mpi/spread.h"
#include "mpi/standard_input.h"

namespace {

const Program PROGRAM = {"glyphrank-mpi", "[OPTIONS] [--] LIST K MIN_AREA",
                         R"(   under mpirun, srun or another MPI launcher
The glyph of rank K, in byte order, among the glyphs of more than MIN_AREA pixels of every
image that LIST names, found by the processes of an MPI job together: glyphrank's line and
exit status, whatever the number of processes.

  -o, --output=FILE   write the line into FILE, whole or not at all, instead of standard output
      --progress      write how far the job has come to standard error every few seconds
  -h, --help          print this help and exit
      --version       print the version and exit

Exit status: 0 printed, 1 no glyph of rank K, 2 wrong usage, a list that cannot be read or
the line not written, 3 out of memory.
)"};

struct Options {
    Arguments arguments;
    StartDescriptors started;  // for a FILE that names a descriptor
    std::string output;        // FILE of -o, when to_file
    bool to_file = false;
    bool progress = false;
};

const option LONG_OPTIONS[] = {{"output", required_argument, nullptr, 'o'},
                               {"progress", no_argument, nullptr, 'p'},
                               {"help", no_argument, nullptr, 'h'},
                               {"version", no_argument, nullptr, 'v'},
                               {nullptr, 0, nullptr, 0}};
// "+": options stop at the first word that is none; ":": a missing argument told apart.
constexpr const char* SHORT_OPTIONS = "+:o:h";

// Help or the version, printed by process 0 alone; the status of its write, agreed.
int print_from_0(const Job& job, bool help) {
    int status = EXIT_PRINTED;
    if (job.rank == 0) {
        const bool printed =
            help ? print_help(PROGRAM, stdout) : print_version(PROGRAM, GLYPHRANK_VERSION, stdout);
        if (!printed) status = EXIT_TROUBLE;
    }
    return from_0(status);
}

// [OPTIONS] [--] LIST K MIN_AREA: options come first, as K and MIN_AREA may be negative
// numbers. -1 to go on, or the status to exit with; every process parses the same words.
int parse_options(int argc, char** argv, const Job& job, const Diagnostics& tell,
                  Options& options) {
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, SHORT_OPTIONS, LONG_OPTIONS, nullptr)) != -1;) {
        switch (c) {
            case 'o':
                options.output = optarg;
                options.to_file = true;
                break;
            case 'p':
                options.progress = true;
                break;
            case 'h':
                return print_from_0(job, true);
            case 'v':
                return print_from_0(job, false);
            case ':':
                return tell.usage_error(std::string("option ") + argv[optind - 1] +
                                        " wants an argument");
            default:
                return tell.usage_error(std::string("unknown option ") + argv[optind - 1]);
        }
    }
    return tell.take_arguments(argc, argv, optind, LONG_OPTIONS, SHORT_OPTIONS, options.arguments);
}

// Writes the line where the options say: standard output, or FILE whole or not at all. FILE
// must not be what standard input gave, where that came through a pipe (input).
int write_answer(const Glyph& glyph, const Options& options, const OutputTargets& outputs,
                 const StandardInput* input, const Diagnostics& tell) {
    if (!options.to_file) {
        return glyph.write_line(stdout) ? EXIT_PRINTED : tell.cannot_write_standard_output(errno);
    }
    if (input != nullptr) {
        for (const OutputTargets::Existing& existing : outputs.existing()) {
            if (input->gave(existing.file)) {
                return tell.refuse_output(
                    *existing.path, "it holds the bytes standard input gave, an input of the run");
            }
        }
    }
    OutputFile file(options.output, options.started);
    const bool written = file.write_whole([&](std::FILE* out) { return glyph.write_line(out); });
    return written ? EXIT_PRINTED : tell.cannot_write(options.output, file.error());
}

// Why the list could not be added, told.
int tell_list_trouble(int status, const ListTrouble& trouble, const Options& options,
                      const Diagnostics& tell) {
    if (status == EXIT_OUT_OF_MEMORY) return tell.out_of_memory();
    if (trouble.clash) return tell.refuse_output(options.output, "the list names it as an image");
    if (trouble.standard_input_twice) {
        tell.say(
            "the list comes on standard input and names it as an image, which the list "
            "has read");
        return EXIT_TROUBLE;
    }
    return tell.cannot_read(options.arguments.list, trouble.error != 0 ? trouble.error : EIO);
}

int print_glyph_of_rank(const Job& job, const Options& options, const Diagnostics& tell) {
    const Arguments& arguments = options.arguments;
    Shortlist candidates(arguments.k());
    ProgressLog progress(PROGRAM, job.rank == 0 && options.progress);
    // FILE must not be an input: every process looks at the images it reads.
    OutputTargets outputs;
    if (options.to_file) outputs.add(options.output, options.started);
    if (agree(outputs.clashing_with(arguments.list) != nullptr ? EXIT_TROUBLE : NO_FAILURE) !=
        NO_FAILURE) {
        return tell.refuse_output(options.output, "it is the list");
    }
    // Process 0's standard input, where the launcher gives it through a pipe.
    std::optional<StandardInput> input;
    if (job.rank == 0 && StandardInput::needed()) input.emplace();
    StandardInput* const given = input ? &*input : nullptr;
    ListTrouble trouble;
    const int added = add_list(job, arguments.list, arguments.min_area, outputs, given, candidates,
                               progress, trouble);
    if (added != NO_FAILURE) return tell_list_trouble(added, trouble, options, tell);
    // Past the selection's first agreement every process has finished its work: only then
    // may the line appear.
    Glyph glyph;
    std::uint64_t glyphs = 0;
    MpiGroup group(job.rank, job.ranks);
    const int selected = select_glyph_of_rank(
        group, candidates.release(), static_cast<std::uint64_t>(arguments.k()), glyph, glyphs);
    if (selected == EXIT_NO_GLYPH) {
        return tell.no_glyph(arguments.rank, static_cast<std::int64_t>(glyphs), arguments.min_area);
    }
    if (selected != NO_FAILURE) return tell.out_of_memory();
    int status = EXIT_PRINTED;
    if (job.rank == 0) status = write_answer(glyph, options, outputs, given, tell);
    return from_0(status);
}

// The status the job ends with, agreed by every process: process 0 returns it, so that the
// launcher, which reports each process that ends with another status than 0, names one.
int run(const Job& job, int argc, char** argv, const StartDescriptors& started) {
    const Diagnostics tell(PROGRAM, job.rank == 0);
    if (!tell.row_scan_chosen()) return EXIT_TROUBLE;
    Options options;
    options.started = started;
    const int usage = parse_options(argc, argv, job, tell, options);
    if (usage >= 0) return usage;
    if (!options.arguments.has_rank()) return tell.no_rank(options.arguments.rank);
    ignore_output_signals();
    return print_glyph_of_rank(job, options, tell);
}

}  // namespace

int main(int argc, char** argv) {
    // Before MPI opens descriptors of its own.
    const StartDescriptors started = StartDescriptors::now();
    const MpiSession mpi(argc, argv);
    const int status = run(mpi.job(), argc, argv, started);
    return mpi.job().rank == 0 ? status : NO_FAILURE;
}
