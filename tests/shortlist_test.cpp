// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The ranking within an image: the bound, the cuts by count and by bytes, and process_image
// with a rank small enough for them to act.
#include "shortlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <sstream>

#include "image.h"
#include "model.h"
#include "support.h"

namespace {

using Texts = std::vector<std::string>;

std::string random_text(std::mt19937& random, int longest) {
    std::string text(1 + random() % longest, '0');
    for (char& c : text) c = random() % 3 == 0 ? '1' : '0';
    return text;
}

std::size_t held(const std::vector<Glyph>& glyphs) {
    std::size_t bytes = 0;
    for (const Glyph& glyph : glyphs) bytes += glyph.held_bytes();
    return bytes;
}

// Glyphs fed one at a time, with small limits: the list stays within them after every glyph,
// and the end agrees with one sort of everything.
TEST(Shortlist, KeepsItsLimitsAndTheAnswer) {
    std::mt19937 random(21);
    for (int round = 0; round < 400; ++round) {
        const std::int32_t k = static_cast<std::int32_t>(random() % 6);
        const std::size_t kept = static_cast<std::size_t>(k) + 1;
        Shortlist::Limits limits;
        limits.cut_count = 3 + random() % 20;
        limits.held_bytes = random() % 2 ? 1u << 30 : 400 + random() % 2000;
        const std::size_t cut_count = std::max(limits.cut_count, 2 * kept);

        std::vector<Glyph> candidates;
        Texts everything;
        Shortlist shortlist(candidates, k, limits);
        const int count = static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) {
            const std::string text = random_text(random, round % 2 ? 4 : 400);
            everything.push_back(text);
            const Glyph glyph = Glyph::from_text(text);
            const std::size_t before = candidates.size();
            const bool needed = !shortlist.ranked() || glyph < shortlist.bound();
            shortlist.add(glyph);
            if (!needed) {
                ASSERT_EQ(candidates.size(), before) << "a glyph the bound excludes";
            }
            ASSERT_LT(candidates.size(), cut_count);
            // Beyond the k + 1 that may be the answer, bytes stay within the limit but for
            // the glyph that crossed it.
            if (candidates.size() > kept) {
                ASSERT_LE(held(candidates), limits.held_bytes + glyph.held_bytes());
            }
            if (shortlist.ranked()) {
                for (std::size_t j = 0; j < kept; ++j)
                    ASSERT_FALSE(shortlist.bound() < candidates[j]);
            }
        }
        shortlist.finish();
        std::sort(everything.begin(), everything.end());
        ASSERT_EQ(candidates.size(), std::min(kept, everything.size()));
        if (everything.size() >= kept) {
            ASSERT_EQ(candidates[k].text(), everything[k]) << "round " << round;
        }
    }
}

TEST(Shortlist, RanksAnyListItIsGiven) {
    // Exactly k + 1 glyphs, not ranked: the largest is not at position k.
    std::vector<Glyph> candidates = test::glyphs({"1", "0"});
    Shortlist shortlist(candidates, 1);
    ASSERT_TRUE(shortlist.ranked());
    EXPECT_EQ(shortlist.bound().text(), "1");
    shortlist.add(Glyph::from_text("00"));
    shortlist.finish();
    EXPECT_EQ(candidates[1].text(), "00");
}

TEST(ProcessImage, AcceptsAnUnrankedList) {
    std::istringstream in(test::pgm(3, 3, test::raster({"...", ".#.", ".#."})));
    ImageColor image(in);
    std::vector<Glyph> candidates = test::glyphs({"1", "0"});
    image.process_image(candidates, 0, 1);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[1].text(), "00");
}

// Pages of many components with small ranks, so that the list is cut within the image and the
// bound turns glyphs away: the same glyph at k as the model's full sort.
TEST(ProcessImage, SmallRanksOnManyComponentsAgreeWithTheModel) {
    std::mt19937 random(22);
    for (int round = 0; round < 60; ++round) {
        const int width = 100 + static_cast<int>(random() % 80);
        const int height = 100 + static_cast<int>(random() % 80);
        std::string raster(static_cast<std::size_t>(width) * height, '\xff');
        for (char& byte : raster) {
            if (random() % 100 < 8) byte = '\0';
        }
        const std::string file = test::pgm(width, height, raster);
        Texts expected = model::glyphs(model::read_image(file), 0);
        ASSERT_GT(expected.size(), 256u);  // more than one cut's worth
        std::sort(expected.begin(), expected.end());

        const std::int32_t k = static_cast<std::int32_t>(random() % 12);
        std::istringstream in(file);
        ImageColor image(in);
        std::vector<Glyph> candidates;
        image.process_image(candidates, 0, k);
        ASSERT_EQ(candidates.size(), static_cast<std::size_t>(k) + 1);
        EXPECT_EQ(candidates[k].text(), expected[k]) << "round " << round;
    }
}

}  // namespace
