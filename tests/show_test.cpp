// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank-show, the built binary: its line and picture against glyphrank and the model, the
// first occurrence of equal glyphs, the PBM and PNG files decoded back, failures to write them,
// and its usage.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "generate.h"
#include "model.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using test::names_in;
using test::read_file;

test::RunResult run_show(const std::vector<std::string>& args, test::RunOptions options = {}) {
    options.program = GLYPHRANK_SHOW_BINARY;
    return test::run_glyphrank(args, options);
}

// What the program printed, taken apart.
struct Shown {
    std::vector<std::string> header;  // NAME X Y WIDTH HEIGHT AREA
    std::vector<std::string> picture;
};

Shown parse(const std::string& out) {
    Shown shown;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) shown.header.push_back(field);
    while (std::getline(lines, line)) shown.picture.push_back(line);
    return shown;
}

// The picture read back row by row, '#' as '0' and '.' as '1'.
std::string as_glyph(const std::vector<std::string>& picture) {
    std::string text;
    for (const std::string& row : picture) {
        for (const char c : row) text += c == '#' ? '0' : c == '.' ? '1' : '?';
    }
    return text;
}

std::vector<std::string> header_of(const model::Occurrence& o) {
    return {o.name,
            std::to_string(o.box.left),
            std::to_string(o.box.top),
            std::to_string(o.box.right - o.box.left + 1),
            std::to_string(o.box.bottom - o.box.top + 1),
            std::to_string(o.area)};
}

// On the differential cases: the same status as glyphrank, the picture reads back as its
// line, and the header names the first component in list order whose glyph that is.
TEST(Show, AgreesWithGlyphrankAndTheModel) {
    std::mt19937 random(71);
    const test::TempDir dir;
    int shown = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const test::GeneratedRun run = test::generate_run(random, dir, round);
        const std::vector<std::string> args = {run.list, run.k, run.min_area};
        const test::RunResult line = test::run_glyphrank(args);
        const test::RunResult result = run_show(args);
        ASSERT_EQ(result.status, line.status);
        if (line.status != 0) {
            EXPECT_EQ(result.out, "");
            EXPECT_NE(result.err, "");
            continue;
        }
        // Nothing on standard error but notes on images that add nothing.
        std::istringstream notes(result.err);
        for (std::string note; std::getline(notes, note);) {
            EXPECT_EQ(note.rfind("glyphrank-show: ", 0), 0u) << note;
        }
        const Shown parts = parse(result.out);
        const std::string glyph = line.out.substr(0, line.out.size() - 1);
        model::Occurrence first;
        ASSERT_TRUE(
            model::first_occurrence(run.files, run.list, std::stoll(run.min_area), glyph, first));
        ASSERT_EQ(parts.header, header_of(first));
        ASSERT_EQ(parts.picture.size(), static_cast<std::size_t>(std::stoi(parts.header[4])));
        for (const std::string& row : parts.picture) {
            ASSERT_EQ(row.size(), static_cast<std::size_t>(std::stoi(parts.header[3])));
        }
        ASSERT_EQ(as_glyph(parts.picture), glyph);
        ++shown;
    }
    EXPECT_GT(shown, 200);
}

