// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The merge of several processes' candidates, as glyphrank-mpi does it, without MPI: lists
// packed and unpacked, merged pairwise along the binomial tree into process 0.
#include "mpi/merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support.h"

namespace {

TEST(MergeSchedule, EveryProcessButTheFirstSendsOnceToOneThatReceivesIt) {
    for (int ranks = 1; ranks <= 40; ++ranks) {
        std::vector<int> sends_to(static_cast<size_t>(ranks), -1);
        std::vector<std::vector<int>> receives(static_cast<size_t>(ranks));
        for (int rank = 0; rank < ranks; ++rank) {
            const std::vector<MergeStep> steps = merge_schedule(rank, ranks);
            EXPECT_LE(steps.size(), 7u);  // log2(40) rounded up, plus the send
            for (const MergeStep& step : steps) {
                if (step.action == MergeStep::Send) {
                    EXPECT_EQ(&step, &steps.back()) << "a process is done once it sends";
                    sends_to[rank] = step.peer;
                } else {
                    receives[rank].push_back(step.peer);
                }
            }
        }
        EXPECT_EQ(sends_to[0], -1);
        for (int rank = 1; rank < ranks; ++rank) {
            ASSERT_GE(sends_to[rank], 0) << ranks << " " << rank;
            const std::vector<int>& r = receives[sends_to[rank]];
            EXPECT_EQ(std::count(r.begin(), r.end(), rank), 1);
        }
    }
}

TEST(MergeAcrossProcesses, PackedListsRoundTrip) {
    const std::vector<std::string> texts = {"0", "", "0110", std::string(100000, '0') + "1"};
    std::vector<Glyph> back;
    ASSERT_TRUE(unpack_glyphs(pack_glyphs(test::glyphs(texts)), back));
    EXPECT_EQ(test::texts(back), texts);
    std::vector<Glyph> none;
    ASSERT_TRUE(unpack_glyphs(pack_glyphs({}), none));
    EXPECT_TRUE(none.empty());
    std::string cut = pack_glyphs(test::glyphs(texts));
    cut.pop_back();
    std::vector<Glyph> partial;
    EXPECT_FALSE(unpack_glyphs(cut, partial));
}

// A multiset of glyphs split at random into 1..16 parts, each part ranked on its own, then
// merged as the processes would: the same k + 1 smallest and the same glyph at k as one sort.
TEST(MergeAcrossProcesses, AnyPartitionGivesTheSameSmallest) {
    std::mt19937 random(41);
    for (int round = 0; round < 500; ++round) {
        const int ranks = 1 + static_cast<int>(random() % 16);
        const std::int32_t k = static_cast<std::int32_t>(random() % 20);
        std::vector<Shortlist> parts(static_cast<size_t>(ranks), Shortlist(k));
        std::vector<std::string> all;
        const int count = static_cast<int>(random() % 80);
        for (int i = 0; i < count; ++i) {
            std::string text(1 + random() % 3, '0');  // few distinct texts: many equal glyphs
            for (char& c : text) c = random() % 2 ? '1' : '0';
            all.push_back(text);
            Shortlist& part = parts[random() % ranks];
            part.add(Glyph::from_text(text));
            if (random() % 4 == 0) part.settle();
        }
        for (Shortlist& part : parts) part.settle();

        // Steps of the tree in rounds: a process receives only from one that is done.
        for (int step = 1; step < ranks; step *= 2) {
            for (int rank = 0; rank + step < ranks; rank += 2 * step) {
                const std::string packed = pack_glyphs(parts[rank + step].glyphs());
                std::vector<Glyph> other;
                ASSERT_TRUE(unpack_glyphs(packed, other));
                merge_smallest(parts[rank], std::move(other));
                parts[rank].settle();
                ASSERT_LE(parts[rank].glyphs().size(), static_cast<size_t>(k) + 1);
            }
        }
        std::sort(all.begin(), all.end());
        const std::size_t kept = std::min(all.size(), static_cast<size_t>(k) + 1);
        std::vector<std::string> smallest = test::texts(parts[0].glyphs());
        ASSERT_EQ(smallest.size(), kept) << "round " << round;
        if (kept == static_cast<size_t>(k) + 1) {
            EXPECT_EQ(smallest[k], all[k]);
        }
        std::sort(smallest.begin(), smallest.end());
        EXPECT_TRUE(std::equal(smallest.begin(), smallest.end(), all.begin())) << round;
    }
}

}  // namespace
