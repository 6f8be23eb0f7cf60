// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The list reader, whole and in pieces: every name once, whatever the piece size and however
// names fall across the borders.
#include "list.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "glyphrank_limits.h"

namespace {

using Names = std::vector<std::string>;

Names read_whole(const std::string& text) {
    std::stringbuf list(text);
    ListReader reader(list);
    Names names;
    while (reader.next()) names.push_back(reader.name());
    return names;
}

// The names of pieces that cover the text, piece after piece: of `size` bytes each, or where
// size is 0 of random sizes up to a hundred bytes.
Names read_in_pieces(const std::string& text, std::int64_t size, std::mt19937& random) {
    std::stringbuf list(text);
    Names names;
    const auto bytes = static_cast<std::int64_t>(text.size());
    for (std::int64_t begin = 0; begin < bytes;) {
        const std::int64_t end = std::min(
            bytes, begin + (size > 0 ? size : 1 + static_cast<std::int64_t>(random() % 100)));
        ListReader reader(list, begin, end);
        while (reader.next()) names.push_back(reader.name());
        begin = end;
    }
    return names;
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

// Where words start: at or after a place, in a word or in white space, at the ends.
TEST(ListReader, FindsWhereTheNextWordStarts) {
    const std::string text = "ab  cd\n\tefg h";
    struct Case {
        std::int64_t at;
        std::int64_t start;
    };
    const Case cases[] = {{0, 0}, {1, 4},  {2, 4},   {4, 4},   {5, 8},   {6, 8},
                          {8, 8}, {9, 12}, {12, 12}, {13, 13}, {99, 13}, {-3, 0}};
    std::stringbuf list(text);
    for (const Case& c : cases) {
        EXPECT_EQ(next_word_start(list, c.at, static_cast<std::int64_t>(text.size())), c.start)
            << "from " << c.at;
    }
    std::stringbuf spaced("  x");
    EXPECT_EQ(next_word_start(spaced, 0, 3), 2);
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
        for (const std::int64_t size : {1, 2, 3, 7, 64, 1000, 0}) {
            ASSERT_EQ(read_in_pieces(text, size, random), whole)
                << "round " << round << " pieces of " << size;
        }
    }
}

}  // namespace
