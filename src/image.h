// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// One greyscale image, and the flow that takes it apart into glyphs:
//
//     bytes --read_pgm--> ink bits --RowRuns--> ink runs --Components--> components
//                                                                             |
//     candidates (Shortlist: bound, cuts, select) <--encode_glyph <--create_box--+
//
// read_pgm keeps only the raster's bits. process_image labels them row by row; each component
// is judged as soon as it is complete: too small, or its first row not before the glyph at
// position k, and it is dropped; otherwise create_box takes its pixels from the bits and
// encode_glyph writes its glyph.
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
#include <deque>
#include <istream>
#include <utility>
#include <vector>

#include "candidates.h"
#include "components.h"
#include "fills.h"
#include "glyph.h"
#include "ink_bits.h"

class ImageColor {
  public:
    static constexpr std::uint8_t INK = 0;

    std::int32_t width() const { return ink_.width; }
    // Rows held. A raster cut short by the end of the file keeps only the rows it reached; the
    // last of them may be short. The rows never supplied hold no ink.
    std::int32_t height() const { return ink_.height; }
    // Pixels held: width * height, less what a short last row lacks.
    std::int32_t size() const { return static_cast<std::int32_t>(ink_.bytes); }

    // The component create_box took last: its bounding box (min_x ... max_y) and pixel count
    // (area).
    Extent current{};

    char magic[100] = {};  // the first line of the file, NUL-terminated
    std::int32_t max_value = 0;

    ImageColor() = default;
    // Reads one image from the stream; leaves it after the raster or in the failed state.
    explicit ImageColor(std::istream& in);
    ImageColor(const ImageColor&) = delete;
    ImageColor& operator=(const ImageColor&) = delete;

    // Reads the next image in place of the one held. One object can read image after image:
    // the memory of the bits and of the labeling serves them all.
    void read_pgm(std::istream& in);

    // Adds the glyph of every component of more than min_area pixels to candidates, each as
    // soon as the component is complete; the list keeps those that can still be the answer
    // (candidates.h). Takes the ink: it reads once.
    template <CandidateList Candidates>
    void process_image(Candidates& candidates, std::int32_t min_area);

    // How create_box found a component's pixels, and so how its glyph is written: it fills its
    // box; a small set within its box, a row a word; its runs, sorted into rows; or painted
    // into a picture of its box, a bit a pixel.
    enum class Pixels { Solid, SmallSet, Runs, Picture };
    // Finds the pixels of a complete component again from the ink bits, takes those of its
    // inner sets out of them, and makes it the current component.
    Pixels create_box(const CompleteComponent& component);

    // The ink as the reader keeps it: a bit a pixel; the bytes themselves are not kept.
    const InkBits& ink() const { return ink_; }

    // What process_image found in the last image: its components, and those of more than
    // min_area pixels, whose glyphs it offered to the list.
    struct Found {
        std::int64_t components = 0;
        std::int64_t glyphs = 0;
    };
    const Found& found() const { return found_; }

    // Called now and then while each image is read and labeled, from now on (see WorkBreak).
    void set_work_break(WorkBreak work_break) { work_break_ = std::move(work_break); }
    // Given the raster's bytes of each image as they are read, from now on.
    void set_raster_watch(RasterWatch watch) { raster_watch_ = std::move(watch); }

  private:
    // bound_cuts: how many times the list was cut when bound became its bound, so that the
    // answer for a component that fills its box is known again while the bound stays.
    // equal_kept: whether a glyph equal to the bound is still kept from this component.
    bool may_precede(const CompleteComponent& component, const Glyph& bound, std::size_t bound_cuts,
                     bool equal_kept);
    // The component's glyph, by what create_box found.
    Glyph encode_glyph(const CompleteComponent& component);
    Glyph encode_small_set(const Extent& box);
    Glyph encode_runs(const CompleteComponent& component);
    Glyph encode_picture(const CompleteComponent& component);
    bool take_small_set(const CompleteComponent& component);
    // Takes the runs of the inner sets, or paints them once they are too many to keep.
    Pixels take_inner_sets(const CompleteComponent& component);
    void sort_runs();

    InkBits ink_;
    Found found_;
    WorkBreak work_break_;
    RasterWatch raster_watch_;
    Components components_;
    GlyphBuilder builder_;
    // The last order against the bound found for a component that fills its box: many do
    // (dots, bars), and the bound changes only when the list is cut.
    struct SolidAnswer {
        std::size_t cuts;
        std::int32_t area;
        Glyph::Order order;
    };
    SolidAnswer solid_answer_ = {SIZE_MAX, -1, Glyph::Order::Greater};
    // The current component's pixels, as create_box found them: its small set's rows, its runs
    // in row-major order, or its picture.
    std::uint64_t small_set_[SMALL_BOX] = {};
    std::vector<FilledRun> runs_;
    BoxPicture picture_;
    // Scratch: the sort's runs, and the painting fill's queue.
    std::vector<FilledRun> sorted_;
    std::vector<std::size_t> row_counts_;
    std::deque<FilledRun> queue_;
};

template <CandidateList Candidates>
void ImageColor::process_image(Candidates& candidates, std::int32_t min_area) {
    solid_answer_ = {SIZE_MAX, -1, Glyph::Order::Greater};  // another list, another bound
    found_ = {};
    components_.label(
        ink_,
        [&](const CompleteComponent& component) {
            ++found_.components;
            if (component.box.area <= min_area) return;
            ++found_.glyphs;
            if (candidates.ranked() &&
                !may_precede(component, candidates.bound(), candidates.cuts(),
                             candidates.keeps_equal(component.seed))) {
                return;
            }
            candidates.add(encode_glyph(component), component.box, component.seed);
        },
        work_break_);
}
