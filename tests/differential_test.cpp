// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The program against the plain model in model.cpp, on generated images and lists.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "generate.h"
#include "model.h"
#include "support.h"

namespace {

TEST(Differential, AgreesWithTheModel) {
    std::mt19937 random(1);
    const test::TempDir dir;
    const int cases = 3000;
    int printed = 0;
    for (int round = 0; round < cases; ++round) {
        const test::GeneratedRun run = test::generate_run(random, dir, round);
        const model::Outcome expected = model::run(run.files, run.list, run.k, run.min_area);
        const test::RunResult actual = test::run_glyphrank({run.list, run.k, run.min_area});
        ASSERT_EQ(actual.status, expected.status)
            << "round " << round << " K " << run.k << " MIN_AREA " << run.min_area;
        ASSERT_EQ(actual.out, expected.out)
            << "round " << round << " K " << run.k << " MIN_AREA " << run.min_area;
        ASSERT_EQ(actual.err, "");
        printed += expected.status == 0;
    }
    // The generator must mostly produce runs that print a glyph, or it tests too little.
    EXPECT_GT(printed, cases / 2);
}

// Wide images, whose runs cross the scan's 64-byte blocks, the reader's 128 KiB chunks and the
// pieces of 4096 words in which the labeling reads a row.
TEST(Differential, WideImagesAgreeWithTheModel) {
    std::mt19937 random(2);
    const test::TempDir dir;
    const int widths[] = {63,     64,     65,     127,    128,    129,    200,    1000,  131071,
                          131072, 131073, 140000, 262143, 262144, 262145, 262208, 524353};
    for (int round = 0; round < 240; ++round) {
        const int width = widths[random() % std::size(widths)];
        const int height = 1 + static_cast<int>(random() % (width > 100000 ? 3 : 24));
        // Stretches that end and start right at a piece's border, across it, or far past it.
        // Long runs: ink and background in stretches of random length.
        std::string raster(static_cast<size_t>(width) * height, '\xff');
        const int stretch = 1 + static_cast<int>(random() % 300);
        bool ink = random() % 2 == 0;
        for (size_t at = 0; at < raster.size();) {
            const size_t length = 1 + random() % stretch;
            for (size_t i = at; i < std::min(raster.size(), at + length); ++i) {
                if (ink) raster[i] = '\0';
            }
            at += length;
            ink = !ink;
        }
        if (random() % 4 == 0) raster.resize(random() % (raster.size() + 1));  // cut short
        const std::string bytes = test::pgm(width, height, raster);
        std::map<std::string, std::string> files;
        const std::string image = dir.write("wide.pgm", bytes);
        files[image] = bytes;
        const std::string list = dir.write("list", image + "\n" + image);
        files[list] = image + "\n" + image;

        const auto glyph_count = model::ranked_glyphs(files, list, 0).size();
        const std::string k_text = std::to_string(1 + random() % (glyph_count + 1));
        const model::Outcome expected = model::run(files, list, k_text, "0");
        const test::RunResult actual = test::run_glyphrank({list, k_text, "0"});
        ASSERT_EQ(actual.status, expected.status) << "round " << round << " width " << width;
        ASSERT_EQ(actual.out, expected.out) << "round " << round << " width " << width;
    }
}

}  // namespace

// Dense components in boxes of a hundred pixels and more: their runs outgrow what a fill keeps
// (an eighth of the box), so they are painted into their box; some touch row 0 or column 0,
// whose heads take them. Ranks among the largest glyphs, with a minimum area that leaves out
// the small ones.
TEST(Differential, DenseComponentsAgreeWithTheModel) {
    std::mt19937 random(3);
    const test::TempDir dir;
    for (int round = 0; round < 60; ++round) {
        const int width = 100 + static_cast<int>(random() % 300);
        const int height = 100 + static_cast<int>(random() % 300);
        std::string raster(static_cast<size_t>(width) * height, '\xff');
        const int pattern = round % 3;
        std::bernoulli_distribution noise(0.45 + 0.1 * (random() % 3));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool ink = pattern == 0   ? (x + y) % 2 == 0
                                 : pattern == 1 ? noise(random)
                                                : (x + y) % 2 == 0 && random() % 50 != 0;
                if (ink) raster[static_cast<size_t>(y) * width + x] = '\0';
            }
        }
        if (random() % 2 == 0) {  // a top row of ink: a head that takes what it touches
            for (int x = 0; x < width; ++x) raster[static_cast<size_t>(x)] = '\0';
        }
        const std::string bytes = test::pgm(width, height, raster);
        std::map<std::string, std::string> files;
        const std::string image = dir.write("dense.pgm", bytes);
        files[image] = bytes;
        const std::string list = dir.write("list", image);
        files[list] = image;
        const std::string min_area = std::to_string(random() % 2 ? 1 : 50);
        for (const char* k : {"1", "2", "3"}) {
            const model::Outcome expected = model::run(files, list, k, min_area);
            const test::RunResult actual = test::run_glyphrank({list, k, min_area});
            ASSERT_EQ(actual.status, expected.status) << "round " << round << " K " << k;
            ASSERT_TRUE(actual.out == expected.out) << "round " << round << " K " << k;
        }
    }
}