// Three pages sharing glyphs: a dot on each, a bar on the first two, and the list names the
// third page first. Every rank of a dot or a bar shows the one of the page named first; so does
// a list that can be read only once.
TEST(Show, EqualGlyphsShowTheirFirstOccurrence) {
    const test::TempDir dir;
    const std::string a =
        dir.write("a.pgm", test::pgm(6, 3, test::raster({"......", ".#.###", "......"})));
    const std::string b =
        dir.write("b.pgm", test::pgm(6, 3, test::raster({"......", "###.#.", "..#..."})));
    const std::string c =
        dir.write("c.pgm", test::pgm(6, 3, test::raster({"....#.", "......", "###..."})));
    const std::string list_text = c + "\n" + a + "\n" + b + "\n";
    const std::string list = dir.write("list.txt", list_text);
    // Glyphs: c "0" then "000"; a "0" then "000"; b "000110" then "0". Sorted: three dots, two
    // bars, then b's hook.
    for (const char* k : {"1", "2", "3"}) {  // the dots: c's first
        const Shown dot = parse(run_show({list, k, "0"}).out);
        EXPECT_EQ(dot.header, (std::vector<std::string>{c, "4", "0", "1", "1", "1"})) << k;
    }
    for (const char* k : {"4", "5"}) {  // the bars: c's
        const Shown bar = parse(run_show({list, k, "0"}).out);
        EXPECT_EQ(bar.header, (std::vector<std::string>{c, "0", "2", "3", "1", "3"})) << k;
        EXPECT_EQ(bar.picture, (std::vector<std::string>{"###"}));
    }

    const std::string fifo = (dir.path() / "list.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo) << list_text; });
    const Shown from_fifo = parse(run_show({fifo, "5", "0"}).out);
    writer.join();
    EXPECT_EQ(from_fifo.header, (std::vector<std::string>{c, "0", "2", "3", "1", "3"}));
}

// Components are judged as they complete, not in the order of their first pixels: on this
// page the bar in column 0 (a head) waits for the long bar beside it, which starts earlier
// but is no part of it, while the equal bar further right is done. With K = 1 the first bar
// found becomes the bound at once; the earlier one, equal to it, must still be shown.
TEST(Show, EqualGlyphsJudgedOutOfOrderShowTheFirst) {
    const test::TempDir dir;
    // The first bar in column 0, the long one beside it, the equal bar further right.
    // clang-format off
    const std::string pixels = test::raster({
        "........",
        "........",
        "........",
        "........",
        ".#......",
        "##......",
        "##...#..",
        "##...#..",
        ".#...#..",
        ".#......",
        ".#......",
        "........",
    });
    // clang-format on
    const std::string page = dir.write("page.pgm", test::pgm(8, 12, pixels));
    const std::string list = dir.write("list.txt", page + "\n");
    const test::RunResult result = run_show({list, "1", "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Shown bar = parse(result.out);
    EXPECT_EQ(bar.header, (std::vector<std::string>{page, "0", "5", "1", "3", "3"}));
    EXPECT_EQ(bar.picture, (std::vector<std::string>{"#", "#", "#"}));
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const {
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

Decoded decode_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Decoded decoded;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return decoded;
    image.format = PNG_FORMAT_RGB;
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) == 0) return {};
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    return decoded;
}

const Rgb WHITE{255, 255, 255};
const Rgb GREY{150, 150, 150};
const Rgb RED{214, 39, 40};
const Rgb BLUE{31, 119, 180};
const Rgb DARK_BLUE{8, 48, 107};  // a mark over ink

bool is_mark(const Rgb& colour) {
    return colour == BLUE || colour == DARK_BLUE;
}

// Where lines of marks leave an edge of the picture: the positions along that edge.
std::vector<int> marks_along(const Decoded& view, bool rows, bool far_edge) {
    std::vector<int> at;
    const int length = rows ? view.height : view.width;
    for (int i = 0; i < length; ++i) {
        const int edge = far_edge ? (rows ? view.width : view.height) - 1 : 0;
        if (is_mark(rows ? view.at(edge, i) : view.at(i, edge))) at.push_back(i);
    }
    return at;
}

// A 60 x 50 page: a ring (the glyph shown) with a dot inside, a bar beside it, the ring 20
// pixels from the top and 5 from the left, so that the crop is cut on the left only.
TEST(Show, PicturesHoldTheRightPixelsInTheRightPlaces) {
    const test::TempDir dir;
    std::string raster(60 * 50, '\xff');
    const auto ink = [&](int x, int y) { raster[static_cast<std::size_t>(y) * 60 + x] = '\0'; };
    for (int i = 0; i < 7; ++i) {
        ink(5 + i, 20);
        ink(5 + i, 26);
        ink(5, 20 + i);
        ink(11, 20 + i);
    }
    ink(8, 23);                                // inside the ring: other ink in the box
    for (int x = 15; x < 25; ++x) ink(x, 40);  // a bar in the crop
    const std::string page = dir.write("page.pgm", test::pgm(60, 50, raster));
    const std::string list = dir.write("list.txt", page);
    const std::string pbm = (dir.path() / "ring.pbm").string();
    const std::string png = (dir.path() / "ring.png").string();
    // Glyphs of more than one pixel: the bar, ten "0", sorts before the ring, "00000000111110..."
    const std::string scaled = (dir.path() / "scaled.png").string();
    const std::string whole = (dir.path() / "page.png").string();
    const test::RunResult result =
        run_show({"--pbm", pbm, "--png", png, "--scale", "1", "--margin", "16", list, "2", "1"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(parse(result.out).header,
              (std::vector<std::string>{page, "5", "20", "7", "7", "24"}));

    // The PBM: the box, a bit a pixel, black for the ring's pixels only.
    const std::string bytes = read_file(pbm);
    ASSERT_EQ(bytes.substr(0, 7), "P4\n7 7\n");
    ASSERT_EQ(bytes.size(), 7u + 7u);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool black = (static_cast<unsigned char>(bytes[7 + y]) >> (7 - x) & 1) != 0;
            const bool ring = y == 0 || y == 6 || x == 0 || x == 6;
            EXPECT_EQ(black, ring) << x << "," << y;
        }
    }

    // The PNG: columns 0..27 (the margin cut at the page's left edge), rows 4..42.
    const Decoded picture = decode_png(png);
    ASSERT_EQ(picture.width, 28);
    ASSERT_EQ(picture.height, 39);
    const auto at_page = [&](int x, int y) { return picture.at(x, y - 4); };
    EXPECT_EQ(at_page(5, 20), RED);
    EXPECT_EQ(at_page(11, 26), RED);
    EXPECT_EQ(at_page(8, 23), GREY);   // the dot: other ink
    EXPECT_EQ(at_page(7, 22), WHITE);  // inside the ring
    EXPECT_EQ(at_page(15, 40), GREY);  // the bar
    EXPECT_EQ(at_page(4, 19), BLUE);   // the frame, just outside the box
    EXPECT_EQ(at_page(12, 27), BLUE);
    EXPECT_EQ(at_page(4, 23), BLUE);
    EXPECT_EQ(at_page(0, 4), WHITE);

    // The default scale: the box's longer side 7 pixels, so 29 PNG pixels a page pixel (203);
    // a margin of 2 pixels, the frame within it.
    ASSERT_EQ(run_show({"--png", scaled, "--margin", "2", list, "2", "1"}).status, 0);
    const Decoded big = decode_png(scaled);
    ASSERT_EQ(big.width, 11 * 29);
    ASSERT_EQ(big.height, 11 * 29);
    const auto at_scaled = [&](int x, int y) {
        return big.at((x - 3) * 29 + 14, (y - 18) * 29 + 14);
    };
    EXPECT_EQ(at_scaled(5, 20), RED);
    EXPECT_EQ(at_scaled(8, 23), GREY);
    EXPECT_EQ(at_scaled(7, 22), WHITE);
    EXPECT_EQ(at_scaled(4, 19), BLUE);
    EXPECT_EQ(big.at(29, 29), BLUE);  // the frame's page pixel (4, 19), whole, no smoothing
    EXPECT_EQ(big.at(57, 57), BLUE);
    EXPECT_EQ(big.at(28, 28), WHITE);

    // The default margin around a glyph this small: 61 pixels, so that the close-up shows 128
    // page pixels either way, cut at the page's edges (the whole page here), at the scale
    // that fits a screen.
    const std::string around = (dir.path() / "around.png").string();
    ASSERT_EQ(run_show({"--png", around, list, "2", "1"}).status, 0);
    const Decoded wide = decode_png(around);
    EXPECT_EQ(wide.width, 60 * (1024 / (7 + 2 * 61)));
    EXPECT_EQ(wide.height, 50 * (1024 / (7 + 2 * 61)));

    // The whole page: small enough to be itself, the box framed a few pixels off it.
    ASSERT_EQ(run_show({"--page-png", whole, list, "2", "1"}).status, 0);
    const Decoded view = decode_png(whole);
    ASSERT_EQ(view.width, 60);
    ASSERT_EQ(view.height, 50);
    EXPECT_EQ(view.at(5, 20), RED);
    EXPECT_EQ(view.at(15, 40), GREY);
    EXPECT_EQ(view.at(0, 0), WHITE);
    EXPECT_EQ(view.at(5 - 5, 20 - 5), BLUE);   // the frame's outer corner
    EXPECT_EQ(view.at(11 + 4, 26 + 4), BLUE);  // its inner corner, two pixels in
    EXPECT_EQ(view.at(11 + 3, 26 + 3), WHITE);
}

// A page too large for a screen is reduced by a whole factor, a block of pixels showing its
// strongest colour: the component's single pixels stay red. On a page of any size the mark is
// found by its lines alone: from each of the four edges two rows or columns of marks, which
// cross at the component, and ink under them shows darker.
TEST(Show, APageViewIsReducedAndItsMarkFoundAtAnySize) {
    struct Case {
        int width, height, x, y;  // the page; where a dot of three pixels in a row starts
        int view_width, view_height;
    };
    for (const Case& c :
         {Case{3000, 2000, 1000, 1500, 1000, 667}, Case{847, 1096, 600, 90, 847, 1096}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const test::TempDir dir;
        std::string raster(static_cast<std::size_t>(c.width) * c.height, '\xff');
        for (int x = c.x; x < c.x + 3; ++x)
            raster[static_cast<std::size_t>(c.y) * c.width + x] = '\0';
        // A column of other ink, far from the dot, that a line of the mark crosses.
        const int column = c.x > c.width / 2 ? 5 : c.width - 6;
        for (int y = 0; y < c.height; ++y) {
            raster[static_cast<std::size_t>(y) * c.width + column] = '\0';
        }
        const std::string list =
            dir.write("list.txt", dir.write("page.pgm", test::pgm(c.width, c.height, raster)));
        const std::string whole = (dir.path() / "page.png").string();
        ASSERT_EQ(run_show({"--page-png", whole, list, "1", "2"}).status, 0);
        const Decoded view = decode_png(whole);
        ASSERT_EQ(view.width, c.view_width);
        ASSERT_EQ(view.height, c.view_height);
        const int factor = c.width / c.view_width;
        EXPECT_EQ(view.at(c.x / factor, c.y / factor), RED);

        const std::vector<int> across = marks_along(view, true, false);
        const std::vector<int> down = marks_along(view, false, false);
        ASSERT_EQ(across.size(), 2u);
        ASSERT_EQ(down.size(), 2u);
        EXPECT_EQ(across[1], across[0] + 1);
        EXPECT_EQ(down[1], down[0] + 1);
        EXPECT_EQ(marks_along(view, true, true), across);
        EXPECT_EQ(marks_along(view, false, true), down);
        EXPECT_LE(std::abs(across[0] - c.y / factor), 1);
        EXPECT_LE(std::abs(down[0] - (c.x + 1) / factor), 1);
        const Rgb crossed = view.at(column / factor, across[0]);
        EXPECT_EQ(crossed, DARK_BLUE);
        EXPECT_EQ(view.at(column / factor, across[0] > 10 ? 3 : view.height - 3), GREY);
    }
}

// A frame just outside the box, over ink that runs along it (a table's border, not touching
// the component), shows that ink: darker where the frame covers it.
TEST(Show, TheCropFrameShowsTheInkItCovers) {
    const test::TempDir dir;
    std::string raster(30 * 30, '\xff');
    const auto ink = [&](int x, int y) { raster[static_cast<std::size_t>(y) * 30 + x] = '\0'; };
    for (int y = 10; y < 15; ++y) ink(10, y);  // an L in the box 10..12 x 10..14
    ink(11, 14);
    ink(12, 14);
    for (int y = 0; y < 13; ++y) ink(13, y);  // the border, in the frame's column down to row 12
    const std::string list =
        dir.write("list.txt", dir.write("page.pgm", test::pgm(30, 30, raster)));
    const std::string png = (dir.path() / "crop.png").string();
    // Glyphs of more than 6 pixels: the border, all "0", sorts first.
    ASSERT_EQ(run_show({"--png", png, "--scale", "1", "--margin", "3", list, "2", "6"}).status, 0);
    const Decoded crop = decode_png(png);  // columns 7..15, rows 7..17
    ASSERT_EQ(crop.width, 9);
    ASSERT_EQ(crop.height, 11);
    const auto at_page = [&](int x, int y) { return crop.at(x - 7, y - 7); };
    EXPECT_EQ(at_page(10, 10), RED);
    EXPECT_EQ(at_page(13, 8), GREY);        // the border above the frame
    EXPECT_EQ(at_page(13, 9), DARK_BLUE);   // the frame's corner, over the border
    EXPECT_EQ(at_page(13, 12), DARK_BLUE);  // the frame over the border's end
    EXPECT_EQ(at_page(13, 13), BLUE);       // the frame alone
    EXPECT_EQ(at_page(9, 12), BLUE);
}

// A file that cannot be written: status 2, one line naming the file and the reason, and no
// file, temporary or half-written, left behind.
TEST(Show, WriteFailuresLeaveNoFile) {
    const test::TempDir dir;
    // A solid block: its PBM and PNG are far larger than the cap, the message is not.
    const std::string list = dir.write(
        "list.txt", dir.write("block.pgm", test::pgm(2000, 40, std::string(2000 * 40, '\0'))));
    const std::string missing = (dir.path() / "missing" / "glyph.pbm").string();
    test::RunResult result = run_show({"--pbm", missing, list, "1", "0"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "glyphrank-show: cannot write " + missing + ": No such file or directory\n");

    for (const char* option : {"--pbm", "--png"}) {
        SCOPED_TRACE(option);
        const std::string file = (dir.path() / "glyph").string();
        test::RunOptions capped;
        capped.file_size_cap = 120;
        result = run_show({option, file, list, "1", "0"}, capped);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "glyphrank-show: cannot write " + file + ": File too large\n");
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"block.pgm", "list.txt"}));
    }
}

