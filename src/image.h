// One greyscale image and the extraction of its glyphs.
//
// Conventions, here once for the whole program:
//  - Images are raw PGM (P5), one byte per pixel whatever the header's maximum value says.
//    The byte 0 is ink; every other value is background.
//  - Pixel (x, y) is column x and row y, both from 0, rows from the top; its index is
//    p = y * width + x.
//  - A component is what a fill takes when it starts at the first ink pixel, in row-major
//    order, that no earlier fill took, and spreads by the eight-neighbour moves with two edge
//    rules: a move to the left needs x >= 2 and a move upwards needs y >= 2, so column 0 is
//    never entered from column 1 and row 0 never from row 1.
//  - A glyph is the component's bounding box (inclusive) written row by row from the top-left,
//    '0' for the component's pixels and '1' for everything else in the box.
//
// The header reader is deliberately simple: the first line is taken as the magic number
// unread, then width, height and maximum value are read as decimal integers separated by white
// space. Comment lines are not skipped and plain (P2) or 16-bit files are not decoded; such
// files read as images without ink or without pixels. Nothing is ever reported: a broken file
// yields an image with fewer pixels, never an error.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class ImageColor {
  public:
    static constexpr std::uint8_t INK = 0;

    // Largest raster held: every pixel index must fit a signed 32-bit integer.
    static constexpr std::int64_t MAX_PIXELS = INT32_MAX;

    std::int32_t width = 0;
    // Rows held. A raster cut short by the end of the file keeps only the rows it reached;
    // the last of them may be short. The rows never supplied hold no ink.
    std::int32_t height = 0;
    std::int32_t size = 0;  // pixels held: width * height, less what a short last row lacks

    // A horizontal run of ink pixels: columns first..last (inclusive) of one row.
    struct Run {
        std::int32_t row;
        std::int32_t first;
        std::int32_t last;
    };

    // The raster as the reader keeps it: only its ink, as runs in row-major order, and where
    // each row's runs start (height + 1 entries). Below row 0 a run that starts in column 0 is
    // held as that pixel and the rest, since column 0 follows its own rule. The bytes
    // themselves are not kept: they go through a small buffer that stays in cache.
    std::vector<Run> runs;
    std::vector<std::int32_t> row_starts;

    // What a component of more than one run holds: its number of pixels, the rest of its
    // bounding box (the top row is its first run's) and the last run of its run list.
    struct Extent {
        std::int32_t area;
        std::int32_t min_x;
        std::int32_t max_x;
        std::int32_t max_y;
        std::int32_t last_run;
    };

    // Filled by process_image. A union-find forest over the runs: every run holds a run
    // closer to its root; a root, the component's first run, holds ALONE while the component
    // is that one run, else -1 - c for its entry c in extents. next_run links each
    // component's runs into a list from its root (-1 ends it).
    static constexpr std::int32_t ALONE = INT32_MIN;
    std::vector<std::int32_t> parent;
    std::vector<std::int32_t> next_run;
    std::vector<Extent> extents;

    // The current component, set by create_box; component is its first run.
    std::int32_t component = 0;
    std::int32_t min_x = 0;
    std::int32_t min_y = 0;
    std::int32_t max_x = 0;
    std::int32_t max_y = 0;
    std::int32_t area = 0;

    char magic[100] = {};  // the first line of the file, NUL-terminated
    std::int32_t max_value = 0;

    ImageColor() = default;
    // Reads one image from the stream; leaves it after the raster or in the failed state.
    explicit ImageColor(std::istream& in);
    ImageColor(const ImageColor&) = delete;
    ImageColor& operator=(const ImageColor&) = delete;

    void read_pgm(std::istream& in);

    // Appends the glyph of every component of more than min_area pixels to candidates, in the
    // row-major order of the components' first pixels, then keeps only the k + 1 smallest
    // glyphs of the list.
    void process_image(std::vector<std::string>& candidates, std::int32_t min_area, std::int32_t k);

    // Makes the component whose first run is root the current one: area and bounding box.
    void create_box(std::int32_t root);

  private:
    void read_raster(std::istream& in, std::int64_t claimed);
    void label_components();
    std::int32_t find_root(std::int32_t run);
    std::int32_t new_component(std::int32_t run);
    std::int32_t join(std::int32_t root, std::int32_t other_root);
    Extent& extent_of(std::int32_t root);
    void add_run(std::int32_t root, std::int32_t run);
    void write_glyph_row(std::int32_t y, char* out);
    bool precedes(const std::string& bound);
    std::string encode_glyph();

    std::string glyph_row;  // scratch for precedes
};
