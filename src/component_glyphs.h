// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Components to glyphs: a complete component's pixels found again from the ink bits (fills.h)
// and its glyph written from them.
//
// The way to a component's pixels, and so to its glyph, is the cheapest its shape allows:
//  - it fills its box: its glyph is its box of '0', and no pixel is looked at;
//  - it is one inner set in a box of at most SMALL_BOX pixels either way (most letters): the
//    box's rows a word each, the bits left as they are, the glyph written from those words;
//  - otherwise its inner sets are taken out of the bits along runs, sorted into rows, and the
//    glyph written run by run with its head's pixels, as long as the runs cost no more than a
//    picture of its box would; past that they are painted into the picture, a bit a pixel,
//    which is the glyph's text a bit a character.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "components.h"
#include "fills.h"
#include "glyph.h"
#include "ink_bits.h"

class ComponentGlyphs {
  public:
    // How take() found a component's pixels: it fills its box; a small set within its box, a
    // row a word; its runs, sorted into rows; or painted into a picture of its box.
    enum class Pixels { Solid, SmallSet, Runs, Picture };

    // Finds the pixels of a complete component again from the ink bits and takes those of its
    // inner sets out of them (all but a small set's, which it reads without taking).
    Pixels take(const CompleteComponent& component, InkBits& ink);
    // The glyph of the component last taken, from what take() found.
    Glyph glyph_of(const CompleteComponent& component, Pixels pixels);
    // Its text, for a caller that wants the text of every glyph: written straight from the
    // pixels where they are its box or a small set's rows, without a glyph in between.
    std::string text_of(const CompleteComponent& component, Pixels pixels);

  private:
    bool take_small_set(const CompleteComponent& component, const InkBits& ink);
    // Takes the runs of the inner sets, or paints them once they are too many to keep.
    Pixels take_inner_sets(const CompleteComponent& component, InkBits& ink);
    void sort_runs(const Extent& box);
    Glyph encode_solid(const Extent& box);
    Glyph encode_small_set(const Extent& box) const;
    Glyph encode_runs(const CompleteComponent& component);
    Glyph encode_picture(const CompleteComponent& component);

    GlyphBuilder builder_;
    // The pixels take() found: a small set's rows, runs in row-major order, or the picture.
    std::uint64_t small_set_[SMALL_BOX] = {};
    std::vector<FilledRun> runs_;
    BoxPicture picture_;
    // Scratch: the sort's runs and counts, and the painting fill's queue.
    std::vector<FilledRun> sorted_;
    std::vector<std::size_t> row_counts_;
    std::deque<FilledRun> queue_;
};
