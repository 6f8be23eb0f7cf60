// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Glyphs to the ranking: whether a complete component's glyph can still come before the bound
// of the candidate list, judged before the glyph is built, so that most components of a page
// cost no glyph at all.
//
// Most glyphs differ from the bound in their first characters, which the component's first
// run decides: its first row from the box's left edge to the run's end. A component that fills
// its box is judged whole, and many do (dots, bars): the last such answer is kept while the
// bound and the pixel count stay.
#pragma once

#include <cstddef>
#include <cstdint>

#include "components.h"
#include "glyph.h"

class BoundJudge {
  public:
    // Forgets what it knew of a list's bound, for another list.
    void reset() { solid_answer_ = {SIZE_MAX, -1, Glyph::Order::Greater}; }

    // Whether the component's glyph can be smaller than bound, or equal to it where equal_kept
    // (a glyph equal to the bound is still kept from this component). bound_cuts: how many
    // times the list was cut when bound became its bound. Where the start that the first run
    // decides is a prefix of the bound, the glyph may precede: it is built and compared whole.
    bool may_precede(const CompleteComponent& component, const Glyph& bound, std::size_t bound_cuts,
                     bool equal_kept);

  private:
    // The last order against the bound found for a component that fills its box.
    struct SolidAnswer {
        std::size_t cuts;
        std::int32_t area;
        Glyph::Order order;
    };
    SolidAnswer solid_answer_ = {SIZE_MAX, -1, Glyph::Order::Greater};
};
