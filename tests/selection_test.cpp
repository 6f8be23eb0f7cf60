// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The distributed selection without MPI: a share split around its splitters and narrowed, keys
// that stand for the glyphs they begin, splitters chosen around the rank from weighted samples,
// the part that holds the rank; and the rounds of glyphrank-mpi run by simulated processes
// against one sort of all their glyphs, with equal glyphs everywhere, processes without any,
// shares of very different sizes and glyphs that share millions of characters.
#include "mpi/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "mpi/mpi_limits.h"
#include "mpi/selection_rounds.h"
#include "select.h"
#include "support.h"
#include "thread_group.h"

namespace {

std::vector<std::string> texts_of(const Share& share) {
    return test::texts(std::vector<Glyph>(share.begin(), share.end()));
}

Key whole(const char* text) {
    return {Glyph::from_text(text), false};
}

Splitters between(const char* low, const char* high) {
    Splitters splitters;
    splitters.has_low = low != nullptr;
    splitters.has_high = high != nullptr;
    if (low != nullptr) splitters.low = whole(low);
    if (high != nullptr) splitters.high = whole(high);
    return splitters;
}

// Each part holds exactly what the order puts there, equal glyphs within; keep narrows to it.
TEST(SelectionShare, SplitsAroundItsSplittersAndKeepsAPart) {
    const std::vector<std::string> texts = {"1", "0", "00", "01", "0", "10", "", "011", "01"};
    struct Case {
        Splitters splitters;
        Part part;
        Counts counts;
        std::vector<std::string> kept;  // sorted
    };
    const std::vector<Case> cases = {
        {between("0", "01"), Part::Below, {1, 5, 3}, {""}},
        {between("0", "01"), Part::Within, {1, 5, 3}, {"0", "0", "00", "01", "01"}},
        {between("0", "01"), Part::Above, {1, 5, 3}, {"011", "1", "10"}},
        {between(nullptr, "0"), Part::Within, {0, 3, 6}, {"", "0", "0"}},
        {between("1", nullptr), Part::Within, {7, 2, 0}, {"1", "10"}},
        {between("01", "01"), Part::Within, {4, 2, 3}, {"01", "01"}},
        {between(nullptr, nullptr), Part::Within, {0, 9, 0}, {}},
    };
    for (const Case& c : cases) {
        Share share(test::glyphs(texts));
        const Counts counts = share.split(c.splitters, 0);
        EXPECT_EQ(counts.below, c.counts.below);
        EXPECT_EQ(counts.within, c.counts.within);
        EXPECT_EQ(counts.above, c.counts.above);
        share.keep(c.part);
        std::vector<std::string> kept = texts_of(share);
        std::sort(kept.begin(), kept.end());
        if (c.kept.empty()) {
            EXPECT_EQ(kept.size(), texts.size());
        } else {
            EXPECT_EQ(kept, c.kept);
        }
    }
    Share none({});
    EXPECT_EQ(none.split(between("0", "1"), 0).total(), 0u);
    EXPECT_TRUE(none.sample(10, 1 << 20, 1, 0, 100).empty());
}

// A key cut short stands for the glyphs that begin with it: they are within a split that it
// ends, as high splitter, and not below it as low one; glyphs are read from the shared start.
TEST(SelectionShare, ACutKeyStandsForTheGlyphsThatBeginWithIt) {
    const std::vector<std::string> texts = {"1100", "11010", "1101", "1110", "10", "11011"};
    Share share(test::glyphs(texts));
    Splitters splitters;
    splitters.has_low = true;
    splitters.low = {Glyph::from_text("01"), true};  // after the shared "11": "1101..."
    splitters.has_high = true;
    splitters.high = splitters.low;
    const Counts counts = share.split(splitters, 2);
    EXPECT_EQ(counts.below, 2u);   // "1100" and "10" (read from 2: "00" and "")
    EXPECT_EQ(counts.within, 3u);  // "1101", "11010", "11011"
    EXPECT_EQ(counts.above, 1u);   // "1110"
    share.keep(Part::Within);
    std::vector<std::string> kept = texts_of(share);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"1101", "11010", "11011"}));
    // The same key whole holds only the glyph that ends with it.
    Share again(test::glyphs(texts));
    splitters.low.cut = splitters.high.cut = false;
    EXPECT_EQ(again.split(splitters, 2).within, 1u);
}

