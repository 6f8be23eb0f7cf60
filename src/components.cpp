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
void Components::row_done(std::int32_t y) {
    const auto end = static_cast<std::size_t>(ink_.row_starts[y + 1]);
    // A blank row below a blank row leaves the labeling as it is: the margins of a page.
    const bool blank = ink_.row_starts[y] == ink_.row_starts[y + 1];
    if (blank && y > 1 && above_.size() == 1 && !above_column_0_) return;
    if (end > link_.size()) {
        // As many as the reader has room for runs: they grow with the runs, seldom.
        const std::size_t size = std::max(end, ink_.runs.size());
        link_.grow(size);
        next_.grow(size);
        link_.resize(size);
        next_.resize(size, -1);
    }
    if (y == 0) {
        label_row_0();
    } else {
        label_column_0(y);
        if (y == 1) {
            label_row_1();
        } else {
            join_with_row_above(y);
        }
    }
    above_column_0_ = ink_.row_begin(y) != ink_.row_end(y) && ink_.row_begin(y)->first == 0;
}

void Components::clear() {
    link_.clear();
    next_.clear();
    growth_.clear();
    touches_.clear();
    above_column_0_ = false;
    column_0_head_ = -1;
}

void Components::finish() {
    link_.resize(ink_.runs.size());
    next_.resize(ink_.runs.size());
    hand_inner_sets_to_heads();
    touches_.clear();
}

// Every run of row 0 is a head. The one that holds (0, 0) also takes column 0 below it.
void Components::label_row_0() {
    for (std::int32_t i = ink_.row_starts[0]; i < ink_.row_starts[1]; ++i) new_component(i);
    if (ink_.row_starts[1] > 0 && ink_.runs[0].first == 0) column_0_head_ = 0;
}

// The pixel (0, y) continues the head of the pixel above it or starts a head of its own. Heads
// of column 0 reach column 1 to the right and down-right (down-right from row 0 is the row-0
// head reaching down, found by label_row_1). Up-right adds nothing: the pixel it reaches is
// reached to the right from the column-0 pixel above, or comes before the head's first pixel.
void Components::label_column_0(std::int32_t y) {
    const std::int32_t begin = ink_.row_starts[y];
    const std::int32_t end = ink_.row_starts[y + 1];
    const bool column_0 = begin < end && ink_.runs[begin].first == 0;
    const std::int32_t inner = begin + (column_0 ? 1 : 0);
    const bool inner_at_1 = inner < end && ink_.runs[inner].first == 1;
    if (above_column_0_ && y > 1 && inner_at_1) touches_.push_back({inner, column_0_head_});
    if (!column_0) return;
    if (above_column_0_) {
        add_run(column_0_head_, link_[column_0_head_], begin, 0, 1);
    } else {
        column_0_head_ = begin;
        new_component(begin);
    }
    if (inner_at_1) touches_.push_back({inner, column_0_head_});
}

// Runs of two rows touch when their column spans, widened by one, overlap. Row 0 holds heads,
// which reach down into row 1 without joining; each inner run of row 1 starts a set.
void Components::label_row_1() {
    const Run* const runs = ink_.runs.data();
    std::int32_t above = ink_.row_starts[0];
    const std::int32_t above_end = ink_.row_starts[1];
    const std::int32_t end = ink_.row_starts[2];
    std::int32_t i = ink_.row_starts[1];
    if (i < end && runs[i].first == 0) ++i;  // column 0 is labeled apart
    spans_.clear();
    for (; i < end; ++i) {
        const Run& run = runs[i];
        while (above < above_end && runs[above].last + 1 < run.first) ++above;
        for (std::int32_t head = above; head < above_end && runs[head].first <= run.last + 1;
             ++head) {
            touches_.push_back({i, head});
        }
        new_component(i);
        spans_.push_back({run.first, run.last + 1, i});
    }
    spans_.push_back(PAST_ROW);
    std::swap(above_, spans_);
}