// The files asked for are written all or none: a failure in any leaves every other file as it
// was, and says which were written all the same where one went straight to a device first.
TEST(Show, OutputsAreWrittenAllOrNone) {
    const test::TempDir dir;
    for (const char* name : {"letter.pgm", "notice.pgm", "invoice.pgm", "pages.txt"}) {
        fs::copy_file(fs::path(GLYPHRANK_EXAMPLES) / name, dir.path() / name);
    }
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--pbm", "ok.pbm", "--png", "nodir/x.png"},
         "cannot write nodir/x.png: No such file or directory\n"},
        {{"--pbm", "ok.pbm", "--page-png", "/dev/full"},
         "cannot write /dev/full: No space left on device\n"},
        {{"--png", "ok.png", "--pbm", "/dev/null", "--page-png", "/dev/full"},
         "cannot write /dev/full: No space left on device\nglyphrank-show: /dev/null was "
         "written\n"},
        // A name with a line end and a tab, quoted onto one line.
        {{"--pbm", "ok.pbm", "--png", "no\ndir/x\t.png"},
         "cannot write 'no'$'\\n''dir/x'$'\\t''.png': No such file or directory\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"pages.txt", "10", "4"});
        SCOPED_TRACE(args[1] + " " + args[3]);
        test::RunOptions here;
        here.cwd = dir.path().string();
        const test::RunResult result = run_show(args, here);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "glyphrank-show: " + c.err);
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"invoice.pgm", "letter.pgm",
                                                                  "notice.pgm", "pages.txt"}));
    }
}

