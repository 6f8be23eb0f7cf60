// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The pieces glyphrank-mpi hands a list out in: they cover it, shrink as it is used up, and
// down to a name a piece where a short list meets many processes.
#include "mpi/piece_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

// Sixteen short names for sixteen processes: no piece holds two of them, so that each process
// takes one image while images remain; and where the schedule knows where names start, no
// piece holds none either, on a list of any shape.
TEST(PieceSchedule, AShortListGoesOutANameAPiece) {
    for (const int names : {2, 9, 16}) {
        std::string list;
        for (int i = 0; i < names; ++i) {
            list += 'p';
            list += std::to_string(i % 10);
            list += ".pgm\n";
        }
        std::stringbuf bytes(list);
        std::stringbuf starts(list);
        const auto size = static_cast<std::int64_t>(list.size());
        for (const bool aligned : {false, true}) {
            PieceSchedule::NameStarts where;
            if (aligned) {
                where = [&](std::int64_t at) { return next_word_start(starts, at, size); };
            }
            PieceSchedule schedule(size, 16, where);
            int most = 0;
            int least = names;
            for (PieceSchedule::Piece piece = schedule.next(); piece.begin < piece.end;
                 piece = schedule.next()) {
                ListReader reader(bytes, piece.begin, piece.end);
                int in_piece = 0;
                while (reader.next()) ++in_piece;
                most = std::max(most, in_piece);
                least = std::min(least, in_piece);
            }
            EXPECT_EQ(most, 1) << names << " names";
            if (aligned) {
                EXPECT_EQ(least, 1) << names << " names";
            }
        }
    }
}

// Pieces that end where names start, on lists of long and short names and white space: every
// piece holds a name (but a last one of white space alone), and together they hold every name
// once.
TEST(PieceSchedule, PiecesThatEndWhereNamesStartHoldNamesAll) {
    std::mt19937 random(67);
    for (int round = 0; round < 200; ++round) {
        std::string list(random() % 5, ' ');
        std::vector<std::string> names;
        for (int i = 0, count = static_cast<int>(random() % 60); i < count; ++i) {
            names.emplace_back(1 + random() % (round % 2 ? 4 : 300),
                               'a' + static_cast<char>(i % 26));
            list += names.back();
            list.append(1 + random() % (round % 3 ? 2 : 100), random() % 2 ? ' ' : '\n');
        }
        std::stringbuf bytes(list);
        std::stringbuf starts(list);
        const auto size = static_cast<std::int64_t>(list.size());
        PieceSchedule schedule(size, 1 + static_cast<int>(random() % 16),
                               [&](std::int64_t at) { return next_word_start(starts, at, size); });
        std::vector<std::string> read;
        for (PieceSchedule::Piece piece = schedule.next(); piece.begin < piece.end;
             piece = schedule.next()) {
            ListReader reader(bytes, piece.begin, piece.end);
            int in_piece = 0;
            for (; reader.next(); ++in_piece) read.push_back(reader.name());
            if (piece.end < size) {
                ASSERT_GE(in_piece, 1) << "round " << round << " piece at " << piece.begin;
            }
        }
        ASSERT_EQ(read, names) << "round " << round;
    }
}

}  // namespace
