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
// Components labels one image's rows in order and holds only the runs of the row above that
// the current row may reach (spans) and what it must know of the components still open: a
// record of their box and pixel count, their first pixel and the runs of their first row,
// and for heads the inner sets they take. An inner set is complete once no run of the next
// row continues it; a head, once no more inner sets can reach it and those it may take are
// complete. A run that touches nothing open and has no ink below it is a complete component
// at once, and needs no record: a row of millions of dots never holds them open together.
// A complete component is handed out at once, and its pixels are found again from the ink
// bits only if its glyph is needed (fills.h). So memory follows the components open at once,
// not the image: an open inner set costs 56 bytes (its growth, its record, its parent), a
// head some 48 more, and each run of a row that the next may reach 12 bytes.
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

    std::int32_t columns() const { return max_x - min_x + 1; }
    std::int32_t rows() const { return max_y - min_y + 1; }
    // Characters of the glyph: the box's pixels.
    std::int64_t box_area() const { return std::int64_t{columns()} * rows(); }
    // Whether the component fills its box: its glyph is then '0' alone.
    bool fills_box() const { return area == box_area(); }
};

// A complete component, as the labeling hands it out. Its pixels are its head's (a run of
// row 0 and the rows column0_from..column0_to of column 0, where it has them) and those of its
// inner sets, each the eight-connected set of inner pixels around one of inner_seeds. The
// spans point into the labeling's own memory: they are valid during the call that hands the
// component out, and only then.
struct CompleteComponent {
    Extent box;
    std::int64_t seed;                  // its first pixel in row-major order: y * width + x
    std::span<const RowRun> first_row;  // its runs in row box.min_y, in no particular order
    RowRun row0;                        // its run of row 0; empty if none
    std::int32_t column0_from;          // its rows of column 0 below row 0; empty if from > to
    std::int32_t column0_to;
    std::span<const std::int64_t> inner_seeds;  // a pixel of each of its inner sets

    bool has_head() const { return row0.end > row0.first || column0_from <= column0_to; }
};

class Components {
  public:
    // Labels the ink of bits, rows in order, and calls complete(component) for every component
    // as soon as it is complete, in no particular order; work_break every few hundred rows.
    //
    // complete may clear the bits of the component's pixels (a fill takes them): those lie in
    // rows that the labeling has read and never reads again, or, for a run complete at once,
    // in a run of the current row that it has read already.
    template <class Complete>
    void label(const InkBits& bits, Complete&& complete, const WorkBreak& work_break) {
        complete_ = {&complete,
                     [](void* f, const CompleteComponent& c) { (*static_cast<Complete*>(f))(c); }};
        label_rows(bits, work_break);
    }

  private:
    static constexpr std::int32_t NONE = -1;
    // Rows labeled between two calls of the work break.
    static constexpr std::int32_t ROWS_BETWEEN_BREAKS = 256;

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

    // The rest of what the labeling knows of an open component, heads and inner sets alike.
    struct Record {
        std::int64_t seed;
        std::int32_t min_y;
        // Inner sets: the touching head of the earliest seed, or NONE. Heads: their Head.
        std::int32_t link;
        RowRun first_run;         // a run of its first row; most have no other
        std::int32_t first_rest;  // the others, a list in listed_, or NONE
        bool head;
    };

    // What only a head needs.
    struct Head {
        std::int32_t pending;  // the open inner sets whose best head it is
        bool sealed;           // no more inner sets can reach it
        RowRun row0;
        std::int32_t column0_from;
        std::int32_t column0_to;
        std::vector<std::int64_t> inner_seeds;  // the inner sets it takes
    };

    // A run of a first row beyond a record's first_run, in a list.
    struct ListedRun {
        RowRun run;
        std::int32_t next;
    };

    // A run of the row above as the walk along it reads it: its columns widened to end, the
    // column after its last pixel, and its component. The spans of a row are its inner runs
    // that the next row may reach, and row 0's heads for row 1; nothing widens them.
    struct Span {
        std::int32_t first;
        std::int32_t end;
        std::int32_t id;
    };
    // After a row's spans: it stops both tests of the walk, as no run reaches its columns.
    static constexpr Span PAST_ROW = {INT32_MAX, INT32_MAX, NONE};
    // Set in a span's id once a run of the next row has reached it.
    static constexpr std::int32_t REACHED = INT32_MIN;

