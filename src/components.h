// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Ink runs to components: which runs a fill of the image takes together.
//
// A component is what a fill takes when it starts at the first ink pixel, in row-major order,
// that no earlier fill took, and spreads by the eight-neighbour moves with two edge rules: a
// move to the left needs x >= 2 and a move upwards needs y >= 2, so column 0 is never entered
// from column 1 and row 0 never from row 1.
//
// Components owns a union-find forest over the runs of one InkRuns. Invariants once finished:
// every component's root is its first run in row-major order (its smallest run index, where
// the scan seeds its fill); the runs of a component are linked in a list from the root; the
// extent (area and bounding box) of every component is known.
#pragma once

#include <cstdint>
#include <vector>

#include "ink_runs.h"

// A component's pixel count and bounding box (inclusive).
struct Extent {
    std::int32_t area;
    std::int32_t min_x;
    std::int32_t min_y;
    std::int32_t max_x;
    std::int32_t max_y;
};

// Labels the runs of one InkRuns row by row, as the reader finishes each (row_done), and
// completes the components once the last row is in (finish).
class Components final : public RowListener {
  public:
    // The runs must outlive this object; they are read as rows arrive.
    explicit Components(const InkRuns& ink) : ink_(ink) {}

    // Forgets every run, keeping the memory, before the runs are read again.
    void clear();
    void row_done(std::int32_t y) override;
    void finish();

    std::int32_t run_count() const { return static_cast<std::int32_t>(link_.size()); }
    // The first root at or after run, or run_count() if none is: the roots, taken in index
    // order, are the components in the order the scan meets them.
    std::int32_t next_root(std::int32_t run) const;
    std::int32_t find_root(std::int32_t run) {
        while (link_[run] >= 0) {
            const std::int32_t up = link_[run];
            const std::int32_t upper = link_[up];
            if (upper < 0) return up;
            link_[run] = upper;  // halve the path on the way
            run = upper;
        }
        return run;
    }
    Extent extent(std::int32_t root) const;
    // The runs of a component: from its root, each run's successor, -1 after the last. The
    // list is not in row-major order where two parts of a component were joined.
    std::int32_t next_run(std::int32_t run) const { return next_[run]; }

  private:
    // What a component of more than one run keeps while it grows.
    // Its lowest row is that of its last run, which is its newest.
    struct Growth {
        std::int32_t area;
        std::int32_t min_x;
        std::int32_t max_x;
        std::int32_t last_run;  // the end of its run list, the run of the largest index
    };

    // An inner run that a head reaches: the head takes the run's set if it reaches it first.
    struct Touch {
        std::int32_t inner;  // the inner run, then its set's root
        std::int32_t head;   // the head's root
    };

    // An inner run of the row above as the walk along it reads it: its columns widened to
    // end, the column after its last pixel, and a run of its component, a root when last seen.
    struct Span {
        std::int32_t first;
        std::int32_t end;
        std::int32_t root;
    };
    // After a row's spans: it stops both tests of the walk, as no run reaches its columns.
    static constexpr Span PAST_ROW = {INT32_MAX, INT32_MAX, 0};

    // link_[run] is the run's parent when >= 0. A root's link is negative: ALONE while its
    // component is that one run, else encodes the index of its Growth entry.
    static constexpr std::int32_t ALONE = INT32_MIN;
    static bool alone(std::int32_t link) { return link == ALONE; }
    static std::int32_t growth_link(std::size_t index) {
        return -1 - static_cast<std::int32_t>(index);
    }
    static std::size_t growth_index(std::int32_t link) {
        return static_cast<std::size_t>(-1 - link);
    }

    void label_row_0();
    void label_column_0(std::int32_t y);
    void label_row_1();
    void join_with_row_above(std::int32_t y);
    void hand_inner_sets_to_heads();

    void new_component(std::int32_t run);
    std::int32_t start_growth(std::int32_t root);
    Growth& growth_of(std::int32_t root, std::int32_t link);
    Growth& growth_of(std::int32_t root);
    void add_run(std::int32_t root, std::int32_t link, std::int32_t run, std::int32_t first,
                 std::int32_t stop);
    [[gnu::noinline]] std::int32_t join_reached(Span* reach, std::int32_t stop);
    [[gnu::noinline]] std::int32_t join(std::int32_t root, std::int32_t other_root);

    const InkRuns& ink_;
    PageArray<std::int32_t> link_;
    PageArray<std::int32_t> next_;
    std::vector<Growth> growth_;
    std::vector<Touch> touches_;
    std::vector<Span> above_;          // the inner runs of the row above, then PAST_ROW
    std::vector<Span> spans_;          // those of the row being labeled
    bool above_column_0_ = false;      // the row above holds a run in column 0
    std::int32_t column_0_head_ = -1;  // root of the head through the latest column-0 pixel
};
