// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank-mpi LIST K MIN_AREA, started by mpirun: the run of glyphrank spread over the
// processes of an MPI job, with the same line and the same exit status.
//
// Process 0 reads the list and shares its names. Every process takes the next name from a
// counter that process 0 holds (one-sided fetch-and-add), so the images are handed out as
// processes become free, and keeps its k + 1 smallest glyphs as glyphrank does. A binomial
// tree of pairwise merges brings the k + 1 smallest of all to process 0, which writes the line.
// After every stage the processes agree on whether one ran out of memory, and all of them
// return the status that process 0 reached.

#include <mpi.h>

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

namespace {

constexpr int TAG_SIZE = 1;
constexpr int TAG_BYTES = 2;
constexpr std::uint64_t PIECE = limits::MESSAGE_PIECE;
// Sent in place of a size by a process that could not make its bytes.
constexpr std::uint64_t FAILED = UINT64_MAX;

// Calls move(at, count) for each piece of a message of size bytes, in order.
template <class Move>
void in_pieces(std::uint64_t size, Move move) {
    for (std::uint64_t at = 0; at < size; at += PIECE) {
        move(at, static_cast<int>(std::min(PIECE, size - at)));
    }
}

class MpiSession {
  public:
    MpiSession(int& argc, char**& argv) { MPI_Init(&argc, &argv); }
    ~MpiSession() { MPI_Finalize(); }
    MpiSession(const MpiSession&) = delete;
    MpiSession& operator=(const MpiSession&) = delete;
};

// The position of the next name to handle, held by process 0 for all.
class SharedCounter {
  public:
    explicit SharedCounter(int rank) {
        const MPI_Aint size = rank == 0 ? sizeof(std::int64_t) : 0;
        MPI_Win_allocate(size, sizeof(std::int64_t), MPI_INFO_NULL, MPI_COMM_WORLD, &value_,
                         &window_);
        if (rank == 0) {
            MPI_Win_lock(MPI_LOCK_EXCLUSIVE, 0, 0, window_);
            *value_ = 0;
            MPI_Win_unlock(0, window_);
        }
        MPI_Barrier(MPI_COMM_WORLD);
    }
    ~SharedCounter() { MPI_Win_free(&window_); }
    SharedCounter(const SharedCounter&) = delete;
    SharedCounter& operator=(const SharedCounter&) = delete;

    std::int64_t take() {
        const std::int64_t one = 1;
        std::int64_t taken = 0;
        MPI_Win_lock(MPI_LOCK_SHARED, 0, 0, window_);
        MPI_Fetch_and_op(&one, &taken, MPI_INT64_T, 0, 0, MPI_SUM, window_);
        MPI_Win_unlock(0, window_);
        return taken;
    }

  private:
    std::int64_t* value_ = nullptr;
    MPI_Win window_ = MPI_WIN_NULL;
};

// The highest status of all processes, on every process.
int agree(int status) {
    int highest = status;
    MPI_Allreduce(&status, &highest, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    return highest;
}

void send_bytes(const std::string* bytes, int peer) {
    const std::uint64_t size = bytes != nullptr ? bytes->size() : FAILED;
    MPI_Send(&size, 1, MPI_UINT64_T, peer, TAG_SIZE, MPI_COMM_WORLD);
    if (bytes == nullptr) return;
    in_pieces(size, [&](std::uint64_t at, int count) {
        MPI_Send(bytes->data() + at, count, MPI_BYTE, peer, TAG_BYTES, MPI_COMM_WORLD);
    });
}

// False when the sender failed or the bytes cannot be held; the message is taken whole
// either way, so the two processes stay in step.
bool receive_bytes(int peer, std::string& bytes) {
    std::uint64_t size = 0;
    MPI_Recv(&size, 1, MPI_UINT64_T, peer, TAG_SIZE, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    if (size == FAILED) return false;
    const bool held = unless_out_of_memory([&] { bytes.resize(size); }) == EXIT_PRINTED;
    std::vector<char> drain(held ? 0 : PIECE);
    in_pieces(size, [&](std::uint64_t at, int count) {
        char* into = held ? bytes.data() + at : drain.data();
        MPI_Recv(into, count, MPI_BYTE, peer, TAG_BYTES, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    });
    return held;
}

// The names of the list, read by process 0 and shared with all.
int share_names(int rank, const std::string& list_path, std::vector<std::string>& names) {
    std::string packed;
    int status = EXIT_PRINTED;
    if (rank == 0) {
        status = unless_out_of_memory([&] {
            std::ifstream list(list_path);
            std::vector<std::string> read;
            ListReader reader(*list.rdbuf());
            while (reader.next()) read.push_back(reader.name());
            packed = pack_names(read);
        });
    }
    if (agree(status) != EXIT_PRINTED) return EXIT_OUT_OF_MEMORY;

    std::uint64_t size = packed.size();
    MPI_Bcast(&size, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
    status = unless_out_of_memory([&] { packed.resize(size); });
    if (agree(status) != EXIT_PRINTED) return EXIT_OUT_OF_MEMORY;
    in_pieces(size, [&](std::uint64_t at, int count) {
        MPI_Bcast(packed.data() + at, count, MPI_BYTE, 0, MPI_COMM_WORLD);
    });
    status = unless_out_of_memory([&] {
        unpack_names(packed, names);
        packed = {};
    });
    return agree(status);
}

// Every process adds the images it takes to its own candidates.
int handle_images(int rank, const std::vector<std::string>& names, const Arguments& arguments,
                  Shortlist& candidates) {
    SharedCounter next(rank);
    const int status = unless_out_of_memory([&] {
        std::ifstream image_file;
        ImageColor image;
        for (std::int64_t i = next.take(); i < static_cast<std::int64_t>(names.size());
             i = next.take()) {
            add_image(image_file, image, names[static_cast<std::size_t>(i)], candidates,
                      arguments.min_area);
        }
        candidates.finish();
    });
    return agree(status);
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

int print_glyph_of_rank(int rank, int ranks, const Arguments& arguments) {
    std::vector<std::string> names;
    if (share_names(rank, arguments.list, names) != EXIT_PRINTED) return EXIT_OUT_OF_MEMORY;
    Shortlist candidates(arguments.k());
    if (handle_images(rank, names, arguments, candidates) != EXIT_PRINTED) {
        return EXIT_OUT_OF_MEMORY;
    }
    if (merge_candidates(rank, ranks, candidates) != EXIT_PRINTED) return EXIT_OUT_OF_MEMORY;
    int status = EXIT_NO_GLYPH;
    if (rank == 0) {
        const Glyph* glyph = candidates.glyph_of_rank();
        if (glyph != nullptr) {
            status = glyph->write_line(stdout) ? EXIT_PRINTED : EXIT_USAGE_OR_OUTPUT;
        }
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
    Arguments arguments;
    if (!parse_arguments(argc, argv, 1, arguments)) return EXIT_USAGE_OR_OUTPUT;
    if (!arguments.has_rank()) return EXIT_NO_GLYPH;
    ignore_output_signals();
    return print_glyph_of_rank(rank, ranks, arguments);
}