    // A head that reaches an inner run of the current row, by the run's span.
    struct Touch {
        std::size_t span;
        std::int32_t head;
    };

    struct Callback {
        void* function;
        void (*call)(void*, const CompleteComponent&);
    };

    void label_rows(const InkBits& bits, const WorkBreak& work_break);
    void start_image(const InkBits& bits);
    void label_row0(const InkBits& bits);
    void label_row(const InkBits& bits, std::int32_t y);
    void label_column0(std::int32_t y, bool column0, bool inner_at_column1);
    void join_row1(const InkBits& bits, std::size_t from, std::size_t count);
    void join_with_row_above(const InkBits& bits, std::int32_t y, std::size_t from,
                             std::size_t count);
    void end_row(std::int32_t y, bool column0);
    void apply_touches();
    void complete_unreached(std::int32_t y);
    void free_merged();
    void end_image();

    // Whether row y + 1 holds ink next to columns first..end - 1 of row y.
    static bool ink_below(const InkBits& bits, std::int32_t y, std::int32_t first,
                          std::int32_t end);
    void hand_out_run(std::int32_t y, RowRun run, bool head);
    // Makes room for count more spans of the current row past those it holds; the room is
    // kept from row to row, so that rows rarely grow it.
    void room_for_spans(std::size_t count) {
        if (spans_.size() < span_count_ + count) grow_spans(count);
    }
    void grow_spans(std::size_t count);

    std::int32_t new_record(std::int64_t seed, std::int32_t x, std::int32_t y, std::int32_t end,
                            bool head);
    std::int32_t find(std::int32_t id);
    [[gnu::noinline]] std::int32_t join_reached(Span* reach, std::int32_t stop);
    std::int32_t join(std::int32_t root, std::int32_t other);
    void join_best_heads(std::int32_t root, std::int32_t head, std::int32_t other_head);
    void add_first_row(Record& into, Record& from);
    static void add_growth(Growth& into, const Growth& from);
    void touch(std::int32_t inner, std::int32_t head);
    void complete_inner(std::int32_t id);
    void seal_head(std::int32_t id);
    void release_head(std::int32_t id);
    void hand_out(std::int32_t id);
    std::span<const RowRun> first_row(const Record& record);
    void free_record(std::int32_t id);
    void free_more(Record& record);
    void free_list(std::int32_t first);
    Head& head_of(std::int32_t id) {
        return heads_[static_cast<std::size_t>(records_[static_cast<std::size_t>(id)].link)];
    }

    Callback complete_{};
    std::int32_t width_ = 0;
    std::int32_t row_ = 0;         // the row being labeled
    std::vector<RowRun> runs_;     // a piece of the current row's runs, column 0 apart
    std::vector<Span> above_;      // the spans of the row above, then PAST_ROW
    std::size_t above_count_ = 0;  // how many
    std::vector<Span> spans_;      // those of the current row, as many as span_count_
    std::size_t span_count_ = 0;
    std::size_t above_at_ = 0;      // the walk's place in above_
    std::vector<Span> row0_heads_;  // the heads of row 0 that reach row 1, then PAST_ROW
    std::size_t row0_head_at_ = 0;  // the walk's place in them
    std::vector<Touch> touches_;
    std::vector<Growth> growth_;
    std::vector<Record> records_;
    std::vector<std::int32_t> parent_;
    std::vector<std::int32_t> free_;
    std::vector<Head> heads_;
    std::vector<std::int32_t> free_heads_;
    std::vector<ListedRun> listed_;
    std::vector<std::int32_t> free_listed_;
    std::vector<RowRun> first_row_;  // a first row handed out whole
    // Ids joined into others in the current row and the row above. The spans of a row may name
    // an id joined in the same row, so an id is free only once the next row is done.
    std::vector<std::int32_t> merged_;
    std::vector<std::int32_t> merged_before_;
    std::int32_t column0_head_ = NONE;  // the head through the latest column-0 pixel
    bool above_column0_ = false;        // the row above holds ink in column 0, of an open head
    bool column0_ended_ = false;        // and the current row does not
};
