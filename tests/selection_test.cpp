// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The distributed selection's rounds without MPI: a share split around its splitters and
// narrowed, splitters chosen around the rank from weighted samples, the part that holds the
// rank; and the rounds of many simulated processes against one sort of all their glyphs, with
// equal glyphs everywhere, processes without any and shares of very different sizes.
#include "mpi/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "mpi/mpi_limits.h"
#include "select.h"
#include "support.h"

namespace {

std::vector<std::string> texts_of(const Share& share) {
    return test::texts(std::vector<Glyph>(share.begin(), share.end()));
}

Splitters between(const char* low, const char* high) {
    Splitters splitters;
    splitters.has_low = low != nullptr;
    splitters.has_high = high != nullptr;
    if (low != nullptr) splitters.low = Glyph::from_text(low);
    if (high != nullptr) splitters.high = Glyph::from_text(high);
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
        const Counts counts = share.split(c.splitters);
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
    EXPECT_EQ(none.split(between("0", "1")).total(), 0u);
    EXPECT_TRUE(none.sample(10, 1 << 20, 1).empty());
}

TEST(SelectionShare, SamplesAreOfTheShareInPlayAndBoundedInBytes) {
    Share share(test::glyphs({"0", "1", std::string(800, '0') + "1", "00", "01"}));
    share.split(between("00", nullptr));
    share.keep(Part::Within);  // "00", "01", "1" and the long one
    for (const Glyph& glyph : share.sample(200, 1 << 20, 7)) {
        EXPECT_FALSE(glyph.text() == "0") << "a glyph out of play";
    }
    // No more bytes than asked beyond the first glyph, which always comes.
    const std::vector<Glyph> one = share.sample(200, 0, 7);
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
        samples.push_back({Glyph::from_text(std::string(static_cast<std::size_t>(i), '0')), 10});
    }
    const auto spread = static_cast<std::size_t>(std::ceil(2 * std::sqrt(1000.0)));
    Splitters s = choose_splitters(samples, 5004, false);  // the 500th sample's span
    ASSERT_TRUE(s.has_low && s.has_high);
    EXPECT_EQ(s.low.length(), static_cast<std::int64_t>(500 - spread));
    EXPECT_EQ(s.high.length(), static_cast<std::int64_t>(500 + spread));
    s = choose_splitters(samples, 3, false);
    EXPECT_FALSE(s.has_low);
    EXPECT_EQ(s.high.length(), static_cast<std::int64_t>(spread));
    s = choose_splitters(samples, 9999999, false);
    EXPECT_FALSE(s.has_high);
    EXPECT_EQ(s.low.length(), static_cast<std::int64_t>(999 - spread));
    s = choose_splitters(samples, 5004, true);
    EXPECT_TRUE(s.single());
    EXPECT_EQ(s.low.length(), 500);
    // Every sample equal: one splitter, whatever is asked.
    const std::vector<Sampled> equal(50, Sampled{Glyph::from_text("010"), 3});
    EXPECT_TRUE(choose_splitters(equal, 70, false).single());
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

// The rounds as glyphrank-mpi runs them, its processes simulated: the glyph of every rank, and
// one past the last, as one sort of all of them gives.
std::optional<std::string> select_over(std::vector<Share>& shares, std::uint64_t rank,
                                       std::uint64_t gather_bytes, int& rounds) {
    const auto total_of = [&] {
        std::uint64_t total = 0;
        for (const Share& share : shares) total += share.size();
        return total;
    };
    std::uint64_t total = total_of();
    if (rank >= total) return std::nullopt;
    bool single = false;
    for (rounds = 0;; ++rounds) {
        std::uint64_t bytes = 0;
        for (const Share& share : shares) bytes += share.bytes();
        if (bytes <= gather_bytes) {
            std::vector<Glyph> last;
            for (const Share& share : shares) last.insert(last.end(), share.begin(), share.end());
            keep_smallest(last, static_cast<std::int32_t>(rank));
            return last[rank].text();
        }
        std::vector<Sampled> samples;
        for (std::size_t p = 0; p < shares.size(); ++p) {
            const std::vector<Glyph> sample = shares[p].sample(
                samples_wanted(shares[p].size(), total), 1 << 20, rounds * 1000003 + p);
            for (const Glyph& glyph : sample) {
                samples.push_back({glyph, static_cast<double>(shares[p].size()) /
                                              static_cast<double>(sample.size())});
            }
        }
        const Splitters splitters = choose_splitters(samples, rank, single);
        Counts all;
        for (Share& share : shares) {
            const Counts counts = share.split(splitters);
            all.below += counts.below;
            all.within += counts.within;
            all.above += counts.above;
        }
        const Part part = part_holding(all, rank);
        if (part == Part::Within && splitters.single()) return splitters.low.text();
        for (Share& share : shares) share.keep(part);
        single = count_of(all, part) == total;
        total = count_of(all, part);
        if (rounds > 200) return "too many rounds";
    }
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
            const std::uint32_t drawn =
                static_cast<std::uint32_t>(random() % static_cast<unsigned>(c.distinct));
            std::string text;
            for (std::uint32_t bits = drawn | 1u << 20; bits > 1; bits >>= 1)
                text += bits & 1 ? '0' : '1';
            all.push_back(text);
            const std::size_t p = c.skewed && random() % 10 != 0 ? 0 : random() % parts.size();
            parts[p].push_back(Glyph::from_text(text));
        }
        std::sort(all.begin(), all.end());
        const std::uint64_t n = all.size();
        for (const std::uint64_t rank : {std::uint64_t{0}, n / 2, n / 3, n - 1, n}) {
            SCOPED_TRACE(rank);
            std::vector<Share> shares;
            for (const std::vector<Glyph>& part : parts) shares.emplace_back(part);
            int rounds = 0;
            // A small gathering bound, so that the rounds do the work.
            const std::optional<std::string> found = select_over(shares, rank, 4096, rounds);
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

}  // namespace
