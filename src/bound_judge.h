// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Glyphs to the ranking: whether a complete component's glyph can still come before the bound
// of the candidate list, judged before the glyph is built, so that most components of a page
// cost no glyph at all.
//
// Most glyphs differ from the bound in their first characters, which the component's first
// run decides: its first row from the box's left edge to the run's end. A component that fills
// its box is judged whole, and many do (dots, bars): the last such answer is kept while the
// bound and the pixel count stay. The first row's test reads only the bound's first stretches,
// read once a bound: a few comparisons a component.
#pragma once

#include <cstddef>
#include <cstdint>

#include "components.h"
#include "glyph.h"

class BoundJudge {
  public:
    // Forgets what it knew of a list's bound, for another list.
    void reset() {
        solid_answer_ = {SIZE_MAX, -1, Glyph::Order::Greater};
        bound_start_.cuts = SIZE_MAX;
    }

    // Whether the component's glyph can be smaller than bound, or equal to it where equal_kept
    // (a glyph equal to the bound is still kept from this component). bound_cuts: how many
    // times the list was cut when bound became its bound. Where the start that the first run
    // decides is a prefix of the bound, the glyph may precede: it is built and compared whole.
    bool may_precede(const CompleteComponent& component, const Glyph& bound, std::size_t bound_cuts,
                     bool equal_kept);

  private:
    // The bound's text as its first stretches: '1' * lengths[0], '0' * lengths[1], '1' *
    // lengths[2], of which it has `count` (only the first may be empty), and whether more
    // follow. A first row's start has three at most ('1', '0', '1'): where all three equal the
    // bound's, it is a prefix of it or equal to it, which `more` tells.
    struct BoundStart {
        static constexpr int STRETCHES = 3;
        std::size_t cuts = SIZE_MAX;
        std::int64_t lengths[STRETCHES] = {};
        int count = 0;
        bool more = false;
    };
    void read_bound_start(const Glyph& bound, std::size_t bound_cuts);
    // Where the text '1' * ones + '0' * zeros + '1' * then_ones stands against the bound.
    Glyph::Order order_of_start(std::int64_t ones, std::int64_t zeros,
                                std::int64_t then_ones) const;

    // The last order against the bound found for a component that fills its box.
    struct SolidAnswer {
        std::size_t cuts;
        std::int32_t area;
        Glyph::Order order;
    };
    SolidAnswer solid_answer_ = {SIZE_MAX, -1, Glyph::Order::Greater};
    BoundStart bound_start_;
};
