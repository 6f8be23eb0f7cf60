// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The limits of glyphrank-mpi, in one place, each with the reason for its value; the core's
// are in glyphrank_limits.h.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace mpi_limits {

// Bytes between the MPI processes go in messages of at most this size, so that a count always
// fits the int that MPI takes.
inline constexpr std::uint64_t MESSAGE_PIECE = std::uint64_t{1} << 20;

// The smallest piece of a list that an MPI process takes, in bytes, follows the list: a
// LIST_PIECES_EACH-th of a process's share of it, down to a byte (one name at most) for a short
// list among many processes, and no more than LIST_PIECE, a name or two, so that at the end of
// a list no process waits for another's last few images.
inline constexpr std::int64_t LIST_PIECE = 64;
inline constexpr std::int64_t LIST_PIECES_EACH = 16;
// Process 0 of an MPI job looks for the others' requests for pieces at most this often: often
// enough that a process seldom waits long for its next piece (a process asks a few dozen
// times in a job), seldom enough that looking costs nothing beside the work.
inline constexpr std::chrono::microseconds HAND_OUT_INTERVAL{200};
// glyphrank-mpi --progress writes a line at most this often: a batch job's log wants to show
// that the job goes on, not every image.
inline constexpr std::chrono::seconds PROGRESS_INTERVAL{5};
// A list that cannot be read in pieces (a pipe) is handed out by process 0 in batches of names
// of at most this many bytes: every process holds one batch, however long the list.
inline constexpr std::size_t NAME_BATCH = std::size_t{1} << 20;

// The samples of a round of the selection, over all processes: enough that the splitters, two
// standard deviations of the estimate either side of the rank sought (4 sqrt(4096) = 256
// samples apart), keep about a sixteenth of the glyphs in play; few enough that process 0
// sorts them in a moment, whatever the number of processes.
inline constexpr std::uint64_t SELECTION_SAMPLES = 4096;
inline constexpr double SELECTION_SPREAD = 2.0;
// The processes send process 0 no more than this many bytes of samples in a round, an equal
// part each, but no less than SELECTION_SAMPLE_BYTES_LEAST each: glyphs of huge boxes must not
// swell a round, and process 0 holds this much more than the others at most. A sample is a
// key of the glyph, a quarter of a process's part at most (SELECTION_KEY_SHARE), so that each
// sends a few keys of the longest glyphs.
inline constexpr std::size_t SELECTION_SAMPLE_BYTES = std::size_t{16} << 20;
inline constexpr std::size_t SELECTION_SAMPLE_BYTES_LEAST = std::size_t{4} << 10;
inline constexpr std::size_t SELECTION_KEY_SHARE = 4;
// The glyphs still in play are gathered at process 0 and ranked there once their codes hold
// less than this: a few rounds less, and a few megabytes at process 0 at most.
inline constexpr std::uint64_t SELECTION_GATHER_BYTES = std::uint64_t{4} << 20;

}  // namespace mpi_limits
