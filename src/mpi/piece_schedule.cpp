// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/piece_schedule.h"

#include <algorithm>
#include <utility>

#include "mpi/mpi_limits.h"

PieceSchedule::PieceSchedule(std::int64_t bytes, int takers, NameStarts starts)
    : bytes_(std::max<std::int64_t>(bytes, 0)),
      divisor_(2 * std::int64_t{std::max(takers, 1)}),
      least_piece_(std::clamp<std::int64_t>(
          bytes_ / (mpi_limits::LIST_PIECES_EACH * std::int64_t{std::max(takers, 1)}), 1,
          mpi_limits::LIST_PIECE)),
      starts_(std::move(starts)) {}

// Half of a taker's share of what is left: the last takers to finish wait for at most one
// such piece each.
std::int64_t PieceSchedule::size_at(std::int64_t begin) const {
    return std::max(least_piece_, (bytes_ - begin) / divisor_);
}

PieceSchedule::Piece PieceSchedule::next() {
    if (begin_ >= bytes_) return {bytes_, bytes_};
    std::int64_t end = std::min(bytes_, begin_ + size_at(begin_));
    if (starts_ && end < bytes_) {
        // Every piece but the first starts on a name; the first holds the list's first name.
        const std::int64_t first = begin_ == 0 ? starts_(0) : begin_;
        end = std::min(bytes_, std::max(end, first + 1));
        if (end < bytes_) end = std::clamp(starts_(end), end, bytes_);
    }
    const Piece piece = {begin_, end};
    begin_ = piece.end;
    return piece;
}
