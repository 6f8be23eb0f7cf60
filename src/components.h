// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Ink bits to components: which pixels a fill of the image takes together, found row by row
// and handed out as soon as each is complete.
//
// A component is what a fill takes when it starts at the first ink pixel, in row-major order,
// that no earlier fill took, and spreads by the eight-neighbour moves with two edge rules: a
// move to the left needs x >= 2 and a move upwards needs y >= 2, so column 0 is never entered
// from column 1 and row 0 never from row 1. The edge rules split the pixels in three:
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
// touches that no earlier fill took: a set goes to the head with the earliest first pixel of
// those that touch it, provided that pixel comes before the set's own first pixel; otherwise
// the set is a component of its own.
//
// Components labels one image's rows in order and holds only the runs of the row above and
// what it must know of the components still open: their box and pixel count, their first
// pixel, the runs of their first row, and for heads the inner sets they take. A component is
// complete once no run of the next row continues it (a head, once no inner set it may take is
// open); it is then handed out, and its pixels are found again from the ink bits only if its
// glyph is needed. So memory follows the components open at once, not the image.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ink_bits.h"

// A component's pixel count and bounding box (inclusive).
struct Extent {
    std::int32_t area;
    std::int32_t min_x;
    std::int32_t min_y;
    std::int32_t max_x;
    std::int32_t max_y;
};

// A complete component, as the labeling hands it out. Its pixels are its head's (a run of
// row 0 and the rows column0_from..column0_to of column 0, where it has them) and those of its
// inner sets, each the eight-connected set of inner pixels around one of inner_seeds.
struct ClosedComponent {
    Extent box;
    std::int64_t seed;                  // its first pixel in row-major order: y * width + x
    std::span<const RowRun> first_row;  // its runs in row box.min_y, in no particular order
    RowRun row0;                        // its run of row 0; empty if none
    std::int32_t column0_from;          // its rows of column 0 below row 0; empty if from > to
    std::int32_t column0_to;
    std::span<const std::int64_t> inner_seeds;  // a pixel of each of its inner sets
};

class Components {
  public:
    // Labels the ink of bits, rows in order, and calls closed(component) for every component
    // as soon as it is complete, in no particular order; work_break every few hundred rows.
    template <class Closed>
    void label(const InkBits& bits, Closed&& closed, const WorkBreak& work_break) {
        closed_ = {&closed,
                   [](void* f, const ClosedComponent& c) { (*static_cast<Closed*>(f))(c); }};
        label_rows(bits, work_break);
    }

  private:
    static constexpr std::int32_t NONE = -1;

    // What the walk along the rows updates for every run of an open component: kept apart
    // from the rest, so that more of them share the cache.
    struct Growth {
        std::int32_t area;
        std::int32_t min_x;
        std::int32_t max_x;
        std::int32_t max_y;
        std::int32_t last_row;  // the last row in which a run continued it, or FREE
    };
    static constexpr std::int32_t FREE = INT32_MIN;

    // The rest of what the labeling knows of an open component; heads and inner sets alike.
    struct Record {
        std::int64_t seed;
        std::int32_t min_y;
        std::int32_t best_head;  // inner sets: the touching head of the earliest seed, or NONE
        std::int32_t pending;    // heads: the open inner sets whose best head it is
        bool head;
        bool closed;  // heads: no more touches can come
        RowRun row0;
        std::int32_t column0_from;
        std::int32_t column0_to;
        RowRun first_run;                       // a run of its first row; most have no other
        std::vector<RowRun> first_rest;         // and the others
        std::vector<std::int64_t> inner_seeds;  // heads: the inner sets they take
    };

    // An inner run of the row above as the walk along it reads it: its columns widened to
    // end, the column after its last pixel, and its component.
    struct Span {
        std::int32_t first;
        std::int32_t end;
        std::int32_t id;
    };
    // After a row's spans: it stops both tests of the walk, as no run reaches its columns.
    static constexpr Span PAST_ROW = {INT32_MAX, INT32_MAX, NONE};
    // Set in a span's id once a run of the next row has reached it.
    static constexpr std::int32_t REACHED = INT32_MIN;

    // A head that reaches an inner run of the current row, by the run's place in the row.
    struct Touch {
        std::size_t run;
        std::int32_t head;
    };

    struct Callback {
        void* function;
        void (*call)(void*, const ClosedComponent&);
    };

    // Rows labeled between two calls of the work break.
    static constexpr std::int32_t ROWS_BETWEEN_BREAKS = 256;

    void label_rows(const InkBits& bits, const WorkBreak& work_break);
    void label_row_0();
    void label_column_0(std::int32_t y, bool column_0);
    void label_row_1();
    void join_with_row_above(std::int32_t y);
    void end_row(std::int32_t y, bool column_0);
    void end_image();

    std::int32_t new_record(std::int64_t seed, std::int32_t x, std::int32_t y, std::int32_t end,
                            bool head);
    std::int32_t find(std::int32_t id);
    [[gnu::noinline]] std::int32_t join_reached(Span* reach, std::int32_t stop);
    std::int32_t join(std::int32_t root, std::int32_t other);
    static void add_growth(Growth& into, const Growth& from);
    void touch(std::int32_t inner, std::int32_t head);
    void close_inner(std::int32_t id);
    void close_head(std::int32_t id);
    void release_head(std::int32_t head);
    void finish(std::int32_t id);
    std::span<const RowRun> first_row(const Record& record);
    void free_record(std::int32_t id);

    Callback closed_{};
    std::int32_t width_ = 0;
    std::vector<RowRun> runs_;  // the current row's runs of ink, column 0 apart below row 0
    std::size_t run_count_ = 0;
    std::vector<Span> above_;       // the inner runs of the row above, then PAST_ROW
    std::vector<Span> spans_;       // those of the current row
    std::vector<Span> row0_heads_;  // the heads of row 0, for row 1
    std::vector<Touch> touches_;
    std::vector<Growth> growth_;
    std::vector<Record> records_;
    std::vector<RowRun> first_row_;  // a first row handed out whole
    std::vector<std::int32_t> parent_;
    std::vector<std::int32_t> free_;
    // Ids joined into others in the current row and the row above. The spans of a row may name
    // an id joined in the same row, so an id is free only once the next row is done.
    std::vector<std::int32_t> merged_;
    std::vector<std::int32_t> merged_before_;
    std::size_t inner_begin_ = 0;        // the current row's first inner run, past column 0
    std::int32_t column_0_head_ = NONE;  // the head through the latest column-0 pixel
    bool above_column_0_ = false;        // the row above holds ink in column 0
    bool column_0_ended_ = false;        // and the current row does not
};
