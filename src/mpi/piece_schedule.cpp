// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/piece_schedule.h"

#include <algorithm>

PieceSchedule::PieceSchedule(std::int64_t bytes, int takers, std::int64_t min_piece)
    : bytes_(std::max<std::int64_t>(bytes, 0)),
      divisor_(2 * std::int64_t{std::max(takers, 1)}),
      min_piece_(std::max<std::int64_t>(min_piece, 1)) {}

// Half of a taker's share of what is left: the last takers to finish wait for at most one
// such piece each.
std::int64_t PieceSchedule::size_at(std::int64_t begin) const {
    return std::max(min_piece_, (bytes_ - begin) / divisor_);
}

PieceSchedule::Piece PieceSchedule::next() {
    if (begin_ >= bytes_) return {bytes_, bytes_};
    const Piece piece = {begin_, std::min(bytes_, begin_ + size_at(begin_))};
    begin_ = piece.end;
    return piece;
}