TEST(SelectionShare, SamplesAreKeysOfTheShareInPlayAndBoundedInBytes) {
    std::string long_one(800, '0');
    long_one += '1';
    Share share(test::glyphs({"0", "1", long_one, "00", "01"}));
    share.split(between("00", nullptr), 0);
    share.keep(Part::Within);  // "00", "01", "1" and the long one
    for (const Key& key : share.sample(200, 1 << 20, 7, 0, 100)) {
        EXPECT_FALSE(key.text.text() == "0") << "a glyph out of play";
        // The long glyph's first 100 characters, cut; the others whole.
        EXPECT_EQ(key.cut, key.text.length() == 100);
        EXPECT_LE(key.text.length(), 100);
    }
    // From the shared start on: the long one's 799 zeros less one, and its '1'.
    for (const Key& key : share.sample(50, 1 << 20, 9, 1, 10000)) {
        EXPECT_FALSE(key.cut);
        if (key.text.length() > 2) {
            EXPECT_EQ(key.text.text(), long_one.substr(1));
        }
    }
    // No more bytes than asked beyond the first key, which always comes.
    const std::vector<Key> one = share.sample(200, 0, 7, 0, 100);
    EXPECT_EQ(one.size(), 1u);
    EXPECT_EQ(samples_wanted(0, 100), 0u);
    EXPECT_EQ(samples_wanted(1, 1000000000), 1u);
    EXPECT_EQ(samples_wanted(50, 100), 50u);  // no more than it holds
    EXPECT_EQ(samples_wanted(500000, 1000000), mpi_limits::SELECTION_SAMPLES / 2);
}

// Splitters lie around the sample whose estimated rank is sought, as many samples either side
// as the spread asks; at the ends one is missing; single gives that sample alone.
TEST(SelectionSplitters, BracketTheRankByTheSamplesWeights) {
    std::vector<Sampled> samples;
    for (int i = 999; i >= 0; --i) {  // out of order: they are sorted first
        samples.push_back(
            {Key{Glyph::from_text(std::string(static_cast<std::size_t>(i), '0')), false}, 10});
    }
    const auto spread = static_cast<std::size_t>(std::ceil(2 * std::sqrt(1000.0)));
    Splitters s = choose_splitters(samples, 5004, false);  // the 500th sample's span
    ASSERT_TRUE(s.has_low && s.has_high);
    EXPECT_EQ(s.low.text.length(), static_cast<std::int64_t>(500 - spread));
    EXPECT_EQ(s.high.text.length(), static_cast<std::int64_t>(500 + spread));
    s = choose_splitters(samples, 3, false);
    EXPECT_FALSE(s.has_low);
    EXPECT_EQ(s.high.text.length(), static_cast<std::int64_t>(spread));
    s = choose_splitters(samples, 9999999, false);
    EXPECT_FALSE(s.has_high);
    EXPECT_EQ(s.low.text.length(), static_cast<std::int64_t>(999 - spread));
    // The rank in the last spread of the samples: no high splitter, and none read past them.
    std::vector<Sampled> hundred;
    for (int i = 0; i < 100; ++i) {
        hundred.push_back(
            {Key{Glyph::from_text(std::string(static_cast<std::size_t>(i), '0')), false}, 1});
    }
    const Splitters near_end = choose_splitters(hundred, 80, false);
    EXPECT_TRUE(near_end.has_low);
    EXPECT_FALSE(near_end.has_high);
    s = choose_splitters(samples, 5004, true);
    EXPECT_TRUE(s.single());
    EXPECT_EQ(s.low.text.length(), 500);
    // Every sample equal: one splitter, whatever is asked.
    const std::vector<Sampled> equal(50, Sampled{whole("010"), 3});
    EXPECT_TRUE(choose_splitters(equal, 70, false).single());
    // Of equal texts, the key of a glyph that ends there comes before the one cut there.
    std::vector<Sampled> ends_or_goes_on = {{{Glyph::from_text("01"), true}, 1}, {whole("01"), 1}};
    const Splitters first = choose_splitters(ends_or_goes_on, 0, true);
    EXPECT_FALSE(first.low.cut);
    // The weights: each process's samples stand for its share in equal parts.
    const std::vector<Sampled> weighed =
        weigh({whole("0"), whole("1"), whole("00")}, {10, 0, 30}, {2, 0, 1});
    ASSERT_EQ(weighed.size(), 3u);
    EXPECT_EQ(weighed[0].weight, 5.0);
    EXPECT_EQ(weighed[1].weight, 5.0);
    EXPECT_EQ(weighed[2].weight, 30.0);
    EXPECT_EQ(weighed[2].key.text.text(), "00");
}

TEST(SelectionParts, TheRankFallsInOnePartAndMovesWithIt) {
    const Counts all = {10, 0, 5};
    std::uint64_t rank = 9;
    EXPECT_EQ(part_holding(all, rank), Part::Below);
    EXPECT_EQ(rank, 9u);
    rank = 10;
    EXPECT_EQ(part_holding(all, rank), Part::Above);  // an empty part holds nothing
    EXPECT_EQ(rank, 0u);
    rank = 12;
    EXPECT_EQ(part_holding({10, 3, 5}, rank), Part::Within);
    EXPECT_EQ(rank, 2u);
    EXPECT_EQ(count_of({10, 3, 5}, Part::Above), 5u);
}

