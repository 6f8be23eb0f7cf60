// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "bound_judge.h"

bool BoundJudge::may_precede(const CompleteComponent& component, const Glyph& bound,
                             std::size_t bound_cuts, bool equal_kept) {
    const Extent& box = component.box;
    if (box.fills_box()) {
        if (solid_answer_.cuts != bound_cuts || solid_answer_.area != box.area) {
            InkOrder glyph(bound);
            glyph.ink(0, box.area);
            solid_answer_ = {bound_cuts, box.area, glyph.decide(box.area)};
        }
        const Glyph::Order order = solid_answer_.order;
        return order == Glyph::Order::Prefix || order == Glyph::Order::Less ||
               (order == Glyph::Order::Equal && equal_kept);
    }
    const RowRun run = component.first_run;
    InkOrder start(bound);
    start.ink(run.first - box.min_x, run.end - run.first);
    // What the run decides is a prefix of the glyph: unless it is a proper prefix of the bound
    // too, it decides. Equal to the whole bound, it leaves the glyph longer: a component one
    // row high fills its box and was judged above.
    const Glyph::Order order = start.decide(component.known);
    return order == Glyph::Order::Prefix || order == Glyph::Order::Less;
}
