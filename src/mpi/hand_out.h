// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The hand-out of work among the processes of an MPI job: process 0 holds the source of the
// pieces and gives each process the next one when it asks, by two-sided messages alone.
//
// One-sided windows (MPI_Win_*) would let a process take a piece without process 0's
// attention, but they are the least portable part of MPI: between hosts over TCP, Open MPI 4.1
// fails to make one. Point-to-point messages work wherever MPI does. So process 0, which works
// on pieces too, looks for requests whenever it can, before each image and in the work breaks
// while it reads and labels one (serve()), and answers all that wait; a process that asks
// waits for its answer. Process 0 looks at most every mpi_limits::HAND_OUT_INTERVAL, so that a
// list of a million missing names or an image of a hundred million rows does not spend its
// time asking MPI, and a request waits about that long at most, or one work break.
//
// A round ends when every process has been given the empty piece or has left after a failure:
// only then does process 0 leave end_round(), so that no request goes unanswered and no message
// of one round meets the next. Each request carries how many images its process has done, so
// that process 0 knows how far the job has come (--progress).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "mpi/piece_schedule.h"

class HandOut {
  public:
    using Piece = PieceSchedule::Piece;
    // Process 0's: the next piece, empty (begin == end) once none is left.
    using Source = std::function<Piece()>;

    // Every process of MPI_COMM_WORLD makes one; only process 0's source is used. images is
    // the count of images this process has done, which it keeps up.
    HandOut(int rank, int ranks, Source source, const std::int64_t& images);
    HandOut(const HandOut&) = delete;
    HandOut& operator=(const HandOut&) = delete;

    // The next piece for this process; empty when the work is done.
    Piece take();
    // Process 0: answers the requests that wait, unless it looked a moment ago. Others: nothing.
    void serve();
    // Ends the round, on every process, also after a failure. Process 0 answers every request
    // with the empty piece until each process has been given it or has left; a process that
    // stops before it was given the empty piece leaves.
    void end_round();

    // Process 0: the images all processes have done, as their last requests told.
    std::int64_t images_done() const;

  private:
    void answer(int process);

    int rank_;
    int ranks_;
    Source source_;
    const std::int64_t& images_;
    std::vector<std::int64_t> told_;  // process 0: each process's count, as last told
    bool closed_ = false;             // process 0: nothing more is handed out
    int ended_ = 0;                   // process 0: processes given the empty piece or gone
    bool done_ = false;               // other processes: given the empty piece, or left
    std::chrono::steady_clock::time_point looked_{};
};
