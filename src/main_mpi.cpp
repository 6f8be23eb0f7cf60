// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank-mpi [-o FILE] LIST K MIN_AREA, started by mpirun or srun: the run of glyphrank
// spread over the processes of an MPI job, with the same line and the same exit status.
//
// No process holds the whole list. A list that is a regular file every process can open is
// read by all of them, in pieces (byte ranges) that process 0 hands out as processes become
// free (mpi/hand_out.h). Any other list (a pipe) is read by process 0 and handed out in
// batches of names, each name of a batch in the same way. Every process keeps its k + 1 smallest
// glyphs as glyphrank does; a binomial tree of pairwise merges brings the k + 1 smallest of all to
// process 0. Only once every process has finished its work does process 0 write the line: to
// standard output, or with -o into FILE, whole or not at all. After every stage the processes
// agree on whether one ran out of memory, and all of them return the status process 0 reached.

#include <getopt.h>
#include <mpi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "driver.h"
#include "glyphrank_limits.h"
#include "list.h"
#include "merge.h"
#include "mpi/hand_out.h"
#include "mpi/session.h"
#include "output_file.h"

namespace {

constexpr int TAG_SIZE = 1;
constexpr int TAG_BYTES = 2;
constexpr std::uint64_t PIECE = limits::MESSAGE_PIECE;
// Sent in place of a size by a process that could not make its bytes.
constexpr std::uint64_t FAILED = UINT64_MAX;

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

// Calls move(at, count) for each piece of a message of size bytes, in order.
template <class Move>
void in_pieces(std::uint64_t size, Move move) {
    for (std::uint64_t at = 0; at < size; at += PIECE) {
        move(at, static_cast<int>(std::min(PIECE, size - at)));
    }
}

// The highest status of all processes, on every process.
int agree(int status) {
    int highest = status;
    MPI_Allreduce(&status, &highest, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    return highest;
}

// Takes the message whole (into drain when it cannot be held), so that the processes stay in
// step; false when the sender failed or the bytes cannot be held.
template <class Receive>
bool receive_pieces(std::uint64_t size, std::string& bytes, Receive receive) {
    if (size == FAILED) return false;
    const bool held = unless_out_of_memory([&] { bytes.resize(size); }) == EXIT_PRINTED;
    std::vector<char> drain(held ? 0 : PIECE);
    in_pieces(size, [&](std::uint64_t at, int count) {
        receive(held ? bytes.data() + at : drain.data(), count);
    });
    return held;
}

void send_bytes(const std::string* bytes, int peer) {
    const std::uint64_t size = bytes != nullptr ? bytes->size() : FAILED;
    MPI_Send(&size, 1, MPI_UINT64_T, peer, TAG_SIZE, MPI_COMM_WORLD);
    if (bytes == nullptr) return;
    in_pieces(size, [&](std::uint64_t at, int count) {
        MPI_Send(bytes->data() + at, count, MPI_BYTE, peer, TAG_BYTES, MPI_COMM_WORLD);
    });
}

bool receive_bytes(int peer, std::string& bytes) {
    std::uint64_t size = 0;
    MPI_Recv(&size, 1, MPI_UINT64_T, peer, TAG_SIZE, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return receive_pieces(size, bytes, [&](char* into, int count) {
        MPI_Recv(into, count, MPI_BYTE, peer, TAG_BYTES, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    });
}

// Process 0's bytes on every process (made: whether process 0 could make them); false where
// process 0 failed or the bytes cannot be held.
bool broadcast_bytes(int rank, std::string& bytes, bool made) {
    std::uint64_t size = rank != 0 ? 0 : made ? bytes.size() : FAILED;
    MPI_Bcast(&size, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
    if (rank == 0) {
        in_pieces(made ? size : 0, [&](std::uint64_t at, int count) {
            MPI_Bcast(bytes.data() + at, count, MPI_BYTE, 0, MPI_COMM_WORLD);
        });
        return made;
    }
    return receive_pieces(size, bytes, [](char* into, int count) {
        MPI_Bcast(into, count, MPI_BYTE, 0, MPI_COMM_WORLD);
    });
}

// Whether every process can read the list in pieces: process 0 finds a regular file, and
// every process opens one of the same size at that path (a shared file system). Only then do
// the others open it at all: opening a FIFO would take names from process 0.
bool open_list_in_pieces(int rank, const std::string& path, std::filebuf& list,
                         std::int64_t& bytes) {
    std::int64_t shape[2] = {0, 0};  // a regular file?, its size
    struct stat status {};
    if (rank == 0 && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        shape[0] = 1;
        shape[1] = status.st_size;
    }
    MPI_Bcast(shape, 2, MPI_INT64_T, 0, MPI_COMM_WORLD);
    if (shape[0] == 0) return false;
    int usable = list.open(path, std::ios::in) != nullptr && stat(path.c_str(), &status) == 0 &&
                 S_ISREG(status.st_mode) && status.st_size == shape[1];
    MPI_Allreduce(MPI_IN_PLACE, &usable, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    bytes = shape[1];
    return usable != 0;
}

// Every process takes pieces of the list as it becomes free and adds their images.
int handle_pieces(int rank, int ranks, std::filebuf& list, std::int64_t bytes,
                  std::int32_t min_area, Shortlist& candidates) {
    PieceSchedule schedule(bytes, ranks, limits::LIST_PIECE);
    std::int64_t next = 0;
    HandOut pieces(rank, ranks, [&] { return schedule.piece(next++); });
    PlainCandidates plain(candidates);
    const int status = unless_out_of_memory([&] {
        std::ifstream image_file;
        ImageColor image;
        image.set_work_break([&] { pieces.serve(); });
        for (HandOut::Piece piece = pieces.take(); piece.begin < piece.end; piece = pieces.take()) {
            ListReader names(list, piece.begin, piece.end);
            while (names.next()) {
                pieces.serve();
                add_image(image_file, image, names.name(), plain, min_area);
            }
        }
        candidates.finish();
    });
    pieces.finish();
    return agree(status);
}

// The next names of the list, at most about limits::NAME_BATCH bytes of them, packed.
std::string read_batch(ListReader& names) {
    std::vector<std::string> batch;
    std::size_t bytes = 0;
    while (bytes < limits::NAME_BATCH && names.next()) {
        batch.push_back(names.name());
        bytes += names.name().size();
    }
    return pack_names(batch);
}

// Process 0 reads the list and hands its names out in batches; every process takes names of
// each batch as it becomes free and adds their images.
int handle_batches(int rank, int ranks, const std::string& path, std::int32_t min_area,
                   Shortlist& candidates) {
    std::ifstream list;
    if (rank == 0) list.open(path);
    ListReader names(*list.rdbuf());
    std::ifstream image_file;
    ImageColor image;
    PlainCandidates plain(candidates);
    for (int status = EXIT_PRINTED;;) {
        std::string packed;
        if (rank == 0) status = unless_out_of_memory([&] { packed = read_batch(names); });
        std::vector<std::string> batch;
        if (!broadcast_bytes(rank, packed, status == EXIT_PRINTED) ||
            unless_out_of_memory([&] { unpack_names(packed, batch); }) != EXIT_PRINTED) {
            status = EXIT_OUT_OF_MEMORY;
        }
        const bool last = batch.empty();
        // A piece is one name of the batch: [i, i + 1).
        const auto count = static_cast<std::int64_t>(batch.size());
        std::int64_t next = 0;
        HandOut names_of_batch(rank, ranks, [&]() -> HandOut::Piece {
            if (next >= count) return {count, count};
            ++next;
            return {next - 1, next};
        });
        image.set_work_break([&] { names_of_batch.serve(); });
        if (status == EXIT_PRINTED) {
            status = unless_out_of_memory([&] {
                for (HandOut::Piece name = names_of_batch.take(); name.begin < name.end;
                     name = names_of_batch.take()) {
                    names_of_batch.serve();
                    add_image(image_file, image, batch[static_cast<std::size_t>(name.begin)],
                              plain, min_area);
                }
            });
        }
        names_of_batch.finish();
        image.set_work_break({});
        status = agree(status);
        if (status != EXIT_PRINTED) return status;
        if (last) break;
    }
    return agree(unless_out_of_memory([&] { candidates.finish(); }));
}

// Brings the k + 1 smallest glyphs of all processes to process 0.
int merge_candidates(int rank, int ranks, Shortlist& candidates) {
    int status = EXIT_PRINTED;
    for (const MergeStep& step : merge_schedule(rank, ranks)) {
        if (step.action == MergeStep::Send) {
            std::string packed;
            if (status == EXIT_PRINTED)
                status = unless_out_of_memory([&] { packed = pack_glyphs(candidates.glyphs()); });
            send_bytes(status == EXIT_PRINTED ? &packed : nullptr, step.peer);
        } else {
            std::string packed;
            const bool received = receive_bytes(step.peer, packed);
            if (!received) status = EXIT_OUT_OF_MEMORY;
            if (status != EXIT_PRINTED) continue;
            status = unless_out_of_memory([&] {
                std::vector<Glyph> other;
                unpack_glyphs(packed, other);
                packed = {};
                merge_smallest(candidates, std::move(other));
                candidates.finish();
            });
        }
    }
    return agree(status);
}

// Writes the line where the options say: standard output, or FILE whole or not at all.
int write_answer(const Glyph& glyph, const Options& options) {
    if (!options.to_file) return glyph.write_line(stdout) ? EXIT_PRINTED : EXIT_USAGE_OR_OUTPUT;
    OutputFile file(options.output);
    const bool written = file.write_whole([&](std::FILE* out) { return glyph.write_line(out); });
    return written ? EXIT_PRINTED : EXIT_USAGE_OR_OUTPUT;
}

int print_glyph_of_rank(int rank, int ranks, const Options& options) {
    const Arguments& arguments = options.arguments;
    Shortlist candidates(arguments.k());
    std::filebuf list;
    std::int64_t bytes = 0;
    const int handled =
        open_list_in_pieces(rank, arguments.list, list, bytes)
            ? handle_pieces(rank, ranks, list, bytes, arguments.min_area, candidates)
            : handle_batches(rank, ranks, arguments.list, arguments.min_area, candidates);
    if (handled != EXIT_PRINTED) return EXIT_OUT_OF_MEMORY;
    // Past the merge's agreement every process has finished its work: only then may the line
    // appear.
    if (merge_candidates(rank, ranks, candidates) != EXIT_PRINTED) return EXIT_OUT_OF_MEMORY;
    int status = EXIT_NO_GLYPH;
    if (rank == 0) {
        const Glyph* glyph = candidates.glyph_of_rank();
        if (glyph != nullptr) status = write_answer(*glyph, options);
    }
    MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const MpiSession mpi(argc, argv);
    int rank = 0;
    int ranks = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    Options options;
    if (!parse_options(argc, argv, options)) return EXIT_USAGE_OR_OUTPUT;
    if (!options.arguments.has_rank()) return EXIT_NO_GLYPH;
    ignore_output_signals();
    return print_glyph_of_rank(rank, ranks, options);
}
