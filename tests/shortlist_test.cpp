// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The candidate list of a run: the bound, the cuts by count and by bytes and what they cost.
#include "shortlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support.h"

namespace {

using Texts = std::vector<std::string>;

std::string random_text(std::mt19937& random, int longest) {
    std::string text(1 + random() % longest, '0');
    for (char& c : text) c = random() % 3 == 0 ? '1' : '0';
    return text;
}

std::size_t held(std::vector<Glyph>::const_iterator first, std::vector<Glyph>::const_iterator end) {
    std::size_t bytes = 0;
    for (; first != end; ++first) bytes += first->held_bytes();
    return bytes;
}

// Glyphs fed one at a time, with small limits and now and then an early settle(): after every
// glyph the list keeps within its limits and its invariant, and the end agrees with one sort of
// everything.
TEST(Shortlist, KeepsItsLimitsItsInvariantAndTheAnswer) {
    std::mt19937 random(21);
    for (int round = 0; round < 400; ++round) {
        const std::int32_t k = static_cast<std::int32_t>(random() % 6);
        const std::size_t kept = static_cast<std::size_t>(k) + 1;
        Shortlist::Limits limits;
        limits.cut_count = 3 + random() % 20;
        limits.pending_bytes = random() % 2 ? 1u << 30 : 400 + random() % 2000;
        const std::size_t cut_count = std::max(limits.cut_count, 2 * kept);

        Shortlist shortlist(k, limits);
        const std::vector<Glyph>& list = shortlist.glyphs();
        Texts everything;
        const int count = static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) {
            const std::string text = random_text(random, round % 2 ? 4 : 400);
            everything.push_back(text);
            const Glyph glyph = Glyph::from_text(text);
            const std::size_t before = list.size();
            const bool needed = !shortlist.ranked() || glyph < shortlist.bound();
            shortlist.add(glyph);
            if (!needed) {
                ASSERT_EQ(list.size(), before) << "a glyph the bound excludes";
            }
            ASSERT_LT(list.size(), cut_count);
            // Beyond the k + 1 that may be the answer, bytes stay within the allowance.
            if (list.size() > kept) {
                ASSERT_LE(held(list.begin() + k + 1, list.end()), limits.pending_bytes);
            }
            if (shortlist.ranked()) {
                for (std::size_t j = 0; j < kept; ++j) {
                    ASSERT_FALSE(shortlist.bound() < list[j]);
                }
                for (std::size_t j = kept; j < list.size(); ++j) {
                    ASSERT_TRUE(list[j] < shortlist.bound());
                }
            }
            if (random() % 16 == 0) shortlist.settle();
        }
        shortlist.settle();
        std::sort(everything.begin(), everything.end());
        ASSERT_EQ(list.size(), std::min(kept, everything.size()));
        const Glyph* answer = shortlist.glyph_of_rank();
        ASSERT_EQ(answer != nullptr, everything.size() >= kept);
        if (answer != nullptr) {
            ASSERT_EQ(answer->text(), everything[k]) << "round " << round;
        }
    }
}

// What the cuts cost: each cut ranks the whole list, so there must be few. Every glyph here
// beats the bound, and the k + 1 kept alone hold far more than the byte allowance, which must
// count only the glyphs added since the last cut.
TEST(Shortlist, CutsFollowWhatIsAddedNotWhatIsKept) {
    const std::int32_t k = 1999;
    Shortlist::Limits limits;
    limits.pending_bytes = 64 << 10;
    Shortlist shortlist(k, limits);
    const int added = 20000;
    std::size_t bytes = 0;
    std::string stretches;
    for (int i = 0; i < 50; ++i) stretches += "01";
    for (int i = 0; i < added; ++i) {
        // More leading zeros sort first: every glyph is smaller than all before it.
        Glyph glyph =
            Glyph::from_text(std::string(static_cast<std::size_t>(i + 1), '0') + "1" + stretches);
        bytes += glyph.held_bytes();
        shortlist.add(std::move(glyph));
    }
    shortlist.settle();
    ASSERT_GT(held(shortlist.glyphs().begin(), shortlist.glyphs().end()), 2 * limits.pending_bytes);
    EXPECT_LE(shortlist.cuts(), bytes / limits.pending_bytes + added / (k + 1) + 2);

    // Nothing added since the last cut: asking for the answer again costs nothing.
    const std::size_t cuts = shortlist.cuts();
    shortlist.settle();
    EXPECT_EQ(shortlist.cuts(), cuts);
    EXPECT_EQ(shortlist.glyph_of_rank()->text(), std::string(added - k, '0') + "1" + stretches);
}

}  // namespace