// --pbm and --png onto standard output, by any name that resolves to it, when it is a file
// opened by the shell: the picture goes into that file after what is there and before what
// follows, as with a pipe; the file is not replaced.
TEST(Show, PicturesOntoStandardOutputGoIntoWhatItIs) {
    const test::TempDir dir;
    dir.write("a.pgm", test::dot_and_pair());
    dir.write("list.txt", "a.pgm");  // named as the header shows it
    const std::string out = (dir.path() / "out").string();
    const std::string shown = "a.pgm\t0\t0\t1\t1\t1\n#\n";
    const std::string pbm = "P4\n1 1\n\x80";
    fs::create_symlink("/proc/thread-self/fd/1", dir.path() / "link");
    for (const char* option : {"--pbm", "--png"}) {
        for (const char* name : {"/dev/stdout", "/proc/thread-self/fd/1", "link"}) {
            for (const char* script :
                 {"echo header > \"$3\"; \"$0\" $1 \"$4\" \"$2\" 1 0 >> \"$3\"",
                  "{ echo header; \"$0\" $1 \"$4\" \"$2\" 1 0; echo after; } > \"$3\""}) {
                SCOPED_TRACE(std::string(option) + " " + name + ": " + script);
                test::RunOptions shell;
                shell.program = "/bin/sh";
                shell.cwd = dir.path().string();
                const test::RunResult result = test::run_glyphrank(
                    {"-c", script, GLYPHRANK_SHOW_BINARY, option, "list.txt", out, name}, shell);
                ASSERT_EQ(result.status, 0) << result.err;
                const std::string bytes = read_file(out);
                const bool after = std::string(script).find("after") != std::string::npos;
                ASSERT_EQ(bytes.rfind("header\n", 0), 0u);
                const std::string tail = shown + (after ? "after\n" : "");
                ASSERT_GE(bytes.size(), 7 + tail.size());
                EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
                const std::string picture = bytes.substr(7, bytes.size() - 7 - tail.size());
                if (std::string(option) == "--pbm") {
                    EXPECT_EQ(picture, pbm);
                } else {
                    EXPECT_EQ(picture.substr(1, 3), "PNG");
                }
            }
        }
    }
}

