// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The PGM reader and the glyph extraction, on literal images, and process_image with a rank
// small enough for the list to be cut within an image.
#include "image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "model.h"
#include "support.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Reader

struct ReadCase {
    const char* name;
    std::string file;
    int width;
    int height;          // rows held
    std::string pixels;  // the raster bytes the image holds
};

// An image's runs of ink, row by row, as (row, first, end) read back from its bits.
struct HeldRun {
    int row;
    int first;
    int end;
    bool operator==(const HeldRun&) const = default;
};

std::vector<HeldRun> runs_held(const ImageColor& image) {
    std::vector<HeldRun> held;
    for (int y = 0; y < image.height(); ++y) {
        std::vector<RowRun> runs;
        const std::size_t count = image.ink().row_runs(y, runs);
        for (std::size_t i = 0; i < count; ++i) held.push_back({y, runs[i].first, runs[i].end});
    }
    return held;
}

// Where an image holds ink, as pixel indices.
std::vector<long long> ink_held(const ImageColor& image) {
    std::vector<long long> ink;
    for (const HeldRun& run : runs_held(image)) {
        for (int x = run.first; x < run.end; ++x) {
            ink.push_back(static_cast<long long>(run.row) * image.width() + x);
        }
    }
    return ink;
}

std::vector<long long> zero_bytes(const std::string& bytes) {
    std::vector<long long> ink;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') ink.push_back(static_cast<long long>(i));
    }
    return ink;
}

std::string bytes(int count, char value) {
    return std::string(static_cast<size_t>(count), value);
}

using namespace std::string_literals;
const std::string six = "\x01\x00\x02\xff\x00\x7f"s;

std::vector<ReadCase> read_cases() {
    using namespace std::string_literals;
    return {
        {"header_on_three_lines", "P5\n3 2\n255\n"s + six, 3, 2, six},
        {"dimensions_on_separate_lines", "P5\n3\n2\n255\n"s + six, 3, 2, six},
        {"dimensions_after_blanks_and_tabs", "P5\n \t3\t 2 \n 255\n"s + six, 3, 2, six},
        {"max_value_above_255_is_still_one_byte", "P5\n3 2\n65535\n"s + six, 3, 2, six},
        {"trailing_bytes_ignored", "P5\n3 2\n255\n"s + six + "xyz", 3, 2, six},
        {"any_first_line_is_the_magic", "hello\n3 2\n255\n"s + six, 3, 2, six},
        {"first_line_of_99_characters", bytes(99, 'P') + "\n3 2\n255\n" + six, 3, 2, six},
        {"first_line_of_100_characters", bytes(100, 'P') + "\n3 2\n255\n" + six, 0, 0, ""},
        {"one_line_header", "P5 3 2 255\n"s + six, 0, 0, ""},
        {"comment_after_magic", "P5\n# scanner\n3 2\n255\n"s + six, 0, 0, ""},
        {"empty_file", "", 0, 0, ""},
        {"only_magic", "P5", 0, 0, ""},
        {"only_magic_line", "P5\n", 0, 0, ""},
        {"zero_width", "P5\n0 2\n255\n"s + six, 0, 0, ""},
        {"zero_height", "P5\n3 0\n255\n"s + six, 3, 0, ""},
        {"negative_width", "P5\n-3 2\n255\n"s + six, -3, 0, ""},
        {"negative_height", "P5\n3 -2\n255\n"s + six, 3, 0, ""},
        {"width_beyond_32_bits", "P5\n99999999999 2\n255\n"s + six, INT_MAX, 0, ""},
        {"height_beyond_32_bits", "P5\n1 99999999999\n255\n"s + six, 1, 0, ""},
        {"product_beyond_32_bits", "P5\n46341 46341\n255\n"s + six, 46341, 0, ""},
        {"product_65536_squared", "P5\n65536 65536\n255\n"s + six, 65536, 0, ""},
        {"failure_at_max_value", "P5\n3 2\nmax\n"s + six, 3, 0, ""},
        {"no_byte_after_max_value", "P5\n3 2\n255", 3, 0, ""},
        {"raster_cut_inside_a_row", "P5\n3 3\n255\n"s + six.substr(0, 4), 3, 2, six.substr(0, 4)},
        {"raster_cut_at_a_row_end", "P5\n3 3\n255\n"s + six, 3, 2, six},
        {"huge_claim_few_bytes", "P5\n40000 50000\n255\n"s + bytes(30, '\0'), 40000, 1,
         bytes(30, '\0')},
        {"widest_row_few_bytes", "P5\n2147483647 1\n255\n"s + six, INT_MAX, 1, six},
        {"plain_pgm_reads_as_text_bytes", "P2\n3 2\n255\n0 0 0\n0 0 0\n", 3, 2, "0 0 0\n"},
    };
}

