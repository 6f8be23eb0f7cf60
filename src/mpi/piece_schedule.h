// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The pieces of a list that the processes of an MPI job take in turn.
#pragma once

#include <cstdint>
#include <functional>

// The pieces a list of `bytes` bytes is handed out in, one at a time to processes that take
// them as they become free, `takers` of them: large at first, smaller as the list is used up
// (each a share of what is left), so that the last pieces are small and no process waits long
// for the others at the end. The smallest piece follows the list (mpi_limits::LIST_PIECE): a
// short list among many processes goes out a name a piece, so that each takes one image
// while there are images for all. Where the schedule can find where names start, each piece
// ends where a name starts, so that none is empty: a process that met an empty piece would
// ask again, and wait again while process 0 is busy.
class PieceSchedule {
  public:
    struct Piece {
        std::int64_t begin;
        std::int64_t end;
    };

    // starts(at): the offset of the first name that starts at or after at (bytes where none
    // does); empty where the pieces need not end on a name.
    using NameStarts = std::function<std::int64_t(std::int64_t at)>;

    PieceSchedule(std::int64_t bytes, int takers, NameStarts starts = {});

    // The next piece; empty (begin == end) once the whole list has been handed out.
    Piece next();
    // The bytes handed out so far.
    std::int64_t handed() const { return begin_; }
    // The smallest piece but the last.
    std::int64_t least_piece() const { return least_piece_; }

  private:
    std::int64_t size_at(std::int64_t begin) const;

    std::int64_t bytes_;
    std::int64_t divisor_;
    std::int64_t least_piece_;
    NameStarts starts_;
    std::int64_t begin_ = 0;  // the next piece's first byte
};
