// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The labeling on its own: on generated pages of every shape that matters to it (noise thin and
// thick, pages narrower than a word and wider than a piece of a row, ink along the edges, the
// shapes that hold the most open at once), the areas of all components add up to the ink, and
// each component is one the plain model finds, with its box, its pixel count and its first
// pixel. Run under each row scan target (GLYPHRANK_ISA), as CI runs every test.
#include "components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "model.h"
#include "pages.h"
#include "pgm_reader.h"
#include "support.h"

namespace {

// What tells a component apart: its first pixel, its box and its pixel count.
using Found = std::tuple<std::int64_t, int, int, int, int, long long>;

std::vector<Found> by_labeling(const std::string& file, std::int64_t& ink) {
    InkBits bits;
    PgmHeader header;
    std::istringstream in(file);
    PgmReader().read(in, header, bits);
    std::vector<Found> found;
    ink = 0;
    Components components;
    components.label(bits,
                     [&](const CompleteComponent& c) {
                         const Extent& box = c.box;
                         ink += box.area;
                         found.emplace_back(c.seed, box.min_x, box.min_y, box.max_x, box.max_y,
                                            box.area);
                         // The first run holds the first pixel, in the box's first row.
                         EXPECT_EQ(c.seed / std::max(bits.width, 1), box.min_y);
                         EXPECT_LE(c.first_run.first, c.seed % bits.width);
                         EXPECT_GT(c.first_run.end, c.seed % bits.width);
                     },
                     {});
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<Found> by_model(const std::string& file, std::int64_t& ink) {
    const model::Image image = model::read_image(file);
    ink = std::count(image.pixels.begin(), image.pixels.end(), 0);
    std::vector<Found> found;
    model::for_each_component(image, [&](const model::Component& pixels) {
        const model::Box box = model::bounding_box(pixels);
        std::int64_t first = INT64_MAX;
        for (const auto& [x, y] : pixels) {
            first = std::min(first, std::int64_t{y} * image.width + x);
        }
        found.emplace_back(first, box.left, box.top, box.right, box.bottom,
                           static_cast<long long>(pixels.size()));
    });
    std::sort(found.begin(), found.end());
    return found;
}

// The areas of all components add up to the ink, and the components are the model's.
void expect_the_models(const std::string& file) {
    std::int64_t labeled_ink = 0;
    std::int64_t model_ink = 0;
    const std::vector<Found> labeled = by_labeling(file, labeled_ink);
    const std::vector<Found> expected = by_model(file, model_ink);
    ASSERT_EQ(labeled_ink, model_ink) << "the areas add up to the ink";
    ASSERT_EQ(labeled.size(), expected.size());
    ASSERT_TRUE(labeled == expected);  // no megabyte-long diff on failure
}

TEST(Components, AddUpToTheInkAndAreTheModelsOnGeneratedPages) {
    std::mt19937 random(41);
    struct Kind {
        const char* name;
        int chances;  // of ink in a hundred, for noise
    };
    for (int round = 0; round < 300; ++round) {
        // Narrow (packed rows), around a word, and wide; now and then past a piece of a row.
        const int widths[] = {1, 2, 5, 31, 63, 64, 65, 127, 200, 700};
        int width = widths[random() % std::size(widths)];
        if (round % 50 == 0) width = 4096 * 64 + 70;
        const int height = round % 50 == 0 ? 3 : 1 + static_cast<int>(random() % 90);
        std::string raster;
        switch (round % 6) {
            case 0:
                raster = test::checkerboard(width, height);
                break;
            case 1:
                raster = test::stripes(width, height);
                break;
            case 2:
                raster = test::dots(width, height);
                break;
            default: {
                const int chances = std::array<int, 3>{8, 45, 85}[round % 3];
                raster = test::drawn(width, height, [&](int, int) {
                    return static_cast<int>(random() % 100) < chances;
                });
            }
        }
        // Now and then a raster cut short, its last row too.
        std::string file = test::pgm(width, height, raster);
        if (random() % 8 == 0) file.resize(file.size() - random() % (raster.size() + 1));
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", round " +
                     std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(expect_the_models(file));
    }
}

// Rows so wide and so full of runs that a row's spans and those of the row above do not fit
// side by side in the span buffer: the row is written over the spans above that the walk has
// passed, and where it catches up with the walk, those not passed move. Rows of few runs among
// rows of many leave spans above that no run reaches, passed and written over, whose sets are
// complete; runs that reach two spans at once leave the walk's place behind what was reached.
TEST(Components, RowsThatShareTheSpanBufferAreTheModels) {
    const int width = 240000;  // past what two rows of a page can need side by side
    using Rule = bool (*)(int x);
    const Rule rules[] = {
        [](int x) { return x % 2 == 0; },  // a run every other column
        [](int x) { return x % 2 == 1; },  // the same, shifted by one
        [](int x) { return x % 8 == 0; },  // few runs: most spans unreached
        [](int x) { return x < 90000 ? x % 8 == 0 : x % 2 == 1; },   // few, then many
        [](int x) { return x < 150000 ? x % 2 == 0 : x % 16 < 3; },  // many, then runs of three
        [](int x) { return x % 4 != 3; },                            // runs of three reaching two
        [](int x) { return x > 120000 && x % 2 == 0; },              // half a row of nothing above
        [](int) { return false; },
    };
    std::mt19937 random(23);
    for (int round = 0; round < 12; ++round) {
        const int height = 8;
        std::vector<int> chosen;
        for (int y = 0; y < height; ++y) {
            chosen.push_back(static_cast<int>(random() % std::size(rules)));
        }
        const std::string raster =
            test::drawn(width, height, [&](int x, int y) { return rules[chosen[y]](x); });
        std::string trace = "rules";
        for (const int rule : chosen) trace.append(" ").append(std::to_string(rule));
        SCOPED_TRACE(trace);
        const std::string file = test::pgm(width, height, raster);
        ASSERT_NO_FATAL_FAILURE(expect_the_models(file));
    }
}

// Literal pages aimed at one edge rule each, as (box, area) of every component.
TEST(Components, KeepTheEdgeRules) {
    struct Case {
        const char* name;
        int width;
        std::vector<const char*> rows;
        std::size_t components;
    };
    const Case cases[] = {
        {"column_0_not_entered_from_column_1", 4, {"....", "....", ".#..", "##.."}, 2},
        {"row_0_not_entered_from_row_1", 6, {"..#.#.", "..###.", "......"}, 2},
        {"row_0_reaches_down_into_row_1", 3, {"#..", ".#.", "..."}, 1},
        {"diagonal_touch_joins_inside", 6, {"......", "......", "......", "...#..", "....#."}, 1},
        {"row_0_along_row_0", 5, {"#####", ".....", "#.#.#"}, 4},
        {"all_ink_one_head", 7, {"#######", "#######", "#######"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string raster;
        for (const char* row : c.rows) raster += test::raster({row});
        const std::string file = test::pgm(c.width, static_cast<int>(c.rows.size()), raster);
        std::int64_t ink = 0;
        std::int64_t model_ink = 0;
        const std::vector<Found> labeled = by_labeling(file, ink);
        EXPECT_EQ(labeled, by_model(file, model_ink));
        EXPECT_EQ(ink, model_ink);
        EXPECT_EQ(labeled.size(), c.components);
    }
}

}  // namespace
