// One greyscale image and the extraction of its glyphs.
//
// Conventions, here once for the whole program:
//  - Images are raw PGM (P5), one byte per pixel whatever the header's maximum value says.
//    The byte 0 is ink; every other value is background.
//  - Pixel (x, y) is column x and row y, both from 0, rows from the top; its index is
//    p = y * width + x.
//  - A component is a set of ink pixels joined by the eight-neighbour moves of create_box, with
//    two edge rules: a move to the left needs x >= 2 and a move upwards needs y >= 2, so column 0
//    is never entered from column 1 and row 0 never from row 1.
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
#include <memory>
#include <string>
#include <vector>

class ImageColor {
  public:
    static constexpr std::uint8_t INK = 0;
    static constexpr std::uint8_t VISITED = 255;

    // Largest raster held: every pixel index must fit a signed 32-bit integer.
    static constexpr std::int64_t MAX_PIXELS = INT32_MAX;

    // The raster, row after row; null while no pixel is held. Holds exactly size bytes.
    std::unique_ptr<std::uint8_t[]> pixels;
    std::int32_t width = 0;
    // Rows held. A raster cut short by the end of the file keeps only the rows it reached,
    // the last one completed with background: the rows never supplied hold no ink.
    std::int32_t height = 0;
    std::int32_t size = 0;  // width * height

    // A horizontal run of taken ink pixels: columns first..last (inclusive) of one row.
    struct Run {
        std::int32_t row;
        std::int32_t first;
        std::int32_t last;
    };

    // Extraction state of the component being collected; meaningful inside process_image only.
    std::int32_t min_x = 0;
    std::int32_t min_y = 0;
    std::int32_t max_x = 0;
    std::int32_t max_y = 0;
    std::vector<Run> members;  // the component's pixels, a run at a time, in the order taken
    std::vector<Run> pending;  // the fill's work list, last in, first out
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
    // glyphs of the list. Consumes the raster: taken ink pixels are left as VISITED.
    void process_image(std::vector<std::string>& candidates, std::int32_t min_area, std::int32_t k);

    // Collects the component of the ink pixel seed into members, area and the bounding box,
    // which the caller has reset to the seed alone, and marks each of its pixels VISITED.
    void create_box(std::int32_t seed);

  private:
    void read_raster(std::istream& in, std::int64_t claimed);
    std::int32_t row_length(std::int32_t y) const;
    std::int32_t take_run(std::int32_t y, std::int32_t x);
    void take_runs_in(std::int32_t y, std::int32_t lo, std::int32_t hi);
    int order_by_first_row(const std::string& bound);
    std::string encode_glyph() const;

    std::string first_row;  // scratch for order_by_first_row
};
