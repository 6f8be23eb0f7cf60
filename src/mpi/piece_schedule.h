// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The pieces of a list that the processes of an MPI job take in turn.
#pragma once

#include <cstdint>

// The pieces a list of `bytes` bytes is handed out in, one at a time to processes that take
// them as they become free, `takers` of them: large at first, smaller as the list is used up
// (each a share of what is left), so that the last pieces are small and no process waits long
// for the others at the end. The smallest piece follows the list (mpi_limits::LIST_PIECE): a
// short list among many processes goes out a name a piece, so that each takes one image
// while there are images for all.
class PieceSchedule {
  public:
    struct Piece {
        std::int64_t begin;
        std::int64_t end;
    };

    PieceSchedule(std::int64_t bytes, int takers);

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
    std::int64_t begin_ = 0;  // the next piece's first byte
};
