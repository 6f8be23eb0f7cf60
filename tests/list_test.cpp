// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The list reader, whole and in pieces: every name once, whatever the piece size and however
// names fall across the borders, and the piece schedule that hands the pieces out.
#include "list.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "glyphrank_limits.h"
#include "mpi/piece_schedule.h"

namespace {

using Names = std::vector<std::string>;

Names read_whole(const std::string& text) {
    std::stringbuf list(text);
    ListReader reader(list);
    Names names;
    while (reader.next()) names.push_back(reader.name());
    return names;
}

// The names of every piece of the schedule, piece after piece.
Names read_in_pieces(const std::string& text, int takers, std::int64_t min_piece) {
    std::stringbuf list(text);
    PieceSchedule schedule(static_cast<std::int64_t>(text.size()), takers, min_piece);
    Names names;
    for (;;) {
        const PieceSchedule::Piece piece = schedule.next();
        if (piece.begin == piece.end) return names;
        ListReader reader(list, piece.begin, piece.end);
        while (reader.next()) names.push_back(reader.name());
    }
}

TEST(ListReader, ReadsTheWordsOfAList) {
    using namespace std::string_literals;
    const std::string longest(limits::MAX_NAME, 'n');
    struct Case {
        const char* name;
        std::string text;
        Names names;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"only_white_space", " \t\n\r\v\f \n", {}},
        {"mixed_separators", " a.pgm\tb.pgm\n\nc.pgm \r\n", {"a.pgm", "b.pgm", "c.pgm"}},
        {"no_final_line_end", "a b", {"a", "b"}},
        {"nul_byte_names_nothing", "a\0b c \0 d"s, {"c", "d"}},
        {"longest_name_kept", longest + " x", {longest, "x"}},
        {"one_byte_longer_skipped", longest + "n x", {"x"}},
        {"far_longer_skipped", std::string(100000, 'n') + "\ny", {"y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_whole(c.text), c.names);
    }
}

// Lists of names of any length (some far longer than a piece, some past the name limit) and
// white space of any length, in pieces from one byte up: the same names as the whole list.
TEST(ListReader, PiecesGiveEveryNameOnce) {
    std::mt19937 random(61);
    const char spaces[] = {' ', '\t', '\n', '\r'};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int words = static_cast<int>(random() % 40);
        for (int w = 0; w < words; ++w) {
            const int gap = static_cast<int>(random() % (round % 3 == 0 ? 30 : 3));
            for (int i = 0; i < gap; ++i) text += spaces[random() % 4];
            const std::size_t length = random() % 50 == 0 ? limits::MAX_NAME + random() % 3
                                                          : 1 + random() % (round % 2 ? 5 : 200);
            for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + random() % 26);
        }
        if (random() % 2) text += spaces[random() % 4];
        const Names whole = read_whole(text);
        for (const std::int64_t min_piece : {1, 2, 3, 7, 64, 1000}) {
            const int takers = 1 + static_cast<int>(random() % 6);
            ASSERT_EQ(read_in_pieces(text, takers, min_piece), whole)
                << "round " << round << " piece " << min_piece << " takers " << takers;
        }
    }
}

TEST(PieceSchedule, CoversTheListInShrinkingPieces) {
    for (const std::int64_t bytes : {0, 1, 5, 1000, 233408, 42000000}) {
        for (const int takers : {1, 2, 8, 14}) {
            const std::int64_t min_piece = 64;
            PieceSchedule schedule(bytes, takers, min_piece);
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
                    ASSERT_GE(size, min_piece);
                }
                ASSERT_LE(size, std::max(min_piece, bytes / (2 * takers)));
                previous_size = size;
                next = piece.end;
            }
            EXPECT_EQ(next, bytes);
            // A share of what is left each: about 2 takers ln(bytes / (2 takers min_piece))
            // pieces, then pieces of min_piece.
            EXPECT_LE(pieces, 2 * takers * 20 + 4 * takers + 1) << bytes << " " << takers;
            // Asked again past the end: empty still.
            EXPECT_EQ(schedule.next().begin, bytes);
        }
    }
}

}  // namespace
