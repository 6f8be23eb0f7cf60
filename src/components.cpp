// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "components.h"

#include <algorithm>
#include <utility>

// The edge rules split the pixels in three:
//
//     row 0     H H H H H H H      H: heads. Each run of row 0 and each vertical run of
//     row 1     H i i i i i i         column 0 below it starts a component of its own. A head
//     row 2     H i i i i i i         reaches down (row 0 into row 1) or across (column 0 into
//     ...       H i i i i i i         column 1) into the inner pixels, never the other way.
//                                  i: inner pixels, joined by all eight moves both ways: their
//                                     components are plain eight-connected sets of runs.
//
// The pixel (0, 0) belongs to the head of row 0 and reaches down into column 0, so that head
// also holds the column-0 run below it. The fill started at a head takes every inner set it
// touches that no earlier fill took: a set goes to the first head that touches it, provided
// that head's first pixel comes before the set's own first pixel.
Components::Components(const InkRuns& ink)
    : ink_(ink), link_(ink.runs.size(), 0), next_(ink.runs.size(), -1) {
    if (ink.height == 0) return;
    label_row_0();
    for (std::int32_t y = 1; y < ink.height; ++y) {
        const bool above_column_0 =
            ink.row_begin(y - 1) != ink.row_end(y - 1) && ink.row_begin(y - 1)->first == 0;
        label_column_0(y, above_column_0);
        join_with_row_above(y, above_column_0);
    }
    hand_inner_sets_to_heads();
    touches_ = {};
}

// Every run of row 0 is a head. The one that holds (0, 0) also takes column 0 below it.
void Components::label_row_0() {
    for (std::int32_t i = ink_.row_starts[0]; i < ink_.row_starts[1]; ++i) new_component(i);
    if (ink_.row_starts[1] > 0 && ink_.runs[0].first == 0) column_0_head_ = 0;
}

// The pixel (0, y) continues the head of the pixel above it or starts a head of its own. Heads
// of column 0 reach column 1 to the right and down-right (down-right from row 0 is the row-0
// head reaching down, found by join_with_row_above). Up-right adds nothing: the pixel it
// reaches is reached to the right from the column-0 pixel above, or comes before the head's
// first pixel.
void Components::label_column_0(std::int32_t y, bool above_column_0) {
    const std::int32_t begin = ink_.row_starts[y];
    const std::int32_t end = ink_.row_starts[y + 1];
    const bool column_0 = begin < end && ink_.runs[begin].first == 0;
    const std::int32_t inner = begin + (column_0 ? 1 : 0);
    const bool inner_at_1 = inner < end && ink_.runs[inner].first == 1;
    if (above_column_0 && y > 1 && inner_at_1) touches_.push_back({inner, column_0_head_});
    if (!column_0) return;
    if (above_column_0) {
        add_run(column_0_head_, begin);
    } else {
        column_0_head_ = new_component(begin);
    }
    if (inner_at_1) touches_.push_back({inner, column_0_head_});
}

// Runs of rows y - 1 and y touch when their column spans, widened by one, overlap. Row 0 holds
// heads, which reach down without joining; a lower row holds inner runs after its column 0.
// One walk along both rows: each step passes a run of one of them.
void Components::join_with_row_above(std::int32_t y, bool above_column_0) {
    const Run* const runs = ink_.runs.data();
    std::int32_t above = ink_.row_starts[y - 1] + (y > 1 && above_column_0 ? 1 : 0);
    const std::int32_t above_end = ink_.row_starts[y];
    const std::int32_t end = ink_.row_starts[y + 1];
    std::int32_t i = ink_.row_starts[y];
    if (i < end && runs[i].first == 0) ++i;  // column 0 is labeled apart
    std::int32_t root = -1;                  // the component of runs[i] so far
    while (i < end) {
        const Run& run = runs[i];
        if (above < above_end && runs[above].last + 1 < run.first) {
            ++above;  // ends left of run, so of every later run too
            continue;
        }
        if (above < above_end && runs[above].first <= run.last + 1) {
            if (y == 1) {
                touches_.push_back({i, above});
            } else {
                const std::int32_t other = find_root(above);
                root = root < 0 ? other : join(root, other);
            }
            if (runs[above].last < run.last) {
                ++above;  // may not reach the next run; run may reach the next above
                continue;
            }
        }
        if (root < 0) {
            new_component(i);
        } else {
            add_run(root, i);
        }
        root = -1;
        ++i;
    }
}

// Each inner set goes to the earliest head that touches it, if that head starts first.
void Components::hand_inner_sets_to_heads() {
    for (Touch& touch : touches_) touch.inner = find_root(touch.inner);
    std::sort(touches_.begin(), touches_.end(), [](const Touch& a, const Touch& b) {
        return a.inner != b.inner ? a.inner < b.inner : a.head < b.head;
    });
    for (std::size_t t = 0; t < touches_.size(); ++t) {
        if (t > 0 && touches_[t].inner == touches_[t - 1].inner) continue;
        if (touches_[t].head < touches_[t].inner) join(touches_[t].head, touches_[t].inner);
    }
}

Extent Components::extent(std::int32_t root) const {
    const Run& first = ink_.runs[root];
    if (alone(link_[root]))
        return {first.last - first.first + 1, first.first, first.row, first.last, first.row};
    const Growth& growth = growth_[growth_index(link_[root])];
    return {growth.area, growth.min_x, first.row, growth.max_x, growth.max_y};
}

// Makes run the root of a component of its own and returns it.
inline std::int32_t Components::new_component(std::int32_t run) {
    link_[run] = ALONE;
    return run;
}

// The growth of root's component, made from its one run when it has none yet.
inline Components::Growth& Components::growth_of(std::int32_t root) {
    if (alone(link_[root])) {
        const Run& run = ink_.runs[root];
        link_[root] = growth_link(growth_.size());
        growth_.push_back({run.last - run.first + 1, run.first, run.last, run.row, root});
    }
    return growth_[growth_index(link_[root])];
}

// Adds run, which comes after every run of root's component, to that component.
inline void Components::add_run(std::int32_t root, std::int32_t run) {
    const Run r = ink_.runs[run];
    Growth& growth = growth_of(root);
    // Through locals: the stores to the run arrays below cannot touch the growth entry.
    const std::int32_t previous_last = growth.last_run;
    growth = {growth.area + r.last - r.first + 1, std::min(growth.min_x, r.first),
              std::max(growth.max_x, r.last), r.row, run};
    next_[previous_last] = run;
    link_[run] = root;
}

// Joins two roots under the smaller, the one whose fill starts first, and returns it.
inline std::int32_t Components::join(std::int32_t root, std::int32_t other_root) {
    if (root == other_root) return root;
    if (other_root < root) std::swap(root, other_root);
    const Growth from = growth_of(other_root);
    Growth& into = growth_of(root);
    into.area += from.area;
    into.min_x = std::min(into.min_x, from.min_x);
    into.max_x = std::max(into.max_x, from.max_x);
    into.max_y = std::max(into.max_y, from.max_y);
    next_[into.last_run] = other_root;
    into.last_run = from.last_run;
    link_[other_root] = root;
    return root;
}
