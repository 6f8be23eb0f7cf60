// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The fills that find a complete component's pixels again: each takes exactly the component's
// inner set, whatever the shape, and the painting fill does so with a queue far too small for
// the shape, through its sweeps.
#include "fills.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model.h"
#include "pages.h"
#include "pgm_reader.h"
#include "support.h"

namespace {

// A raster with its first row and column blank, so that every component is one inner set.
struct Shape {
    const char* name;
    int width;
    int height;
    std::string raster;
};

// Ink where ink(x, y) says, but in row 0 and column 0.
std::string drawn(int width, int height, const std::function<bool(int, int)>& ink) {
    return test::drawn(width, height, [&](int x, int y) { return x > 0 && y > 0 && ink(x, y); });
}

// A tree of thin strokes whose branches end at the same distance from its middle: the fill's
// frontier holds every branch at once.
void h_tree(std::string& raster, int width, int cx, int cy, int size) {
    if (size < 2) return;
    const auto ink = [&](int x, int y) { raster[static_cast<std::size_t>(y) * width + x] = '\0'; };
    for (int x = cx - size; x <= cx + size; ++x) ink(x, cy);
    for (int y = cy - size; y <= cy + size; ++y) {
        ink(cx - size, y);
        ink(cx + size, y);
    }
    for (const int dx : {-size, size}) {
        for (const int dy : {-size, size}) h_tree(raster, width, cx + dx, cy + dy, size / 2);
    }
}

std::vector<Shape> shapes() {
    std::vector<Shape> all;
    std::string tree(130 * 130, '\xff');
    h_tree(tree, 130, 65, 65, 32);
    all.push_back({"h_tree", 130, 130, tree});
    // A comb: one bar with teeth that hang down, and teeth that go up from another bar.
    all.push_back({"combs", 90, 40, drawn(90, 40, [](int x, int y) {
                       return y == 20 || (x % 2 == 1 && (y < 20 || y > 30)) || (y == 38 && x < 80);
                   })});
    // A spiral: every turn changes the direction the fill must go in.
    all.push_back({"spiral", 61, 61, drawn(61, 61, [](int x, int y) {
                       const int ring = std::min(std::min(x, y), std::min(60 - x, 60 - y));
                       if (ring % 2 == 0) return !(x == ring + 1 && y == ring) && ring < 30;
                       return x == ring && y == ring + 1;
                   })});
    all.push_back(
        {"checkerboard", 70, 50, drawn(70, 50, [](int x, int y) { return (x + y) % 2; })});
    std::mt19937 random(5);
    all.push_back({"noise", 80, 80, drawn(80, 80, [&](int, int) { return random() % 5 < 3; })});
    return all;
}

InkBits bits_of(const Shape& shape) {
    InkBits bits;
    PgmHeader header;
    std::istringstream in(test::pgm(shape.width, shape.height, shape.raster));
    PgmReader().read(in, header, bits);
    return bits;
}

// The picture of the component's box, row by row, '0' for a painted pixel.
std::string text_of(const BoxPicture& picture) {
    std::string text;
    for (std::int64_t i = 0; i < picture.length(); ++i) {
        text += (picture.words()[i / 64] >> (i % 64) & 1) != 0 ? '0' : '1';
    }
    return text;
}

class PaintingFill : public testing::TestWithParam<std::size_t> {};

// Every component of each shape painted from its first pixel, with a queue of GetParam() runs:
// the picture is the component's glyph, and its bits are taken, no others.
TEST_P(PaintingFill, TakesExactlyTheSetWhateverItsQueue) {
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        InkBits bits = bits_of(shape);
        model::Image image = model::read_image(test::pgm(shape.width, shape.height, shape.raster));
        std::int64_t left = std::count(shape.raster.begin(), shape.raster.end(), '\0');
        int components = 0;
        model::for_each_component(image, [&](const model::Component& component) {
            const model::Box box = model::bounding_box(component);
            BoxPicture picture;
            picture.start(box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1);
            std::deque<FilledRun> queue;
            paint_inner_set(bits, component.front().first, component.front().second, queue, picture,
                            GetParam());
            EXPECT_TRUE(queue.empty());
            ASSERT_EQ(text_of(picture), model::glyph_of(component));
            left -= static_cast<std::int64_t>(component.size());
            ++components;
        });
        EXPECT_GT(components, 0);
        std::int64_t held = 0;  // the bits of ink no fill took
        for (std::int32_t y = 0; y < bits.height; ++y) {
            std::vector<RowRun> runs;
            for (std::size_t i = 0, n = bits.row_runs(y, runs); i < n; ++i)
                held += runs[i].end - runs[i].first;
        }
        EXPECT_EQ(held, 0);
        EXPECT_EQ(left, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Queues, PaintingFill, testing::Values(1, 2, 7, 4096));

// A meander of 16 bars in a box of 61 x 60 pixels, four columns apart and joined at the top
// and the bottom in turn, and a dot between its first two bars, which keeps the box from
// holding the set's ink alone: a sweep follows one turn, so the set needs more sweeps than
// the small fill makes.
Shape meander() {
    return {"meander", 64, 64, drawn(64, 64, [](int x, int y) {
                if (x > 61 || y > 60) return false;
                if (x == 3 && y == 30) return true;  // the dot
                const int bar = (x - 1) / 4;
                if ((x - 1) % 4 == 0) return true;
                // Between bar and bar + 1: joined at the bottom after an even bar, else the top.
                return bar < 15 && y == (bar % 2 == 0 ? 60 : 1);
            })};
}

// The fill of a small set finds exactly the set, or leaves it to the next fill where it winds
// through its box: never part of it.
TEST(SmallSetFill, FindsTheWholeSetOrLeavesIt) {
    std::vector<Shape> all = shapes();
    all.push_back(meander());
    // A ring with a dot inside: other ink in the box, found in a few sweeps.
    all.push_back({"ring", 20, 20, drawn(20, 20, [](int x, int y) {
                       const bool edge = x == 3 || x == 15 || y == 3 || y == 15;
                       return (edge && x >= 3 && x <= 15 && y >= 3 && y <= 15) ||
                              (x == 9 && y == 9);
                   })});
    for (const Shape& shape : all) {
        SCOPED_TRACE(shape.name);
        const InkBits bits = bits_of(shape);
        model::Image image = model::read_image(test::pgm(shape.width, shape.height, shape.raster));
        int found = 0;
        int left = 0;
        model::for_each_component(image, [&](const model::Component& component) {
            const model::Box box = model::bounding_box(component);
            const int columns = box.right - box.left + 1;
            const int rows = box.bottom - box.top + 1;
            if (columns > SMALL_BOX || rows > SMALL_BOX) return;
            std::uint64_t set[SMALL_BOX];
            if (!find_small_set(bits, component.front().first, component.front().second,
                                static_cast<std::int32_t>(component.size()), box.left, box.top,
                                columns, rows, set)) {
                ++left;
                return;
            }
            std::string text;
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < columns; ++x) text += (set[y] >> x & 1) != 0 ? '0' : '1';
            }
            EXPECT_EQ(text, model::glyph_of(component));
            ++found;
        });
        if (std::string(shape.name) == "meander") {
            EXPECT_EQ(left, 1);  // the meander, not the dot
        }
        if (std::string(shape.name) == "ring") {
            EXPECT_EQ(found, 2);
        }
    }
}

}  // namespace