// A lower row holds inner runs after its column 0; they join the sets of the inner runs they
// touch in the row above. One walk along both rows: a run of the row above that ends left of
// a run ends left of every later one, and one that reaches a run may reach the next.
void Components::join_with_row_above(std::int32_t y) {
    const Run* const runs = ink_.runs.data();
    const std::int32_t end = ink_.row_starts[y + 1];
    std::int32_t i = ink_.row_starts[y];
    if (i < end && runs[i].first == 0) ++i;  // column 0 is labeled apart
    spans_.resize(static_cast<std::size_t>(end - i) + 1);
    Span* span = spans_.data();
    Span* above = above_.data();  // the first run above that may reach the current one
    for (const Run* run = runs + i; i < end; ++i, ++run) {
        const std::int32_t first = run->first;
        const std::int32_t stop = run->last + 1;
        while (above->end < first) ++above;
        std::int32_t root = i;
        if (above->first > stop) {
            new_component(i);
        } else {
            // Mostly the run above names its root still and the next one does not reach.
            root = above->root;
            std::int32_t link = link_[root];
            if (link >= 0 || (above + 1)->first <= stop) {
                root = join_reached(above, stop);
                link = link_[root];
            }
            add_run(root, link, i, first, stop);
        }
        *span++ = {first, stop, root};
    }
    *span = PAST_ROW;
    std::swap(above_, spans_);
}

// The root of everything the spans from reach on reach before stop, which they then name.
std::int32_t Components::join_reached(Span* reach, std::int32_t stop) {
    std::int32_t root = find_root(reach->root);
    reach->root = root;
    for (++reach; reach->first <= stop; ++reach) {
        root = join(root, find_root(reach->root));
        reach->root = root;
    }
    return root;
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

std::int32_t Components::next_root(std::int32_t run) const {
    const std::int32_t* const link = link_.data();
    const std::int32_t count = run_count();
    // Most runs are not roots: eight links at a time, by their sign bits.
    constexpr std::int32_t STEP = 8;
    for (; count - run >= STEP; run += STEP) {
        std::int32_t any = 0;
        for (std::int32_t i = 0; i < STEP; ++i) any |= link[run + i];
        if (any < 0) break;
    }
    while (run < count && link[run] >= 0) ++run;
    return run;
}

Extent Components::extent(std::int32_t root) const {
    const Run& first = ink_.runs[root];
    if (alone(link_[root]))
        return {first.last - first.first + 1, first.first, first.row, first.last, first.row};
    const Growth& growth = growth_[growth_index(link_[root])];
    return {growth.area, growth.min_x, first.row, growth.max_x, ink_.runs[growth.last_run].row};
}

// Makes run the root of a component of its own.
inline void Components::new_component(std::int32_t run) {
    link_[run] = ALONE;
}

// Gives root's component, so far that one run, a growth entry and returns its link.
std::int32_t Components::start_growth(std::int32_t root) {
    const Run& run = ink_.runs[root];
    link_[root] = growth_link(growth_.size());
    growth_.push_back({run.last - run.first + 1, run.first, run.last, root});
    return link_[root];
}

inline Components::Growth& Components::growth_of(std::int32_t root, std::int32_t link) {
    return growth_[growth_index(alone(link) ? start_growth(root) : link)];
}

inline Components::Growth& Components::growth_of(std::int32_t root) {
    return growth_of(root, link_[root]);
}

// Adds run, columns first..stop - 1 of its row, to root's component, whose link is link; it
// comes after every run the component has.
inline void Components::add_run(std::int32_t root, std::int32_t link, std::int32_t run,
                                std::int32_t first, std::int32_t stop) {
    Growth& growth = growth_of(root, link);
    const std::int32_t previous_last = growth.last_run;
    growth.area += stop - first;
    growth.min_x = std::min(growth.min_x, first);
    growth.max_x = std::max(growth.max_x, stop - 1);
    growth.last_run = run;
    next_[previous_last] = run;
    link_[run] = root;
}

// Joins two roots under the smaller, the one whose fill starts first, and returns it. Out of
// line: most runs touch one run above, and the walk keeps its registers.
std::int32_t Components::join(std::int32_t root, std::int32_t other_root) {
    if (root == other_root) return root;
    if (other_root < root) std::swap(root, other_root);
    const Growth from = growth_of(other_root);
    Growth& into = growth_of(root);
    into.area += from.area;
    into.min_x = std::min(into.min_x, from.min_x);
    into.max_x = std::max(into.max_x, from.max_x);
    // The list of the part whose last run is the newer goes last, so the end stays the newest.
    if (from.last_run > into.last_run) {
        next_[into.last_run] = other_root;
        into.last_run = from.last_run;
    } else {
        next_[from.last_run] = next_[root];
        next_[root] = other_root;
    }
    link_[other_root] = root;
    return root;
}