// An output that is an input of the run (the list, an image, by a link too, or an image that
// is missing under the same name) is refused before anything is written: the input stays, and
// neither the other files nor the header appear. As a user who may write the directory, a file
// that user may not write stays too.
TEST(Show, OutputsNeverTakeAnInputOrAFileTheUserMayNotWrite) {
    const test::TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);  // writable by all, no sticky bit
    for (const char* name : {"letter.pgm", "notice.pgm", "invoice.pgm", "pages.txt"}) {
        fs::copy_file(fs::path(GLYPHRANK_EXAMPLES) / name, dir.path() / name);
    }
    fs::create_symlink("letter.pgm", dir.path() / "link.pgm");
    const std::string letter = read_file(dir.path() / "letter.pgm");
    const std::string pages = read_file(dir.path() / "pages.txt");
    dir.write("later.txt", "letter.pgm\nnew.pgm\n");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--pbm", "letter.pgm", "--png", "out.png", "pages.txt"},
         "cannot write letter.pgm: the list names it as an image, letter.pgm"},
        {{"--png", "out.png", "--pbm", "link.pgm", "pages.txt"},
         "cannot write link.pgm: the list names it as an image, letter.pgm"},
        {{"--page-png", "pages.txt", "pages.txt"}, "cannot write pages.txt: it is the list"},
        {{"--pbm", "new.pgm", "later.txt"},
         "cannot write new.pgm: the list names it as an image, new.pgm"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"10", "4"});
        SCOPED_TRACE(args.front() + " " + args[1]);
        test::RunOptions here;
        here.cwd = dir.path().string();
        const test::RunResult result = run_show(args, here);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // After the notes on images read before it, if any.
        const std::string told = "glyphrank-show: " + c.err + "\n";
        ASSERT_GE(result.err.size(), told.size());
        EXPECT_EQ(result.err.substr(result.err.size() - told.size()), told);
        EXPECT_EQ(read_file(dir.path() / "letter.pgm"), letter);
        EXPECT_EQ(read_file(dir.path() / "pages.txt"), pages);
        EXPECT_EQ(names_in(dir.path()),
                  (std::vector<std::string>{"invoice.pgm", "later.txt", "letter.pgm", "link.pgm",
                                            "notice.pgm", "pages.txt"}));
    }

    // An output that names a descriptor open on an input: on the list, on an image, and
    // standard output opened on an image without cutting it.
    for (const char* script :
         {"exec 3<>letter.pgm; exec \"$0\" --pbm /dev/fd/3 pages.txt 10 4",
          "exec 3<>pages.txt; exec \"$0\" --png /proc/self/fd/3 pages.txt 10 4",
          "exec \"$0\" --pbm - pages.txt 10 4 1<>letter.pgm"}) {
        SCOPED_TRACE(script);
        test::RunOptions shell;
        shell.program = "/bin/sh";
        shell.cwd = dir.path().string();
        const test::RunResult result =
            test::run_glyphrank({"-c", script, GLYPHRANK_SHOW_BINARY}, shell);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("cannot write "), std::string::npos) << result.err;
        EXPECT_EQ(read_file(dir.path() / "letter.pgm"), letter);
        EXPECT_EQ(read_file(dir.path() / "pages.txt"), pages);
    }

    const std::string locked = dir.write("locked.pbm", "old\n");
    fs::permissions(locked, fs::perms(0444));
    test::RunOptions unprivileged;
    unprivileged.cwd = dir.path().string();
    unprivileged.launcher = test::as_unprivileged_user();
    const test::RunResult result =
        run_show({"--pbm", "locked.pbm", "pages.txt", "10", "4"}, unprivileged);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "glyphrank-show: cannot write locked.pbm: Permission denied\n");
    EXPECT_EQ(read_file(locked), "old\n");
}

