// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "bound_judge.h"

#include <cassert>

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
    if (bound_start_.cuts != bound_cuts) read_bound_start(bound, bound_cuts);
    const RowRun run = component.first_run;
    const std::int64_t ones = run.first - box.min_x;
    const std::int64_t zeros = run.end - run.first;
    // What the run decides is a prefix of the glyph: unless it is a proper prefix of the bound
    // too, it decides. Equal to the whole bound, it leaves the glyph longer: a component one
    // row high fills its box and was judged above.
    const Glyph::Order order = order_of_start(ones, zeros, component.known - ones - zeros);
    return order == Glyph::Order::Prefix || order == Glyph::Order::Less;
}

void BoundJudge::read_bound_start(const Glyph& bound, std::size_t bound_cuts) {
    BoundStart start;
    start.cuts = bound_cuts;
    Stretches s(bound);
    while (s.next()) {
        // Stretches alternate from one of '1', which alone may be empty.
        assert(start.count == 0 || s.left > 0);
        if (start.count == BoundStart::STRETCHES) {
            start.more = true;
            break;
        }
        start.lengths[start.count++] = static_cast<std::int64_t>(s.left);
    }
    bound_start_ = start;
}

Glyph::Order BoundJudge::order_of_start(std::int64_t ones, std::int64_t zeros,
                                        std::int64_t then_ones) const {
    const std::int64_t text[3] = {ones, zeros, then_ones};
    const int count = then_ones > 0 ? 3 : 2;
    const BoundStart& bound = bound_start_;
    // Stretch k is of '1' where k is even, in both texts.
    for (int k = 0;; ++k) {
        const bool bound_ends = k + 1 >= bound.count && !bound.more;
        if (k == count) {
            return k == bound.count && !bound.more ? Glyph::Order::Equal : Glyph::Order::Prefix;
        }
        if (k == bound.count) return Glyph::Order::Extends;  // where more, k < count <= 3
        if (text[k] == bound.lengths[k]) continue;
        if (text[k] < bound.lengths[k]) {
            // The text goes on with the other character, or ends inside the bound's stretch.
            if (k + 1 == count) return Glyph::Order::Prefix;
            return k % 2 == 0 ? Glyph::Order::Less : Glyph::Order::Greater;
        }
        // The bound goes on with the other character, or ends inside the text's stretch.
        if (bound_ends) return Glyph::Order::Extends;
        return k % 2 == 0 ? Glyph::Order::Greater : Glyph::Order::Less;
    }
}