class ReadPgm : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadPgm, HoldsTheInkTheFileSupplies) {
    const ReadCase& c = GetParam();
    std::istringstream in(c.file);
    const ImageColor image(in);
    EXPECT_EQ(image.width(), c.width);
    EXPECT_EQ(image.height(), c.height);
    EXPECT_EQ(image.size(), static_cast<int>(c.pixels.size()));
    EXPECT_EQ(ink_held(image), zero_bytes(c.pixels));
}

INSTANTIATE_TEST_SUITE_P(Headers, ReadPgm, testing::ValuesIn(read_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs that cross the scan's 64-byte blocks, the bits' words and the reader's chunks come out
// whole.
TEST(ReadPgmRuns, LongRunsCrossBlocksAndChunks) {
    const int width = 300000;
    std::string row(width, '\x80');
    for (int x = 100; x < 150000; ++x) row[x] = '\0';     // crosses many blocks and a chunk
    for (int x = 262142; x < 262146; ++x) row[x] = '\0';  // straddles the second chunk end
    row[width - 1] = '\0';                                // the last byte of the raster
    std::istringstream in(test::pgm(width, 1, row));
    const ImageColor image(in);
    EXPECT_EQ(runs_held(image),
              (std::vector<HeldRun>{{0, 100, 150000}, {0, 262142, 262146}, {0, width - 1, width}}));
}

// Rows of 1000 bytes put the second chunk's first byte, 131072, at column 72 of row 131: inside
// a 64-byte block of the row, so one block of the scan spans two reads; and no row starts on
// a word of the bits' stream but every eighth.
TEST(ReadPgmRuns, RunsCrossAChunkEndInsideABlock) {
    const int width = 1000;
    const int height = 140;
    std::string raster(static_cast<size_t>(width) * height, '\x80');
    for (int x = 60; x <= 90; ++x) raster[131 * width + x] = '\0';    // across byte 131072
    for (int x = 990; x < 1000; ++x) raster[131 * width + x] = '\0';  // to the row's end
    for (int x = 0; x < 5; ++x) raster[132 * width + x] = '\0';       // column 0 of the next
    std::istringstream in(test::pgm(width, height, raster));
    const ImageColor image(in);
    EXPECT_EQ(runs_held(image),
              (std::vector<HeldRun>{{131, 60, 91}, {131, 990, 1000}, {132, 0, 5}}));
}

// The fill's view of a row: the runs near some columns, each whole but cut at a limit column
// and at the row's end.
TEST(InkBits, RunsNearColumnsAreWholeAndCutAtTheLimit) {
    // Rows of 100 bits: rows start anywhere in a word.
    std::string raster(100 * 3, '\xff');
    for (int x = 0; x < 80; ++x) raster[100 + x] = '\0';    // row 1: 0..79
    for (int x = 90; x < 100; ++x) raster[100 + x] = '\0';  // and 90..99, to the row's end
    for (int x = 0; x < 100; ++x) raster[200 + x] = '\0';   // row 2 whole: not row 1's
    std::istringstream in(test::pgm(100, 3, raster));
    const ImageColor image(in);
    std::vector<RowRun> runs;
    runs_near(image.ink(), 1, 70, 95, 1, runs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 1);  // cut at the limit, column 1
    EXPECT_EQ(runs[0].end, 80);
    EXPECT_EQ(runs[1].first, 90);
    EXPECT_EQ(runs[1].end, 100);  // not on into row 2
    runs.clear();
    runs_near(image.ink(), 1, 82, 88, 0, runs);
    EXPECT_TRUE(runs.empty());
}

TEST(ReadPgmFields, KeepsMagicAndMaxValue) {
    std::istringstream in("P5\n3 2\n65535\n" + six);
    const ImageColor image(in);
    EXPECT_STREQ(image.header().magic, "P5");
    EXPECT_EQ(image.header().max_value, 65535);
}

TEST(ReadPgmFields, AFileThatFailsEarlyKeepsNothingOfTheImageBefore) {
    ImageColor image;
    std::istringstream first("P5\n3 2\n65535\n" + six);
    image.read_pgm(first);
    std::istringstream empty("");
    image.read_pgm(empty);
    EXPECT_STREQ(image.header().magic, "");
    EXPECT_EQ(image.header().max_value, 0);
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.size(), 0);
}

TEST(ReadPgmFields, StreamIsLeftAfterTheRaster) {
    std::istringstream in("P5\n3 2\n255\n" + six + "rest");
    const ImageColor image(in);
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "rest");
}

