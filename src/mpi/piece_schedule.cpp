// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/piece_schedule.h"

#include <algorithm>

#include "mpi/mpi_limits.h"

PieceSchedule::PieceSchedule(std::int64_t bytes, int takers)
    : bytes_(std::max<std::int64_t>(bytes, 0)),
      divisor_(2 * std::int64_t{std::max(takers, 1)}),
      least_piece_(std::clamp<std::int64_t>(
          bytes_ / (mpi_limits::LIST_PIECES_EACH * std::int64_t{std::max(takers, 1)}), 1,
          mpi_limits::LIST_PIECE)) {}

// Half of a taker's share of what is left: the last takers to finish wait for at most one
// such piece each.
std::int64_t PieceSchedule::size_at(std::int64_t begin) const {
    return std::max(least_piece_, (bytes_ - begin) / divisor_);
}

PieceSchedule::Piece PieceSchedule::next() {
    if (begin_ >= bytes_) return {bytes_, bytes_};
    const Piece piece = {begin_, std::min(bytes_, begin_ + size_at(begin_))};
    begin_ = piece.end;
    return piece;
}
