// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Broken, hostile and pathological input through the built binary: the exact output and exit
// status, silence on standard error, and an address-space cap far below what headers claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "model.h"
#include "pages.h"
#include "support.h"

namespace {

// Far below what the headers here claim, and above what the program needs.
constexpr unsigned long CAP_MB = 64;

// Shapes that are legitimate and expensive, at small sizes; their large sizes are timed in the
// benchmark.
std::string shape_raster(const std::string& shape, int w, int h) {
    std::string r(static_cast<size_t>(w) * h, '\xff');
    auto set = [&](int x, int y) {
        if (x >= 0 && x < w && y >= 0 && y < h) r[static_cast<size_t>(y) * w + x] = '\0';
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (shape == "solid") set(x, y);
            if (shape == "dots" && x % 2 == 0 && y % 2 == 0) set(x, y);
            if (shape == "diagonals" && (x + y) % 6 == 0) set(x, y);
            if (shape == "antidiagonals" && (x - y + h) % 6 == 0) set(x, y);
            const int ring = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            if (shape == "rings" && ring % 2 == 0) set(x, y);
            if (shape == "letters" && x % 5 != 4 && y % 6 != 5 && (x % 5 == 0 || y % 6 == 0)) {
                set(x, y);  // the same little corner shape, over and over
            }
        }
    }
    return r;
}

// A page of isolated dots on every other row and column: width * height / 4 components.
std::string dots_page(int width, int height) {
    return test::pgm(width, height, test::dots(width, height));
}

class Hostile : public testing::Test {
  protected:
    test::TempDir dir;
    std::map<std::string, std::string> files;  // what the model sees

    std::string add(const std::string& name, const std::string& bytes) {
        const std::string path = dir.write(name, bytes);
        files[path] = bytes;
        return path;
    }

    // Runs a list of the one image under a cap of cap_mb.
    test::RunResult run_capped(const std::string& image, const std::string& k,
                               const std::string& min_area, unsigned long cap_mb,
                               unsigned long output_cap = test::OUTPUT_CAP) {
        test::RunOptions capped;
        capped.memory_cap_mb = cap_mb;
        capped.file_size_cap = output_cap;
        return test::run_glyphrank({dir.write("list.txt", image), k, min_area}, capped);
    }

    // Runs the list under the cap and compares with the model.
    void expect_as_model(const std::string& list_text, const std::string& k,
                         const std::string& min_area) {
        const std::string list = add("list.txt", list_text);
        const model::Outcome expected = model::run(files, list, k, min_area);
        test::RunOptions capped;
        capped.memory_cap_mb = CAP_MB;
        const test::RunResult actual = test::run_glyphrank({list, k, min_area}, capped);
        EXPECT_EQ(actual.status, expected.status);
        EXPECT_EQ(actual.out, expected.out);
        EXPECT_EQ(actual.err, "");
    }
};