// ---------------------------------------------------------------------------------------------
// Extraction

struct ExtractCase {
    const char* name;
    std::vector<const char*> rows;
    int min_area;
    std::vector<std::string> glyphs;  // in the order found
};

std::vector<ExtractCase> extract_cases() {
    return {
        {"no_ink", {"....", "...."}, -1, {}},
        {"single_pixel_min_0", {".....", "..#..", "....."}, 0, {"0"}},
        {"single_pixel_min_1", {".....", "..#..", "....."}, 1, {}},
        {"single_pixel_min_negative", {".....", "..#..", "....."}, -5, {"0"}},
        {"solid_2x2", {".....", ".##..", ".##..", "....."}, 0, {"0000"}},
        {"corner_touch", {"......", "......", "......", "...#..", "....#.", "......"}, 0, {"0110"}},
        {"ring_with_dot",
         {".........", ".........", "..#####..", "..#...#..", "..#.#.#..", "..#...#..", "..#####..",
          "........."},
         0,
         {"0000001110011100111000000", "0"}},
        {"area_equal_to_minimum_dropped", {"....", ".###", "...."}, 3, {}},
        {"area_one_above_minimum_kept", {"....", ".###", "...."}, 2, {"000"}},
        {"column_0_not_entered_from_column_1",
         {"....", "....", ".#..", "##..", "...."},
         0,
         {"00", "0"}},
        {"column_0_enters_column_1", {"....", "....", "....", "##..", "...."}, 0, {"00"}},
        {"column_0_reaches_down_right", {"....", "#...", ".#..", "...."}, 0, {"0110"}},
        {"column_1_does_not_reach_down_left", {"....", ".#..", "#...", "...."}, 0, {"0", "0"}},
        {"row_0_reaches_down_left_from_column_2", {"..#.", ".#..", "...."}, 0, {"1001"}},
        {"row_0_not_entered_from_row_1", {"..#.#.", "..###.", "......"}, 0, {"011000", "0"}},
        {"solid_image_from_the_corner", {"###", "###", "###"}, 0, {"000000000"}},
        {"chessboard", {"#.#.", ".#.#", "#.#.", ".#.#"}, 0, {"0111101011011010", "0", "0"}},
        {"single_row", {"##.##"}, 0, {"00", "00"}},
        {"single_column", {"#", "#", ".", "#", "#"}, 0, {"00", "00"}},
        {"blocks_2x3_and_3x2_read_alike",
         {"##....", "##.###", "##.###", "......"},
         0,
         {"000000", "000000"}},
        {"other_components_inside_the_box_are_ones",
         {"......", ".#....", ".#..#.", ".#....", ".####.", "......"},
         0,
         {"0111011101110000", "0"}},
        {"diagonal_joins_through_the_interior",
         {".....", ".#.#.", "..#..", ".#...", "....."},
         0,
         {"010101011"}},
        // The head of column 0 takes the inner pixel beside it; the fill of that pixel looks
        // at the rows above and below but takes no more of column 0.
        {"fill_stays_out_of_column_0", {"....", "#...", "##..", "#...", "...."}, 0, {"010001"}},
        // A head of column 0 below a set it does not take: the set came first.
        {"column_0_head_below_an_earlier_set",
         {"....", ".##.", "#...", "#...", "...."},
         0,
         {"00", "00"}},
        // Heads that take many sets, each set a dot: a run of row 0 those below it, at once,
        // and column 0 those beside it.
        {"a_head_of_row_0_takes_many_sets",
         {".#######################.", "..#.#.#.#.#.#.#.#.#.#.#..", "........................."},
         0,
         {"0000000000000000000000010101010101010101010101"}},
        {"a_head_of_column_0_takes_many_sets",
         {"#..", "#..", "##.", "#..", "##.", "#..", "##.", "#..", "##.", "#..", "##.", "#..", "##.",
          "#..", "##."},
         0,
         {"010100010001000100010001000100"}},
    };
}

