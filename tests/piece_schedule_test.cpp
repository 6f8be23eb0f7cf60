// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The pieces glyphrank-mpi hands a list out in: they cover it, shrink as it is used up, and
// down to a name a piece where a short list meets many processes.
#include "mpi/piece_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "list.h"
#include "mpi/mpi_limits.h"

namespace {

TEST(PieceSchedule, CoversTheListInShrinkingPieces) {
    for (const std::int64_t bytes : {0, 1, 5, 1000, 233408, 42000000}) {
        for (const int takers : {1, 2, 8, 14}) {
            PieceSchedule schedule(bytes, takers);
            const std::int64_t least = schedule.least_piece();
            EXPECT_GE(least, 1);
            EXPECT_LE(least, mpi_limits::LIST_PIECE);
            std::int64_t next = 0;
            std::int64_t previous_size = INT64_MAX;
            std::int64_t pieces = 0;
            for (;; ++pieces) {
                const PieceSchedule::Piece piece = schedule.next();
                if (piece.begin == piece.end) break;
                ASSERT_EQ(piece.begin, next);
                const std::int64_t size = piece.end - piece.begin;
                ASSERT_LE(size, previous_size);
                if (piece.end < bytes) {
                    ASSERT_GE(size, least);
                }
                ASSERT_LE(size, std::max(least, bytes / (2 * takers)));
                previous_size = size;
                next = piece.end;
            }
            EXPECT_EQ(next, bytes);
            // A share of what is left each: about 2 takers ln(bytes / (2 takers least)) pieces,
            // then pieces of the least size.
            EXPECT_LE(pieces, 2 * takers * 20 + 4 * takers + 1) << bytes << " " << takers;
            // Asked again past the end: empty still.
            EXPECT_EQ(schedule.next().begin, bytes);
        }
    }
    // A long list ends in pieces of a name or two.
    EXPECT_EQ(PieceSchedule(42000000, 14).least_piece(), mpi_limits::LIST_PIECE);
}

// Sixteen short names for sixteen processes: no piece holds two of them, so that each
// process takes one image while images remain.
TEST(PieceSchedule, AShortListGoesOutANameAPiece) {
    for (const int names : {2, 9, 16}) {
        std::string list;
        for (int i = 0; i < names; ++i) {
            list += 'p';
            list += std::to_string(i % 10);
            list += ".pgm\n";
        }
        std::stringbuf bytes(list);
        PieceSchedule schedule(static_cast<std::int64_t>(list.size()), 16);
        int most = 0;
        for (PieceSchedule::Piece piece = schedule.next(); piece.begin < piece.end;
             piece = schedule.next()) {
            ListReader reader(bytes, piece.begin, piece.end);
            int in_piece = 0;
            while (reader.next()) ++in_piece;
            most = std::max(most, in_piece);
        }
        EXPECT_EQ(most, 1) << names << " names";
    }
}

}  // namespace
