// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// One greyscale image, and the flow that takes it apart into glyphs, one unit a stage:
//
//     bytes --PgmReader--> ink bits --RowRuns--> ink runs --Components--> components
//                                                                             |
//     candidates (Shortlist: bound, cuts, select) <--ComponentGlyphs <--BoundJudge--+
//
// read_pgm keeps only the raster's bits (pgm_reader.h). process_image labels them row by row
// (components.h); each component is judged as soon as it is complete: too small, or its first
// row not before the glyph at position k (bound_judge.h), and it is dropped; otherwise
// create_box takes its pixels from the bits and its glyph is written (component_glyphs.h).
//
// Conventions, here once for the whole program:
//  - Images are raw PGM (P5), one byte per pixel whatever the header's maximum value says.
//    The byte 0 is ink; every other value is background.
//  - Pixel (x, y) is column x and row y, both from 0, rows from the top; its index is
//    p = y * width + x. Bounding boxes are inclusive.
//  - Components and their edge rules: components.h. Glyphs and their byte order: glyph.h.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <utility>

#include "bound_judge.h"
#include "candidates.h"
#include "component_glyphs.h"
#include "components.h"
#include "ink_bits.h"
#include "pgm_reader.h"

class ImageColor {
  public:
    static constexpr std::uint8_t INK = 0;

    std::int32_t width() const { return ink_.width; }
    // Rows held. A raster cut short by the end of the file keeps only the rows it reached; the
    // last of them may be short. The rows never supplied hold no ink.
    std::int32_t height() const { return ink_.height; }
    // Pixels held: width * height, less what a short last row lacks.
    std::int32_t size() const { return static_cast<std::int32_t>(ink_.bytes); }
    // The header's first line and maximum value, as read.
    const PgmHeader& header() const { return header_; }
    // The ink as the reader keeps it: a bit a pixel; the bytes themselves are not kept.
    const InkBits& ink() const { return ink_; }

    ImageColor() = default;
    // Reads one image from the stream; leaves it after the raster or in the failed state.
    explicit ImageColor(std::istream& in) { read_pgm(in); }
    ImageColor(const ImageColor&) = delete;
    ImageColor& operator=(const ImageColor&) = delete;

    // Reads the next image in place of the one held. One object can read image after image:
    // the memory of the bits and of the labeling serves them all.
    void read_pgm(std::istream& in) { reader_.read(in, header_, ink_); }
    // Takes the next image from memory instead, row(y) the first byte of row y (PgmReader).
    void read_rows(std::int32_t width, std::int32_t height,
                   const std::function<const std::uint8_t*(std::int32_t y)>& row) {
        header_ = {};
        header_.max_value = 255;
        reader_.read_rows(width, height, row, ink_);
    }

    // Adds the glyph of every component of more than min_area pixels to candidates, each as
    // soon as the component is complete; the list keeps those that can still be the answer
    // (candidates.h). Takes the ink: it reads once.
    template <CandidateList Candidates>
    void process_image(Candidates& candidates, std::int32_t min_area);

    // What process_image found in the last image: its components, and those of more than
    // min_area pixels, whose glyphs it offered to the list.
    struct Found {
        std::int64_t components = 0;
        std::int64_t glyphs = 0;
    };
    const Found& found() const { return found_; }

    // Called now and then while each image is read and labeled, from now on (see WorkBreak).
    void set_work_break(const WorkBreak& work_break) {
        reader_.set_work_break(work_break);
        work_break_ = work_break;
    }
    // Given the raster's bytes of each image as they are read, from now on.
    void set_raster_watch(RasterWatch watch) { reader_.set_raster_watch(std::move(watch)); }

  private:
    // Finds a complete component's pixels again and takes them from the bits: the fill.
    ComponentGlyphs::Pixels create_box(const CompleteComponent& component) {
        return glyphs_.take(component, ink_);
    }

    PgmReader reader_;
    PgmHeader header_;
    InkBits ink_;
    Found found_;
    WorkBreak work_break_;
    Components components_;
    BoundJudge judge_;
    ComponentGlyphs glyphs_;
};

template <CandidateList Candidates>
void ImageColor::process_image(Candidates& candidates, std::int32_t min_area) {
    judge_.reset();  // another list, another bound
    found_ = {};
    components_.label(
        ink_,
        [&](const CompleteComponent& component) {
            ++found_.components;
            if (component.box.area <= min_area) return;
            ++found_.glyphs;
            if (candidates.ranked() &&
                !judge_.may_precede(component, candidates.bound(), candidates.cuts(),
                                    candidates.keeps_equal(component.seed))) {
                return;
            }
            const ComponentGlyphs::Pixels pixels = create_box(component);
            if constexpr (TakesTexts<Candidates>) {
                candidates.add_text(glyphs_.text_of(component, pixels), component.box,
                                    component.seed);
            } else {
                candidates.add(glyphs_.glyph_of(component, pixels), component.box, component.seed);
            }
        },
        work_break_);
}