// --scale is bounded where it is read, and a margin of any size is cut at the page's edges:
// no arithmetic on either can overflow, and a PNG past the largest this program writes is
// refused, told, before anything is written.
TEST(Show, ScalesAndMarginsOfAnySize) {
    const test::TempDir dir;
    const std::string list = dir.write("list.txt", dir.write("a.pgm", test::dot_and_pair()));
    const std::string png = (dir.path() / "a.png").string();
    test::RunResult result = run_show({"--png", png, "--margin", "2147483647", list, "2", "0"});
    EXPECT_EQ(result.status, 0) << result.err;
    const Decoded whole = decode_png(png);
    EXPECT_EQ(whole.width, 4);  // the whole page, a page pixel a pixel
    EXPECT_EQ(whole.height, 3);
    fs::remove(png);
    result = run_show({"--png", png, "--scale", "2147483647", list, "2", "0"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind("glyphrank-show: --scale wants a whole number from 1 to 1024, not "
                               "'2147483647'\n",
                               0),
              0u);
    const std::string pbm = (dir.path() / "a.pbm").string();
    const std::string wide = dir.write(
        "wide.txt",
        dir.write("wide.pgm",
                  test::pgm(40, 3, std::string(40, '\xff') + '\0' + std::string(79, '\xff'))));
    result = run_show(
        {"--pbm", pbm, "--png", png, "--scale", "1024", "--margin", "100", wide, "1", "0"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "glyphrank-show: not writing " + png +
                  ": a PNG of 40960 x 3072 pixels is larger than the 16384 a side this program "
                  "writes; a smaller --scale or --margin makes one\n");
    EXPECT_FALSE(fs::exists(png));
    EXPECT_FALSE(fs::exists(pbm));
}

// --png reads the image again for the page around the box: an image that no longer holds the
// box is told, status 2, and no PNG is written. Here the image is a FIFO that gives a smaller
// image the second time it is opened, and the list a FIFO that ends only once the program has
// closed the first: its writer holds the image open past the first image until a write fails,
// so that the two images cannot run together.
TEST(Show, AnImageChangedSinceItWasReadIsTold) {
    const test::TempDir dir;
    const std::string image = (dir.path() / "page.fifo").string();
    const std::string list = (dir.path() / "list.fifo").string();
    ASSERT_EQ(mkfifo(image.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(list.c_str(), 0600), 0);
    const std::string png = (dir.path() / "page.png").string();
    std::signal(SIGPIPE, SIG_IGN);  // a write to a FIFO its reader has closed fails instead
    std::promise<void> first_read;
    std::thread list_writer([&] {
        const int fd = ::open(list.c_str(), O_WRONLY);
        const std::string names = image + "\n";
        EXPECT_EQ(::write(fd, names.data(), names.size()), static_cast<ssize_t>(names.size()));
        first_read.get_future().wait();
        ::close(fd);
    });
    std::thread image_writer([&] {
        const std::string first = test::pgm(
            6, 6, test::raster({"......", "......", "......", "...##.", "...##.", "......"}));
        const std::string second = test::pgm(2, 2, test::raster({"..", ".."}));
        int fd = ::open(image.c_str(), O_WRONLY);
        EXPECT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
        while (::write(fd, "\n", 1) == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(fd);
        first_read.set_value();
        // The program opens the page again, or fails the test rather than hang it: a writer's
        // open that finds no reader fails at once where it does not wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            fd = ::open(image.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (fd < 0 && std::chrono::steady_clock::now() < deadline);
        ASSERT_GE(fd, 0) << "the page was not read again";
        fcntl(fd, F_SETFL, 0);
        EXPECT_EQ(::write(fd, second.data(), second.size()), static_cast<ssize_t>(second.size()));
        ::close(fd);
    });
    const test::RunResult result = run_show({"--png", png, list, "1", "0"});
    list_writer.join();
    image_writer.join();
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "glyphrank-show: " + image + " changed since it was read\n");
    EXPECT_FALSE(fs::exists(png));
}

// Why an image adds nothing, told one line a cause and image with the command that converts
// it, after which the line and the status are glyphrank's; the same cause a fourth time and
// more is summed up at the end.
TEST(Show, ImagesThatAddNothingAreExplained) {
    const test::TempDir dir;
    using namespace std::string_literals;
    const std::string good = dir.write("good.pgm", test::dot_and_pair());
    struct Case {
        const char* name;
        std::string bytes;  // empty: no such file
        std::string told;   // after "glyphrank-show: "; NAME its path, STEM that less its extension
        bool converts;      // the command told makes of it a page with ink
    };
    const std::string threshold = "pamthreshold -simple | pamtopnm | pbmtopgm 1 1 > STEM-bw.pgm";
    const Case cases[] = {
        {"missing.pgm", "", "cannot open NAME: No such file or directory", false},
        {"bitmap.pbm", "P4\n8 1\n\xff"s,
         "NAME: a PBM bitmap, which gives no pixels; convert it: pbmtopgm 1 1 NAME > STEM-bw.pgm",
         true},
        {"plain.pbm", "P1\n2 1\n1 0\n", "NAME: a PBM bitmap, read as bytes", false},
        {"plain.pgm", "P2\n2 1\n255\n0 255\n",
         "NAME: a plain PGM (P2), read as bytes; convert it: pamdepth 255 NAME | " + threshold,
         true},
        {"colour.ppm", "P6\n1 1\n255\n\0\0\0"s, "NAME: a colour image, read as bytes", true},
        {"plain.ppm", "P3\n1 1\n255\n0 0 0\n", "NAME: a colour image", true},
        {"sizeless.pgm", "P5\n0 0\n255\n", "NAME: a raw PGM (P5) whose header gives no size",
         false},
        {"comment.pgm", "P5\n# scanner\n2 1\n255\n\0\0"s,
         "NAME: a PGM with a comment in its header, which gives no pixels; convert it: pamdepth "
         "255 NAME | " +
             threshold,
         true},
        {"comment_late.pgm", "P5\n2 1\n# scanner\n255\n\0\0"s,
         "NAME: a PGM with a comment in its header, which gives no pixels", true},
        {"comment_after_width.pgm", "P5\n2 # scanner\n1\n255\n\0\0"s,
         "NAME: a PGM with a comment in its header, which gives no pixels", true},
        {"image.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s,
         "NAME: a PNG image, which gives no pixels; convert it: pngtopnm NAME | ppmtopgm | " +
             threshold,
         false},
        {"scan.tif", "II*\0\x08\0\0\0"s, "NAME: a TIFF image", false},
        {"grey.pgm", test::pgm(2, 1, "\x10\x80"),
         "NAME: grey levels (pixels neither 0 nor 255), which count as background: only 0 is "
         "ink; threshold it: pamthreshold -simple NAME | pamtopnm | pbmtopgm 1 1 > STEM-bw.pgm",
         true},
        {"grey_and_ink.pgm", test::pgm(2, 1, std::string("\0\x80", 2)),
         "NAME: grey levels (pixels neither 0 nor 255)", true},
        {"blank.pgm", test::pgm(2, 1, "\xff\xff"), "NAME: a blank page: no pixel is ink (0)",
         false},
        // A grey level far past the first chunk the reader reads, ink before it.
        {"grey_late.pgm",
         test::pgm(1000, 600,
                   [] {
                       std::string raster(1000 * 600, '\xff');
                       raster[100 * 1000 + 5] = '\0';
                       raster[400 * 1000 + 7] = '\x80';
                       return raster;
                   }()),
         "NAME: grey levels (pixels neither 0 nor 255)", true},
        // A grey level first, the ink in a later chunk.
        {"grey_first.pgm",
         test::pgm(1000, 600,
                   [] {
                       std::string raster(1000 * 600, '\xff');
                       raster[0] = '\x80';
                       raster[400 * 1000 + 5] = '\0';
                       return raster;
                   }()),
         "NAME: grey levels (pixels neither 0 nor 255)", true},
        {"deep.pgm", "P5\n2 1\n65535\n\0\0\xff\xff"s,
         "NAME: 16-bit samples (maximum value 65535) are read a byte a pixel; convert it: pamdepth "
         "255 NAME | " +
             threshold,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() / c.name).string();
        if (!c.bytes.empty()) dir.write(c.name, c.bytes);
        const std::string list = dir.write("list.txt", path + "\n" + good);
        const test::RunResult shown = run_show({"--no-picture", list, "1", "0"});
        const test::RunResult line = test::run_glyphrank({list, "1", "0"});
        EXPECT_EQ(shown.status, line.status);
        std::string told = c.told;
        const std::string stem = path.substr(0, path.rfind('.'));
        for (const auto& [word, by] : {std::pair{"NAME", path}, std::pair{"STEM", stem}}) {
            for (std::size_t at = told.find(word); at != std::string::npos;
                 at = told.find(word, at + by.size())) {
                told.replace(at, 4, by);
            }
        }
        EXPECT_EQ(shown.err.rfind("glyphrank-show: " + told, 0), 0u) << shown.err;
        EXPECT_EQ(std::count(shown.err.begin(), shown.err.end(), '\n'), 1) << shown.err;
        if (!c.converts) continue;
        // The advice, run as told, leads to a page with ink that needs no more advice.
        const std::size_t at = shown.err.find("; convert it: ") != std::string::npos
                                   ? shown.err.find("; convert it: ") + 14
                                   : shown.err.find("; threshold it: ") + 16;
        ASSERT_LT(at, shown.err.size());
        test::RunOptions shell;
        shell.program = "/bin/sh";
        const test::RunResult converted =
            test::run_glyphrank({"-c", shown.err.substr(at, shown.err.size() - at - 1)}, shell);
        ASSERT_EQ(converted.status, 0) << converted.err;
        const test::RunResult again =
            run_show({"--no-picture", dir.write("converted.txt", stem + "-bw.pgm"), "1", "0"});
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.err, "");
    }
    // A page whose one component has too few pixels for MIN_AREA is not blank.
    const std::string dot =
        dir.write("dot.pgm", test::pgm(3, 3, test::raster({"...", ".#.", "..."})));
    const test::RunResult small = run_show({dir.write("list.txt", dot), "1", "5"});
    EXPECT_EQ(small.status, 1);
    EXPECT_EQ(small.err.find("blank"), std::string::npos) << small.err;
    // Five that cannot be opened: three told, two summed up.
    std::string names;
    for (int i = 0; i < 5; ++i)
        names += (dir.path() / ("gone" + std::to_string(i))).string() + "\n";
    const test::RunResult shown =
        run_show({"--no-picture", dir.write("list.txt", names + good), "1", "0"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(std::count(shown.err.begin(), shown.err.end(), '\n'), 4) << shown.err;
    EXPECT_NE(shown.err.find("glyphrank-show: and 2 more images that cannot be opened\n"),
              std::string::npos)
        << shown.err;
}

// A name the shell would take apart is quoted in the commands told, so that they can be pasted
// as they stand.
TEST(Show, NamesInCommandsAreQuotedForTheShell) {
    const test::TempDir dir;
    const std::string name = "it's$HOME;x.pgm";
    dir.write(name, test::pgm(2, 1, "\x10\x80"));
    test::RunOptions here;
    here.cwd = dir.path().string();
    const test::RunResult shown =
        run_show({"--no-picture", dir.write("list.txt", name + "\n"), "1", "0"}, here);
    EXPECT_EQ(shown.status, 1);
    const std::string command =
        "pamthreshold -simple 'it'\\''s$HOME;x.pgm' | pamtopnm | pbmtopgm 1 1 > "
        "'it'\\''s$HOME;x-bw.pgm'";
    EXPECT_NE(shown.err.find("; threshold it: " + command + "\n"), std::string::npos) << shown.err;
    test::RunOptions shell;
    shell.program = "/bin/sh";
    shell.cwd = dir.path().string();
    ASSERT_EQ(test::run_glyphrank({"-c", command}, shell).status, 0);
    EXPECT_TRUE(fs::exists(dir.path() / "it's$HOME;x-bw.pgm"));
}

// --stats tells the counts after the answer, or after the count of glyphs where there is no
// glyph of rank K, which is told always; a list that cannot be read is told with the reason,
// status 2.
TEST(Show, CountsAndAListThatCannotBeRead) {
    const test::TempDir dir;
    const std::string list = dir.write("list.txt", dir.write("a.pgm", test::dot_and_pair()) + "\n" +
                                                       (dir.path() / "missing.pgm").string());
    test::RunResult result = run_show({"--stats", "--no-picture", list, "2", "0"});
    EXPECT_EQ(result.status, 0);
    const auto ends_with = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_TRUE(ends_with(result.err,
                          "glyphrank-show: 2 images read, 1 gave no pixels; 2 components, 2 glyphs "
                          "of more than 0 pixels; rank 2 of 2\n"))
        << result.err;
    result = run_show({list, "2", "1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(
        result.err.find("there is no glyph of rank 2: there are 1 glyph of more than 1 pixel\n"),
        std::string::npos)
        << result.err;
    // The counts are told with no glyph of rank K too.
    result = run_show({"--stats", list, "2", "1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(ends_with(result.err,
                          "glyphrank-show: 2 images read, 1 gave no pixels; 2 components, 1 glyph "
                          "of more than 1 pixel; rank 2 of 1\n"))
        << result.err;

    const std::string missing = (dir.path() / "no-list").string();
    result = run_show({missing, "1", "0"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "glyphrank-show: cannot read " + missing + ": No such file or directory\n");
    result = run_show({dir.path().string(), "1", "0"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "glyphrank-show: cannot read " + dir.path().string() + ": Is a directory\n");
}

// Progress on a long run, where standard error is a terminal (here the one `script` makes), and
// never elsewhere.
TEST(Show, ProgressOnATerminalOnly) {
    const test::TempDir dir;
    std::mt19937 random(72);
    std::string raster(1000 * 1000, '\xff');
    for (char& byte : raster) {
        if (random() % 100 < 10) byte = '\0';
    }
    const std::string page = dir.write("page.pgm", test::pgm(1000, 1000, raster));
    std::string names;
    for (int i = 0; i < 1000; ++i) names += page + "\n";
    const std::string list = dir.write("list.txt", names);
    test::RunOptions terminal;
    terminal.program = "/usr/bin/script";
    const std::string command =
        std::string("'") + GLYPHRANK_SHOW_BINARY + "' --no-picture '" + list + "' 100 4";
    const test::RunResult on =
        test::run_glyphrank({"-q", "-e", "-c", command, "/dev/null"}, terminal);
    EXPECT_EQ(on.status, 0);
    EXPECT_NE(on.out.find("glyphrank-show: "), std::string::npos) << on.out;
    EXPECT_NE(on.out.find("images read, "), std::string::npos);
    EXPECT_NE(on.out.find("% of the list"), std::string::npos);
    const test::RunResult off = run_show({"--no-picture", list, "100", "4"});
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.err, "");
}

TEST(Show, LargeBoxesAreNotDrawnInTextUnlessAsked) {
    const test::TempDir dir;
    for (const auto& [width, height] : {std::pair{300, 1}, std::pair{1, 300}}) {
        const std::string list = dir.write(
            "list.txt", dir.write("bar.pgm", test::pgm(width, height, std::string(300, '\0'))));
        const Shown shown = parse(run_show({list, "1", "0"}).out);
        EXPECT_EQ(shown.header[3], std::to_string(width));
        EXPECT_EQ(shown.picture,
                  (std::vector<std::string>{
                      "(a box of " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels is too large to draw here: see --pbm, --png or "
                      "--page-png)"}));
    }
    const std::string list =
        dir.write("list.txt", dir.write("row.pgm", test::pgm(300, 1, std::string(300, '\0'))));
    Shown shown;
    shown = parse(run_show({"--no-picture", list, "1", "0"}).out);
    EXPECT_EQ(shown.header.size(), 6u);
    EXPECT_TRUE(shown.picture.empty());
}

// One of the program's own options after LIST K MIN_AREA is wrong usage, with nothing written;
// other words there are ignored, as glyphrank ignores them. K or MIN_AREA that is not a whole
// number is named, and read as glyphrank reads it. - is standard input as LIST and standard
// output as FILE, never a file of that name.
TEST(Show, WordsAfterTheArgumentsNumbersAndDashes) {
    const test::TempDir dir;
    const std::string list = dir.write("list.txt", dir.write("a.pgm", test::dot_and_pair()));
    const std::string answer = run_show({list, "2", "0"}).out;
    ASSERT_EQ(answer.rfind(dir.path().string() + "/a.pgm\t", 0), 0u) << answer;
    test::RunOptions here;
    here.cwd = dir.path().string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string late = " comes after LIST K MIN_AREA: options go before them\n";
    const std::string usage =
        "Usage: glyphrank-show [OPTIONS] LIST K MIN_AREA\n"
        "Try 'glyphrank-show --help' for more information.\n";
    const std::vector<Case> cases = {
        {{list, "2", "0", "--stats"}, 2, "glyphrank-show: --stats" + late + usage},
        {{list, "2", "0", "--pbm=late.pbm"}, 2, "glyphrank-show: --pbm=late.pbm" + late + usage},
        {{list, "2", "0", "extra", "-h"}, 2, "glyphrank-show: -h" + late + usage},
        {{list, "2", "0", "extra", "words"}, 0, ""},
        {{list, " 2 ", "+0"}, 0, ""},
        {{list, "2", "0x"},
         0,
         "glyphrank-show: MIN_AREA '0x' is not a whole number: it reads as 0, as glyphrank reads "
         "it\n"},
        {{list, "ten", "0"},
         1,
         "glyphrank-show: K 'ten' is not a whole number: it reads as 0, as glyphrank reads it\n"
         "glyphrank-show: there is no glyph of rank 0: ranks start at 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2] + " " + c.args.back());
        const test::RunResult result = run_show(c.args, here);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.status == 0 ? answer : "");
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.pgm", "list.txt"}));

    test::RunOptions piped = here;
    piped.stdin_path = list;
    const test::RunResult result = run_show({"--pbm", "-", "-", "2", "0"}, piped);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "P4\n1 2\n\x80\x80" + answer);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.pgm", "list.txt"}));
}

TEST(Show, UsageAndHelp) {
    const test::TempDir dir;
    const std::string list = dir.write("list.txt", dir.write("a.pgm", test::dot_and_pair()));
    test::RunResult result = run_show({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Usage: glyphrank-show [OPTIONS] LIST K MIN_AREA\n", 0), 0u);
    EXPECT_EQ(result.err, "");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {list, "1"}, {"--bogus", list, "1", "0"}, {"--pbm"}}) {
        result = run_show(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("Usage: glyphrank-show"), std::string::npos);
    }
    // An option that took what would be LIST is named.
    result = run_show({"--png", "r.txt", "10", "4"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind("glyphrank-show: expected LIST K MIN_AREA (--png took r.txt as its "
                               "argument)\n",
                               0),
              0u)
        << result.err;
    // Help and the version onto a full disk: not printed, status 2.
    for (const char* option : {"--help", "--version"}) {
        test::RunOptions full;
        full.stdout_mode = test::Stdout::DevFull;
        EXPECT_EQ(run_show({option}, full).status, 2) << option;
    }
    result = run_show({list, "3", "0"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "glyphrank-show: there is no glyph of rank 3: there are 2 glyphs of more than 0 "
              "pixels\n");
    result = run_show({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "glyphrank-show " GLYPHRANK_VERSION "\n");
    // A row scan this build does not have: said, status 2, before anything else.
    test::RunOptions typo;
    typo.environment = {"GLYPHRANK_ISA=avx3"};
    result = run_show({"--pbm", (dir.path() / "x.pbm").string(), list, "1", "0"}, typo);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("glyphrank-show: GLYPHRANK_ISA=avx3: no such row scan in this "
                               "build (",
                               0),
              0u)
        << result.err;
    EXPECT_FALSE(fs::exists(dir.path() / "x.pbm"));
    // Every message names the program the same way, also getopt's.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--bogus", list, "1", "0"},
                                               {"--pbm"},
                                               {"--scale", "0", list, "1", "0"},
                                               {"--margin", "x", list, "1", "0"}}) {
        result = run_show(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err.rfind("glyphrank-show: ", 0), 0u) << result.err;
    }
}

}  // namespace
