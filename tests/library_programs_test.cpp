// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The library against the built programs: the ranks of files and images in memory against the
// command's line, a range against the ranks one at a time; and the library's memory bound
// under an address-space cap, by a program of its own (library_capped.cpp).
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "glyphrank/glyphrank.h"
#include "pages.h"
#include "support.h"

namespace {

// A ranking of files and images in memory: the command's line for every rank, a range in one
// pass as the ranks one at a time, nothing past the last or below rank 1.
TEST(Library, RanksAreTheCommandsAndARangeTheRanksOneAtATime) {
    std::mt19937 random(83);
    const test::TempDir dir;
    std::vector<std::string> pages;
    std::string list;
    for (int i = 0; i < 6; ++i) {
        pages.push_back(test::drawn(60, 40, [&](int, int) { return random() % 100 < 20; }));
        list +=
            dir.write("page" + std::to_string(i) + ".pgm", test::pgm(60, 40, pages.back())) + "\n";
    }
    const std::string missing = (dir.path() / "missing.pgm").string();
    list += missing + "\n";
    const std::string list_file = dir.write("list.txt", list);
    const std::int32_t deepest = 60;
    glyphrank::Ranking from_files(deepest, 2);
    glyphrank::Ranking from_memory(deepest, 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(
            from_files.add_file((dir.path() / ("page" + std::to_string(i) + ".pgm")).string()));
        const std::vector<std::uint8_t> pixels = test::bytes_of(pages[static_cast<std::size_t>(i)]);
        EXPECT_FALSE(from_memory.add_image({pixels.data(), 60, 40, 0}));
    }
    const glyphrank::Error unread = from_files.add_file(missing);
    EXPECT_EQ(unread.kind, glyphrank::Error::Kind::CannotRead);
    EXPECT_EQ(unread.message, "cannot read " + missing + ": No such file or directory");
    EXPECT_EQ(unread.system_error, ENOENT);
    EXPECT_EQ(from_files.glyphs(), from_memory.glyphs());
    const std::vector<std::string> range = from_files.glyphs_of_ranks(5, 45);
    ASSERT_EQ(range.size(), 41u);
    for (std::int32_t k = 1; k <= deepest + 1; ++k) {
        const test::RunResult line = test::run_glyphrank({list_file, std::to_string(k), "2"});
        const std::optional<std::string> ranked = from_files.glyph_of_rank(k);
        if (k > deepest || line.status == 1) {
            EXPECT_FALSE(ranked.has_value()) << k;
            continue;
        }
        ASSERT_TRUE(ranked.has_value()) << k;
        EXPECT_EQ(*ranked + "\n", line.out) << k;
        EXPECT_EQ(from_memory.glyph_of_rank(k), ranked) << k;
        if (k >= 5 && k <= 45) {
            EXPECT_EQ(range[static_cast<std::size_t>(k - 5)], *ranked) << k;
        }
    }
    EXPECT_FALSE(from_files.glyph_of_rank(0).has_value());
    glyphrank::Ranking none(0, 0);
    EXPECT_FALSE(none.add_file((dir.path() / "page0.pgm").string()));
    EXPECT_FALSE(none.glyph_of_rank(1).has_value());
}

// The bound of the README for an image in memory: the caller's raster, and beside it what the
// command needs, on the shapes that hold the most open at once; and a page of a million dots
// ranked under a cap far below what holding its glyphs would take. The program that runs
// under the cap is tests/library_capped.cpp.
TEST(Library, MemoryHoldsItsBoundForImagesInMemory) {
    if (!test::memory_caps_apply()) GTEST_SKIP() << "no address-space cap in this build";
    struct Case {
        const char* shape;
        int width;
        int height;
    };
    const Case cases[] = {{"stripes", 700000, 3}, {"stripes", 1000000, 8}, {"dots", 2000, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const double raster = double(c.width) * c.height;
        const double bytes = raster + 1.1 * raster + 32.0 * c.width + 12.0 * c.height;
        test::RunOptions capped;
        capped.program = GLYPHRANK_LIBRARY_CAPPED;
        capped.memory_cap_mb = static_cast<unsigned long>(bytes / (1 << 20)) + 1 + 8;
        const test::RunResult result = test::run_glyphrank(
            {c.shape, std::to_string(c.width), std::to_string(c.height)}, capped);
        EXPECT_EQ(result.status, 0) << result.err;
        const std::string expected =
            std::string(c.shape) == "dots"
                ? "0\n"
                : std::string(static_cast<std::size_t>(c.height), '0') + "\n";
        EXPECT_EQ(result.out, expected);
    }
}

}  // namespace
