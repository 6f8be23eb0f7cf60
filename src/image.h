// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// One greyscale image, and the flow that takes it apart into glyphs:
//
//     bytes --read_pgm--> ink runs --Components--> components --create_box--> box and area
//                                                                                  |
//             candidates (Shortlist: bound, cuts, select) <--encode_glyph-- glyphs <--+
//
// Conventions, here once for the whole program:
//  - Images are raw PGM (P5), one byte per pixel whatever the header's maximum value says.
//    The byte 0 is ink; every other value is background.
//  - Pixel (x, y) is column x and row y, both from 0, rows from the top; its index is
//    p = y * width + x. Bounding boxes are inclusive.
//  - Components and their edge rules: components.h. Glyphs and their byte order: glyph.h.
//
// The header reader is deliberately simple: the first line is taken as the magic number
// unread (at most 99 characters), then width, height and maximum value are read as decimal
// integers separated by white space, then one byte, then the raster. Comment lines are not
// skipped and plain (P2) files are not decoded: such files read as images without pixels or
// without ink. A 16-bit file (maximum value above 255) is read one byte a pixel like any other,
// so each sample counts as two pixels. Nothing is ever reported: a broken file yields an image
// with fewer pixels, never an error.
#pragma once

#include <cstdint>
#include <istream>
#include <vector>

#include "components.h"
#include "glyph.h"
#include "ink_runs.h"
#include "shortlist.h"

class ImageColor {
  public:
    static constexpr std::uint8_t INK = 0;

    std::int32_t width() const { return ink_.width; }
    // Rows held. A raster cut short by the end of the file keeps only the rows it reached; the
    // last of them may be short. The rows never supplied hold no ink.
    std::int32_t height() const { return ink_.height; }
    // Pixels held: width * height, less what a short last row lacks.
    std::int32_t size() const { return static_cast<std::int32_t>(ink_.bytes); }

    // The current component, set by create_box: its bounding box and pixel count.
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

    // Reads the next image in place of the one held. One object can read image after image:
    // the memory of the runs and their labels serves them all.
    void read_pgm(std::istream& in);

    // Adds the glyph of every component of more than min_area pixels to candidates, in the
    // row-major order of the components' first pixels; the shortlist keeps those that can
    // still be the answer. Candidates is a Shortlist, or a list with the same ranked(),
    // bound() (a Glyph) and add(glyph, box, root) that keeps more of each glyph.
    template <class Candidates>
    void process_image(Candidates& candidates, std::int32_t min_area);

    // Makes the component whose first run is root the current one, and returns its box and
    // area.
    Extent create_box(std::int32_t root);

    // The ink as the reader keeps it: only its runs; the bytes themselves are not kept.
    const InkRuns& ink() const { return ink_; }

  private:
    bool first_row_may_precede(std::int32_t root, const Extent& box, const Glyph& bound);
    Glyph encode_glyph(std::int32_t root, const Extent& box);

    InkRuns ink_;
    Components components_{ink_};  // labeled as the raster is read
    GlyphBuilder builder_;
    std::vector<std::int32_t> component_runs_;  // scratch for encode_glyph
};

template <class Candidates>
void ImageColor::process_image(Candidates& candidates, std::int32_t min_area) {
    const std::int32_t runs = components_.run_count();
    for (std::int32_t root = components_.next_root(0); root < runs;
         root = components_.next_root(root + 1)) {
        const Extent box = create_box(root);
        if (box.area <= min_area) continue;
        if (candidates.ranked() && !first_row_may_precede(root, box, candidates.bound())) continue;
        candidates.add(encode_glyph(root, box), box, root);
    }
}
