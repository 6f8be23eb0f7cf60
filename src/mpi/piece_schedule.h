// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The pieces of a list that the processes of an MPI job take in turn.
#pragma once

#include <cstdint>

// The pieces a list of `bytes` bytes is handed out in, one at a time to processes that take
// them as they become free, `takers` of them: large at first, smaller as the list is used up
// (each a share of what is left, and at least min_piece bytes), so that the last pieces are
// small and no process waits long for the others at the end.
class PieceSchedule {
  public:
    struct Piece {
        std::int64_t begin;
        std::int64_t end;
    };

    PieceSchedule(std::int64_t bytes, int takers, std::int64_t min_piece);

    // The next piece; empty (begin == end) once the whole list has been handed out.
    Piece next();
    // The bytes handed out so far.
    std::int64_t handed() const { return begin_; }

  private:
    std::int64_t size_at(std::int64_t begin) const;

    std::int64_t bytes_;
    std::int64_t divisor_;
    std::int64_t min_piece_;
    std::int64_t begin_ = 0;  // the next piece's first byte
};