// The rounds as glyphrank-mpi runs them, by simulated processes each holding one of parts:
// the glyph of rank `rank`, or none; rounds tells how many rounds the selection took.
std::optional<std::string> select_over(const std::vector<std::vector<Glyph>>& parts,
                                       std::uint64_t rank, const SelectionLimits& limits,
                                       int& rounds) {
    std::vector<int> statuses(parts.size());
    std::vector<std::uint64_t> counts(parts.size());
    Glyph answer;
    rounds = test::ThreadGroup::run(static_cast<int>(parts.size()), [&](auto& member) {
        const auto p = static_cast<std::size_t>(member.rank());
        Glyph glyph;
        statuses[p] = select_glyph_of_rank(member, parts[p], rank, glyph, counts[p], limits);
        if (p == 0) answer = glyph;
    });
    std::uint64_t total = 0;
    for (const std::vector<Glyph>& part : parts) total += part.size();
    for (std::size_t p = 0; p < parts.size(); ++p) {
        EXPECT_EQ(statuses[p], statuses[0]) << "the processes agree";
        EXPECT_EQ(counts[p], total);
    }
    if (statuses[0] == EXIT_NO_GLYPH) return std::nullopt;
    EXPECT_EQ(statuses[0], NO_FAILURE);
    return answer.text();
}

// Texts of bits: drawn | 1 << 20 written from its low bit, '0' for a set bit.
std::string text_of(std::uint32_t drawn) {
    std::string text;
    for (std::uint32_t bits = drawn | 1u << 20; bits > 1; bits >>= 1) text += bits & 1 ? '0' : '1';
    return text;
}

TEST(SelectionRounds, FindTheGlyphOfEveryRankAsOneSortDoes) {
    std::mt19937 random(53);
    struct Case {
        const char* name;
        int processes;
        int glyphs;
        int distinct;  // texts to draw from: few make many equal glyphs
        bool skewed;   // one process holds most
    };
    const Case cases[] = {
        {"many_distinct", 8, 30000, 1 << 30, false},
        {"all_equal", 5, 20000, 1, false},
        {"few_distinct", 7, 20000, 3, false},
        {"one_process", 1, 5000, 1 << 30, false},
        {"skewed_shares", 6, 20000, 1 << 30, true},
        {"more_processes_than_glyphs", 12, 5, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<Glyph>> parts(static_cast<std::size_t>(c.processes));
        std::vector<std::string> all;
        for (int i = 0; i < c.glyphs; ++i) {
            const std::string text =
                text_of(static_cast<std::uint32_t>(random() % static_cast<unsigned>(c.distinct)));
            all.push_back(text);
            const std::size_t p = c.skewed && random() % 10 != 0 ? 0 : random() % parts.size();
            parts[p].push_back(Glyph::from_text(text));
        }
        std::sort(all.begin(), all.end());
        const std::uint64_t n = all.size();
        for (const std::uint64_t rank : {std::uint64_t{0}, n / 2, n / 3, n - 1, n}) {
            SCOPED_TRACE(rank);
            int rounds = 0;
            // A small gathering bound, so that the rounds do the work.
            const std::optional<std::string> found =
                select_over(parts, rank, {4096, 1 << 20}, rounds);
            if (rank == n) {
                EXPECT_FALSE(found.has_value());
            } else {
                ASSERT_TRUE(found.has_value());
                EXPECT_EQ(*found, all[rank]);
                EXPECT_LE(rounds, 12);
            }
        }
    }
}

// Glyphs whose texts share all but their last characters, each longer than a key: the rounds
// tell them apart a chunk at a time, with samples of a few keys, and end; so do glyphs that are
// equal, or where one glyph alone is in play.
TEST(SelectionRounds, TellApartGlyphsThatShareMoreThanAKey) {
    std::mt19937 random(59);
    const std::size_t length = 100000;
    // A checkerboard's rows: many tiny stretches, the bits form.
    std::string board(length, '1');
    for (std::size_t i = 0; i < length; i += 2) board[i] = '0';
    struct Case {
        const char* name;
        int processes;
        int glyphs;
        bool equal;
    };
    const Case cases[] = {{"differing_at_the_end", 6, 40, false},
                          {"equal", 4, 12, true},
                          {"one_glyph", 3, 1, false},
                          {"one_process", 1, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<Glyph>> parts(static_cast<std::size_t>(c.processes));
        std::vector<std::string> all;
        for (int i = 0; i < c.glyphs; ++i) {
            std::string text = board;
            if (!c.equal) {
                for (std::size_t at = length - 16; at < length; ++at)
                    text[at] = random() % 2 ? '0' : '1';
            }
            all.push_back(text);
            parts[random() % parts.size()].push_back(Glyph::from_text(text));
        }
        std::sort(all.begin(), all.end());
        for (const std::uint64_t rank : {std::uint64_t{0}, all.size() / 2, all.size() - 1}) {
            SCOPED_TRACE(rank);
            int rounds = 0;
            // Keys of 8192 characters at most: the glyphs share a dozen of them.
            const std::optional<std::string> found =
                select_over(parts, rank, {4096, 6 * 4096}, rounds);
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, all[rank]);
            EXPECT_LE(rounds, 40);
            // One glyph in play is the answer, fetched without a round.
            if (c.glyphs == 1) {
                EXPECT_EQ(rounds, 0);
            }
        }
    }
}

}  // namespace
