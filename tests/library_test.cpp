// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The library's interface (include/glyphrank/glyphrank.h): images in memory as views of any
// row stride, the edges (empty, one row, one column, a page-sized component), glyphs against
// the model's, calls from within a callback, errors as values. What needs the built programs
// is in library_programs_test.cpp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "glyphrank/glyphrank.h"
#include "model.h"
#include "pages.h"
#include "support.h"

namespace {

// The model's glyphs of a raster, with their boxes, by text (equal texts by first pixel).
std::vector<std::string> model_glyphs(const std::string& raster, int width, int height,
                                      long long min_area) {
    return model::glyphs(model::read_image(test::pgm(width, height, raster)), min_area);
}

// The texts of glyphs into texts, each checked against its box and its pixel count.
void take_texts(const std::vector<glyphrank::GlyphInfo>& glyphs, std::vector<std::string>& texts) {
    for (const glyphrank::GlyphInfo& glyph : glyphs) {
        ASSERT_EQ(glyph.text.size(), static_cast<std::size_t>(glyph.width) * glyph.height);
        ASSERT_EQ(std::count(glyph.text.begin(), glyph.text.end(), '0'), glyph.area);
        texts.push_back(glyph.text);
    }
}

TEST(Library, GlyphsOfViewsOfAnyStrideAreTheModels) {
    std::mt19937 random(81);
    for (int round = 0; round < 200; ++round) {
        const int width = 1 + static_cast<int>(random() % 150);
        const int height = 1 + static_cast<int>(random() % 60);
        const int chances = std::array<int, 3>{5, 40, 80}[round % 3];
        const std::string raster = test::drawn(
            width, height, [&](int, int) { return static_cast<int>(random() % 100) < chances; });
        // The rows in someone else's buffer: a row stride past the width, filler between rows,
        // and upside down with a negative stride.
        const int stride = width + static_cast<int>(random() % 9);
        std::vector<std::uint8_t> held(static_cast<std::size_t>(stride) * height, 7);
        for (int y = 0; y < height; ++y) {
            std::copy_n(raster.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                        held.begin() + static_cast<std::ptrdiff_t>(y) * stride);
        }
        std::vector<std::uint8_t> flipped(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            std::copy_n(raster.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                        flipped.begin() + static_cast<std::ptrdiff_t>(height - 1 - y) * width);
        }
        const glyphrank::ImageView views[] = {
            {held.data(), width, height, stride},
            {flipped.data() + static_cast<std::ptrdiff_t>(height - 1) * width, width, height,
             -width}};
        std::vector<std::string> expected = model_glyphs(raster, width, height, 1);
        std::sort(expected.begin(), expected.end());
        for (const glyphrank::ImageView& view : views) {
            std::vector<glyphrank::GlyphInfo> found;
            ASSERT_FALSE(glyphrank::glyphs(view, 1, glyphrank::GlyphOrder::Text, found));
            std::vector<std::string> texts;
            ASSERT_NO_FATAL_FAILURE(take_texts(found, texts));
            ASSERT_EQ(texts, expected) << "round " << round;
            // In completion order, where the texts are written from the pixels themselves: the
            // same glyphs, each with its box, by the list and by the callback alike.
            std::vector<glyphrank::GlyphInfo> completed;
            std::vector<std::string> called;
            ASSERT_FALSE(glyphrank::for_each_glyph(
                view, 1, [&](const glyphrank::GlyphInfo& glyph) { called.push_back(glyph.text); }));
            ASSERT_FALSE(glyphrank::glyphs(view, 1, glyphrank::GlyphOrder::Completion, completed));
            std::vector<std::string> completed_texts;
            ASSERT_NO_FATAL_FAILURE(take_texts(completed, completed_texts));
            EXPECT_EQ(called, completed_texts);
            std::sort(completed_texts.begin(), completed_texts.end());
            ASSERT_EQ(completed_texts, expected) << "round " << round;
        }
    }
}

TEST(Library, TheEdgesOfAnImage) {
    struct Case {
        const char* name;
        int width;
        int height;
        std::string raster;
        std::vector<std::string> texts;  // by text
    };
    const Case cases[] = {
        {"empty", 0, 0, "", {}},
        {"no_rows", 5, 0, "", {}},
        {"one_row", 7, 1, test::raster({"##.#.##"}), {"0", "00", "00"}},
        {"one_column", 1, 5, test::raster({"#", "#", ".", "#", "#"}), {"00", "00"}},
        {"page_sized_component",
         300,
         200,
         std::string(300 * 200, '\0'),
         {std::string(300 * 200, '0')}},
        {"blank", 4, 4, std::string(16, '\xff'), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> pixels = test::bytes_of(c.raster);
        std::vector<glyphrank::GlyphInfo> found;
        ASSERT_FALSE(glyphrank::glyphs({pixels.data(), c.width, c.height, 0}, 0,
                                       glyphrank::GlyphOrder::Text, found));
        std::vector<std::string> texts;
        for (const glyphrank::GlyphInfo& glyph : found) texts.push_back(glyph.text);
        EXPECT_EQ(texts, c.texts);
    }
    // A box and its place: the block of 2 x 3 in a page of 8 x 6.
    std::vector<std::uint8_t> page(48, 255);
    for (int y = 3; y < 5; ++y) {
        for (int x = 4; x < 7; ++x) page[static_cast<std::size_t>(y) * 8 + x] = 0;
    }
    std::vector<glyphrank::GlyphInfo> found;
    ASSERT_FALSE(glyphrank::glyphs({page.data(), 8, 6, 8}, 0, glyphrank::GlyphOrder::Text, found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].x, 4);
    EXPECT_EQ(found[0].y, 3);
    EXPECT_EQ(found[0].width, 3);
    EXPECT_EQ(found[0].height, 2);
    EXPECT_EQ(found[0].area, 6);
}

// A thread's calls share one image's working memory in turn: a call from within a callback,
// while the outer call holds it, must work on memory of its own, and leave the outer's as it was.
TEST(Library, ACallFromACallbackHasAnImageOfItsOwn) {
    std::mt19937 random(5);
    const auto page = [&](int width, int height) {
        return test::bytes_of(
            test::drawn(width, height, [&](int, int) { return random() % 3 == 0; }));
    };
    const std::vector<std::uint8_t> outer = page(90, 70);
    const std::vector<std::uint8_t> inner = page(40, 30);
    const glyphrank::ImageView outer_view{outer.data(), 90, 70, 0};
    const glyphrank::ImageView inner_view{inner.data(), 40, 30, 0};
    std::vector<glyphrank::GlyphInfo> outer_alone;
    std::vector<glyphrank::GlyphInfo> inner_alone;
    ASSERT_FALSE(glyphrank::glyphs(outer_view, 0, glyphrank::GlyphOrder::Completion, outer_alone));
    ASSERT_FALSE(glyphrank::glyphs(inner_view, 0, glyphrank::GlyphOrder::Completion, inner_alone));
    ASSERT_GT(outer_alone.size(), 10u);

    std::vector<std::string> outer_texts;
    std::size_t inner_calls = 0;
    ASSERT_FALSE(glyphrank::for_each_glyph(outer_view, 0, [&](const glyphrank::GlyphInfo& glyph) {
        outer_texts.push_back(glyph.text);
        std::vector<glyphrank::GlyphInfo> found;
        ASSERT_FALSE(glyphrank::glyphs(inner_view, 0, glyphrank::GlyphOrder::Completion, found));
        ASSERT_EQ(found.size(), inner_alone.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i].text, inner_alone[i].text);
        ++inner_calls;
    }));
    EXPECT_EQ(inner_calls, outer_alone.size());
    ASSERT_EQ(outer_texts.size(), outer_alone.size());
    for (std::size_t i = 0; i < outer_texts.size(); ++i)
        EXPECT_EQ(outer_texts[i], outer_alone[i].text);
}

// The address space the process has mapped, in bytes.
long long mapped_bytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// A thread keeps the working memory of its last image for its next call only where the image
// is of LIBRARY_KEPT_PIXELS or fewer: a larger one's, its bits at least an eighth of its
// size, is given back when the call ends.
TEST(Library, TheMemoryOfALargeImageIsGivenBack) {
    const int width = 9000;
    const int height = 8000;  // 72,000,000 pixels, past what a thread keeps
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 255);
    pixels[12345] = 0;
    std::vector<glyphrank::GlyphInfo> found;
    // A small image first, whose memory the thread keeps, so that only the large one's counts.
    ASSERT_FALSE(glyphrank::glyphs({pixels.data(), 64, 64, width}, 0,
                                   glyphrank::GlyphOrder::Completion, found));
    const long long before = mapped_bytes();
    ASSERT_FALSE(glyphrank::glyphs({pixels.data(), width, height, 0}, 0,
                                   glyphrank::GlyphOrder::Completion, found));
    ASSERT_EQ(found.size(), 1u);
    // The bits alone are 9 MB.
    EXPECT_LT(mapped_bytes() - before, 2 << 20);
}

TEST(Library, ViewsThatCannotBeReadAreErrors) {
    const std::uint8_t pixels[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        glyphrank::ImageView view;
        glyphrank::Error::Kind kind;
    };
    const Case cases[] = {
        {"size_below_0", {pixels, -1, 2, 0}, glyphrank::Error::Kind::BadImage},
        {"no_pixels", {nullptr, 2, 2, 0}, glyphrank::Error::Kind::BadImage},
        {"rows_overlap", {pixels, 4, 2, 3}, glyphrank::Error::Kind::BadImage},
        {"past_the_limit", {pixels, 65536, 65536, 0}, glyphrank::Error::Kind::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<glyphrank::GlyphInfo> found;
        const glyphrank::Error error =
            glyphrank::glyphs(c.view, 0, glyphrank::GlyphOrder::Completion, found);
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_FALSE(error.message.empty());
        EXPECT_TRUE(found.empty());
        glyphrank::Ranking ranking(1, 0);
        EXPECT_EQ(ranking.add_image(c.view).kind, c.kind);
    }
    EXPECT_STREQ(glyphrank::version(), GLYPHRANK_VERSION);
}

}  // namespace