// A candidate list that keeps every glyph with its component's first pixel.
struct EveryGlyph {
    std::vector<std::pair<std::int64_t, std::string>> found;
    bool ranked() const { return false; }
    const Glyph& bound() const { return none; }
    std::size_t cuts() const { return 0; }
    bool keeps_equal(std::int64_t) const { return true; }
    void add(const Glyph& glyph, const Extent&, std::int64_t seed) {
        found.push_back({seed, glyph.text()});
    }
    Glyph none;
};

// The glyphs of one image in the row-major order of their components' first pixels.
std::vector<std::string> glyphs_found(ImageColor& image, int min_area) {
    EveryGlyph every;
    image.process_image(every, min_area);
    std::sort(every.found.begin(), every.found.end());
    std::vector<std::string> texts;
    for (const auto& [seed, text] : every.found) texts.push_back(text);
    return texts;
}

class ProcessImage : public testing::TestWithParam<ExtractCase> {};

TEST_P(ProcessImage, FindsGlyphsInScanOrder) {
    const ExtractCase& c = GetParam();
    const int width = static_cast<int>(std::string(c.rows.front()).size());
    const int height = static_cast<int>(c.rows.size());
    std::string raster;
    for (const char* row : c.rows) raster += test::raster({row});
    std::istringstream in(test::pgm(width, height, raster));
    ImageColor image(in);
    EXPECT_EQ(glyphs_found(image, c.min_area), c.glyphs);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ProcessImage, testing::ValuesIn(extract_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessImageEdges, ImageWithoutPixelsYieldsNothing) {
    for (const std::string file : {"", "P5\n0 0\n255\n", "P5\n4 0\n255\n", "P5\n0 4\n255\n"}) {
        std::istringstream in(file);
        ImageColor image(in);
        EXPECT_TRUE(glyphs_found(image, -1).empty()) << file;
    }
}

TEST(ProcessImageEdges, ShortRasterLeavesTheRestBackground) {
    // 4 x 4 claimed, one and a half rows supplied: only the ink supplied counts.
    std::istringstream in(test::pgm(4, 4, test::raster({"#..#", "#."})));
    ImageColor image(in);
    EXPECT_EQ(glyphs_found(image, 0), (std::vector<std::string>{"00", "0"}));
}

TEST(ProcessImageEdges, SixteenBitSamplesAreTwoPixelsEach) {
    // 4 x 2 samples of two bytes, the first one black: its two bytes are two ink pixels.
    std::istringstream in("P5\n4 2\n65535\n" + std::string(2, '\0') + std::string(14, '\xff'));
    ImageColor image(in);
    EXPECT_EQ(glyphs_found(image, 0), (std::vector<std::string>{"00"}));
}

TEST(ProcessImageEdges, AppendsAfterEarlierGlyphs) {
    std::istringstream in(test::pgm(3, 1, test::raster({"#.#"})));
    ImageColor image(in);
    Shortlist candidates(INT32_MAX - 1);
    candidates.add(Glyph::from_text("0110"));
    PlainCandidates plain(candidates);
    image.process_image(plain, 0);
    EXPECT_EQ(test::texts(candidates.glyphs()), (std::vector<std::string>{"0110", "0", "0"}));
}

// Pages judged against a ranked list: a component is turned away by its first row when that
// row already sorts after the bound, so the first row must be whole.
TEST(ProcessImageEdges, AComponentIsJudgedByItsWholeFirstRow) {
    struct Case {
        const char* name;
        std::vector<const char*> rows;
        const char* glyph;  // of rank 1
    };
    const Case cases[] = {
        // The V above completes first and sets the bound; the U's first row is two runs that
        // join only in its last row: read whole, 0110 is a prefix of the bound, and the U
        // (011001100000) comes before it (01101001).
        {"u_below_a_v",
         {"..........", "..#..#....", "...##.....", "..........", "..#..#....", "..#..#....",
          "..####....", ".........."},
         "011001100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string raster;
        for (const char* row : c.rows) raster += test::raster({row});
        std::istringstream in(test::pgm(static_cast<int>(std::string(c.rows.front()).size()),
                                        static_cast<int>(c.rows.size()), raster));
        ImageColor image(in);
        Shortlist candidates(0);
        PlainCandidates plain(candidates);
        image.process_image(plain, 0);
        candidates.settle();
        ASSERT_NE(candidates.glyph_of_rank(), nullptr);
        EXPECT_EQ(candidates.glyph_of_rank()->text(), c.glyph);
    }
}

TEST(ProcessImageEdges, RankedWithWhatCameBeforeWhenTheAnswerIsAskedFor) {
    // Exactly k + 1 glyphs before the image, not in order: the largest is not at position k.
    std::istringstream in(test::pgm(3, 3, test::raster({"...", ".#.", ".#."})));
    ImageColor image(in);
    Shortlist candidates(1);  // k = 1: keep the two smallest
    candidates.add(Glyph::from_text("1"));
    candidates.add(Glyph::from_text("0"));
    PlainCandidates plain(candidates);
    image.process_image(plain, 0);
    candidates.settle();
    ASSERT_EQ(candidates.glyphs().size(), 2u);
    EXPECT_EQ(candidates.glyph_of_rank()->text(), "00");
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
        std::vector<std::string> expected = model::glyphs(model::read_image(file), 0);
        ASSERT_GT(expected.size(), 256u);  // more than one cut's worth
        std::sort(expected.begin(), expected.end());

        const std::int32_t k = static_cast<std::int32_t>(random() % 12);
        std::istringstream in(file);
        ImageColor image(in);
        Shortlist candidates(k);
        PlainCandidates plain(candidates);
        image.process_image(plain, 0);
        candidates.settle();
        ASSERT_EQ(candidates.glyphs().size(), static_cast<std::size_t>(k) + 1);
        EXPECT_EQ(candidates.glyph_of_rank()->text(), expected[k]) << "round " << round;
    }
}

// The list is cut by what is added, never by image: many small pages, each adding a glyph or
// two, and blank pages between them, cost no more cuts than the glyphs they add call for.
TEST(ProcessImage, PagesCostNoCutsOfTheirOwn) {
    std::mt19937 random(23);
    const std::int32_t k = 499;
    Shortlist candidates(k);
    PlainCandidates plain(candidates);
    const std::string blank = test::pgm(40, 40, std::string(1600, '\xff'));
    std::size_t added = 0;
    for (int page = 0; page < 3000; ++page) {
        std::string raster(64, '\xff');
        for (char& byte : raster) {
            if (random() % 100 < 30) byte = '\0';
        }
        const std::string file = test::pgm(8, 8, raster);
        added += model::glyphs(model::read_image(file), 0).size();
        for (const std::string* bytes : {&file, &blank}) {
            std::istringstream in(*bytes);
            ImageColor image(in);
            image.process_image(plain, 0);
        }
    }
    const std::size_t cuts = candidates.cuts();
    EXPECT_GE(cuts, 2u);  // the list was cut while the pages were read
    EXPECT_LE(cuts, added / (k + 1) + 2);
    candidates.settle();
    EXPECT_LE(candidates.cuts(), cuts + 1);
}

}  // namespace