TEST_F(Hostile, BrokenHeadersGiveNoPixelsOrOnlyWhatTheFileHolds) {
    const std::string ink(30, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"claims_40000x50000", "P5\n40000 50000\n255\n" + ink, 0, std::string(30, '0') + "\n"},
        {"claims_46341x46341", "P5\n46341 46341\n255\n" + ink, 1, ""},
        {"claims_65536x65536", "P5\n65536 65536\n255\n" + ink, 1, ""},
        {"claims_2147483647x1", "P5\n2147483647 1\n255\n" + ink, 0, std::string(30, '0') + "\n"},
        {"negative_width", "P5\n-30 1\n255\n" + ink, 1, ""},
        {"negative_height", "P5\n30 -1\n255\n" + ink, 1, ""},
        {"zero_width", "P5\n0 1\n255\n" + ink, 1, ""},
        {"zero_height", "P5\n30 0\n255\n" + ink, 1, ""},
        {"width_beyond_32_bits", "P5\n4294967326 1\n255\n" + ink, 1, ""},
        {"height_beyond_32_bits", "P5\n30 4294967297\n255\n" + ink, 1, ""},
        {"first_line_of_100", std::string(100, 'P') + "\n30 1\n255\n" + ink, 1, ""},
        {"first_line_of_4000", std::string(4000, 'P') + "\n30 1\n255\n" + ink, 1, ""},
        {"only_P5", "P5", 1, ""},
        {"empty", "", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::RunResult result =
            run_capped(dir.write("image.pgm", c.bytes), "1", "0", CAP_MB);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(Hostile, RandomBytesAndMangledImages) {
    std::mt19937 random(99);
    std::string list;
    for (int i = 0; i < 40; ++i) {
        std::string bytes(1 + random() % 3000, '\0');
        for (char& c : bytes) c = static_cast<char>(random() % 256);
        if (i % 2 == 1) {
            const int width = 1 + static_cast<int>(random() % 60);
            const int height = 1 + static_cast<int>(random() % 60);
            bytes = test::pgm(width, height, bytes);
        }
        std::string name = "noise";  // built by += : GCC 12 warns wrongly on "noise" + std::string
        name += std::to_string(i);
        list += add(name, bytes) + "\n";
    }
    for (const char* k : {"1", "7", "2147483647"}) expect_as_model(list, k, "0");
}

TEST_F(Hostile, ListsThatNameOddThings) {
    const std::string good = add("good.pgm", test::dot_and_pair());
    const std::string self = (dir.path() / "list.txt").string();
    std::string list = dir.path().string() + "\n/dev/null\n" + self + "\n" +
                       (dir.path() / "does-not-exist").string() + "\n" + good + "\n";
    expect_as_model(list, "2", "0");

    std::string repeated;
    for (int i = 0; i < 500; ++i) repeated += good + (i % 7 ? " " : "\n");
    expect_as_model(repeated, "500", "0");  // 500 dots, then 500 pairs
    expect_as_model(repeated, "501", "0");
    expect_as_model(repeated, "1001", "0");  // no glyph
}

TEST_F(Hostile, ListOfNoiseOrOfOneHugeName) {
    const std::string good = add("good.pgm", test::dot_and_pair());
    std::mt19937 random(5);
    std::string noise(20000, '\0');
    for (char& c : noise) c = static_cast<char>(random() % 256);
    expect_as_model(noise + "\n" + good, "1", "0");
    expect_as_model(std::string(8000, 'x') + "\n" + good, "2", "0");
}

TEST_F(Hostile, HugeRankAndNegativeAreaOnAManyComponentPage) {
    // 160 x 160 of isolated dots: 6400 glyphs "0", every one kept.
    const std::string page = add("dots.pgm", dots_page(160, 160));
    expect_as_model(page, "2147483647", "-2147483648");
    expect_as_model(page, "6400", "-2147483648");
    expect_as_model(page + " " + page, "12800", "-99999999999");
}

// Pages of isolated dots under an address-space cap: four million glyphs, every one kept, need
// far more than 100 MB and end the run with status 3, silently; a million glyphs "0" held all at
// once need some 60 MB, but cut within the page the run needs its runs and a few hundred glyphs.
TEST_F(Hostile, PagesOfDotsUnderACap) {
    if (!test::memory_caps_apply()) GTEST_SKIP() << "no address-space cap in this build";
    struct Case {
        const char* name;
        int side;
        const char* k;
        const char* min_area;
        unsigned long cap_mb;
        int status;
        const char* out;
    };
    const Case cases[] = {
        {"every_glyph_kept_out_of_memory", 4000, "2147483647", "-1", 100, 3, ""},
        {"cut_while_read", 2000, "100", "0", 40, 0, "0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = dir.write("dots.pgm", dots_page(c.side, c.side));
        const test::RunResult result = run_capped(page, c.k, c.min_area, c.cap_mb);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

// Memory follows the components open at once, not the image: images whose rows hold thousands
// of runs of components that stay open (a checkerboard, one component but for its edges;
// stripes), and a column of millions of rows, under a cap far below what holding all their runs
// would take (4.5 or 5 million runs, at some 28 bytes each).
TEST_F(Hostile, MemoryFollowsTheOpenComponentsNotTheImage) {
    if (!test::memory_caps_apply()) GTEST_SKIP() << "no address-space cap in this build";
    const int side = 3000;
    const std::string checkerboard = test::checkerboard(side, side);
    const std::string stripes = test::stripes(side, side);
    const int rows = 5000000;
    struct Case {
        const char* name;
        std::string image;
        const char* k;
        int status;
        std::string out;
    };
    const std::string stripe = std::string(side, '0') + "\n";
    const Case cases[] = {
        // Row 0 and column 0 hold single pixels of their own; the rest is one component.
        {"checkerboard", test::pgm(side, side, checkerboard), "1", 0, "0\n"},
        {"stripes", test::pgm(side, side, stripes), "1", 0, stripe},
        {"stripes_last", test::pgm(side, side, stripes), "1500", 0, stripe},
        {"stripes_past_the_last", test::pgm(side, side, stripes), "1501", 1, ""},
        {"column", test::pgm(1, rows, std::string(rows, '\0')), "1", 0,
         std::string(rows, '0') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::RunResult result = run_capped(dir.write("image.pgm", c.image), c.k, "0", 48);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.out == c.out);  // no megabyte-long diff on failure
        EXPECT_EQ(result.err, "");
    }
}

// The bound the README states, 1.1 times the raster, 32 bytes a column and 12 a row, plus
// 8 MB, as an address-space cap, on the shapes that hold the most open at once for their width:
// two rows of vertical dominoes (a head of row 0 and a set it takes, for every other column;
// their slots a little more than 64 MiB, which doubling arrays would round up to 128),
// vertical stripes (a head and the set it waits for, for every other column, row after row;
// three rows of them so wide that a row's runs fill the run buffer of its pieces),
// and a column of dots beside column 0 (a head that takes a set every other row, whose first
// pixels it packs: there a bound of 4 bytes a row holds too).
TEST_F(Hostile, MemoryHoldsItsBoundOnTheWidestShapes) {
    if (!test::memory_caps_apply()) GTEST_SKIP() << "no address-space cap in this build";
    const auto columns = test::stripes;
    const int tall = 2000000;
    std::string dotted;
    for (int y = 0; y < tall; ++y)
        dotted += y % 2 == 0 ? std::string("\0\xff", 2) : std::string(2, '\0');
    std::string column_glyph = "01";
    for (int y = 1; y < tall; ++y) column_glyph += y % 2 == 0 ? "01" : "00";
    struct Case {
        const char* name;
        int width;
        int height;
        std::string raster;
        std::string out;
        double row_bytes;
    };
    const Case cases[] = {
        {"dominoes", 2800000, 2, columns(2800000, 2), "00\n", 12},
        {"stripes", 1000000, 8, columns(1000000, 8), "00000000\n", 12},
        {"three_rows_of_stripes", 700000, 3, columns(700000, 3), "000\n", 12},
        {"dots_beside_column_0", 2, tall, dotted, column_glyph + "\n", 12},
        {"dots_beside_column_0_packed", 2, tall, dotted, column_glyph + "\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double bytes =
            1.1 * static_cast<double>(c.raster.size()) + 32.0 * c.width + c.row_bytes * c.height;
        const auto cap = static_cast<unsigned long>(bytes / (1 << 20)) + 1 + 8;
        const test::RunResult result = run_capped(
            dir.write("image.pgm", test::pgm(c.width, c.height, c.raster)), "1", "0", cap);
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.out == c.out);  // no megabyte-long diff on failure
        EXPECT_EQ(result.err, "");
    }
}

// Writing a glyph holds no more than an eighth of its box a few times over, and runs that
// nothing continues are complete at once: a checkerboard's glyph at MIN_AREA 1 (the head of
// (0, 0) with the inner pixels it takes, 4.5 million runs: 54 MB at 12 bytes each), a row of a
// million dots (row 0: heads of their own) and one of a million dots in an inner row, all under a
// cap far below what their runs or one record each would take. A sparse glyph in a large box
// keeps its few runs rather than a picture of the box: a diagonal line across 8000 x 8000
// pixels, 96 KB of runs where the picture would take 8 MB (17 MB in all here, 25 with it).
TEST_F(Hostile, GlyphsAndRowsOfDotsStayWithinTheirBounds) {
    if (!test::memory_caps_apply()) GTEST_SKIP() << "no address-space cap in this build";
    const int side = 3000;
    const std::string checkerboard = test::checkerboard(side, side);
    // The smallest glyph of more than one pixel, by the model.
    std::vector<std::string> larger =
        model::glyphs(model::read_image(test::pgm(side, side, checkerboard)), 1);
    std::sort(larger.begin(), larger.end());
    ASSERT_FALSE(larger.empty());
    const int wide = 2000000;
    std::string dots(static_cast<size_t>(wide), '\xff');
    for (int x = 0; x < wide; x += 2) dots[static_cast<size_t>(x)] = '\0';
    const std::string blank(static_cast<size_t>(wide), '\xff');
    const int line = 8000;
    std::string diagonal(static_cast<size_t>(line) * line, '\xff');
    std::string diagonal_glyph(static_cast<size_t>(line) * line, '1');
    for (int i = 0; i < line; ++i) {
        diagonal[static_cast<size_t>(i) * line + i] = '\0';
        diagonal_glyph[static_cast<size_t>(i) * line + i] = '0';
    }
    struct Case {
        const char* name;
        std::string image;
        const char* min_area;
        std::string out;
        unsigned long cap_mb;
    };
    const Case cases[] = {
        {"checkerboard_glyph", test::pgm(side, side, checkerboard), "1", larger.front() + "\n", 48},
        {"row_0_of_dots", test::pgm(wide, 1, dots), "0", "0\n", 48},
        {"inner_row_of_dots", test::pgm(wide, 3, blank + dots + blank), "0", "0\n", 48},
        {"diagonal_line", test::pgm(line, line, diagonal), "0", diagonal_glyph + "\n", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::RunResult result =
            run_capped(dir.write("image.pgm", c.image), "1", c.min_area, c.cap_mb, c.out.size());
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.out == c.out);  // no megabyte-long diff on failure
        EXPECT_EQ(result.err, "");
    }
}

// A page with a dark ragged border and rows of small letter-like blocks inside it: the border
// is one glyph as large as the page that sorts before every letter.
std::string bordered_page(std::mt19937& random, int width, int height) {
    std::string raster(static_cast<size_t>(width) * height, '\xff');
    auto ink = [&](int x, int y) { raster[static_cast<size_t>(y) * width + x] = '\0'; };
    for (int y = 0; y < height; ++y) {
        const int left = 10 + static_cast<int>(random() % 12);
        const int right = 10 + static_cast<int>(random() % 12);
        for (int x = 0; x < left; ++x) ink(x, y);
        for (int x = width - right; x < width; ++x) ink(x, y);
    }
    for (int x = 0; x < width; ++x) {
        const int top = 10 + static_cast<int>(random() % 12);
        const int bottom = 10 + static_cast<int>(random() % 12);
        for (int y = 0; y < top; ++y) ink(x, y);
        for (int y = height - bottom; y < height; ++y) ink(x, y);
    }
    for (int y = 40; y + 12 < height - 40; y += 20) {
        for (int x = 40; x + 8 < width - 40; x += 11) {
            const int shape = static_cast<int>(random() % 4);
            for (int dy = 0; dy < 12; ++dy) {
                for (int dx = 0; dx < 8; ++dx) {
                    if (dy == 0 || dx == shape || dy == 11 - shape) ink(x + dx, y + dy);
                }
            }
        }
    }
    return test::pgm(width, height, raster);
}

TEST_F(Hostile, BorderedPagesWithALargeRankStaySmall) {
    std::mt19937 random(31);
    const std::string bytes = bordered_page(random, 600, 800);
    const std::string page = dir.write("bordered.pgm", bytes);
    const int copies = 100;
    std::string list_text;
    for (int i = 0; i < copies; ++i) list_text += page + "\n";
    const std::string list = dir.write("list.txt", list_text);

    // The model, once for the page: every copy adds the same glyphs.
    const std::vector<std::string> once = model::glyphs(model::read_image(bytes), 4);
    std::vector<std::string> all;
    for (int i = 0; i < copies; ++i) all.insert(all.end(), once.begin(), once.end());
    std::sort(all.begin(), all.end());

    // Held as text, the 100 borders among the 1000 smallest glyphs would take 48 MB.
    test::RunOptions capped;
    capped.memory_cap_mb = 32;
    for (const int k : {1000, 150, 3}) {
        SCOPED_TRACE(k);
        const test::RunResult result = test::run_glyphrank({list, std::to_string(k), "4"}, capped);
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.out == all[k - 1] + "\n");  // no megabyte-long diff on failure
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(Hostile, PathologicalButValidImages) {
    for (const char* shape : {"solid", "dots", "diagonals", "antidiagonals", "rings", "letters"}) {
        SCOPED_TRACE(shape);
        files.clear();
        const std::string page = add("shape.pgm", test::pgm(97, 61, shape_raster(shape, 97, 61)));
        for (const char* k : {"1", "5", "40", "300"}) expect_as_model(page, k, "0");
        expect_as_model(page + " " + page, "77", "1");
    }
}

}  // namespace
