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
// the current row may reach (spans) and a record (a slot) for each component still open: an
// inner set's box, pixel count and first pixel, a head's first pixel and how many open sets
// it waits for, and the inner sets a head has taken, each kept in its own slot until the head
// is complete. An inner set is complete once no run of the next row continues it; a head, once
// no more inner sets can reach it and those it may take are complete. A run that touches
// nothing open and has no ink below it is a complete component at once, and needs no slot: a
// row of millions of dots never holds them open together. A complete component is handed out
// at once, and its pixels are found again from the ink bits only if its glyph is needed
// (fills.h); so are its first row and a head's own pixels, which the bits keep.
//
// Memory. A slot is 24 bytes, a span 12, and the labeling's arrays grow by doubling only up to
// limits::LABELING_STEP bytes, by that much at a time past it. In an image of width W and
// height H, at any moment:
//  - the spans of the row above not yet passed and those of the current row written so far
//    lie in columns that do not overlap, a pixel apart at least: both rows share one buffer of
//    at most W / 2 + 4 spans (6 bytes a column), or of a step where the two rows fit in it
//    side by side, and the ids of spans above that the walk passed with no run reaching
//    them, kept until the row ends, are fewer than W / 2 (2 bytes a column);
//  - the open inner sets are fewer than W / 2 + 1: each holds a run of the row above or a new
//    run of the current row that touches none of them, and those runs are a pixel apart; the
//    ids joined into others in a row are freed when it ends, as no span names them then;
//  - a head of row 0 that is still open waits for an open set that it touches in row 1, and
//    each set it has taken touched it there too, the sets by different runs of row 1: the heads
//    of row 0 and their sets together are fewer than W / 2. Heads of column 0 and their sets
//    touch column 1 by different vertical runs: fewer than H / 2 + 1 together.
// So the slots are fewer than W + H / 2 + 2, and the labeling holds at most 32 bytes a column of
// the widest image and 12 bytes a row of the tallest, plus three steps of its arrays.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "ink_bits.h"
#include "page_array.h"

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

// One record of the labeling, by its role: an inner set, open or the first that a head has
// taken; more first pixels of sets a head has taken; a head; or free.
union LabelSlot {
    static constexpr int SEEDS = 5;
    struct InnerSet {
        std::int32_t area;
        std::int32_t min_x;
        std::int32_t max_x;
        std::int32_t last_row;  // the last row a run continued it in: its max_y
        union {
            // Its first pixel in row-major order, y * width + x.
            std::int32_t seed;
            // Once joined into another set: the next set joined in this row, or -1.
            std::int32_t next_joined;
        };
        union {
            // Open: its place in the sets' forest: >= 0, the set it was joined into; < 0, a
            // root, whose best head is -2 - up (-1: none).
            std::int32_t up;
            // The first set a head took: the head's first Seeds, or -1.
            std::int32_t more_seeds;
        };
    } set;
    // The first pixels of sets a head took after its first, which holds their pixel counts
    // and boxes too: a list, the one with room first; -1 past the last.
    struct Seeds {
        std::int32_t seed[SEEDS];
        std::int32_t next;
    } seeds;
    struct Head {
        std::int32_t seed;
        std::int32_t pending;      // the open inner sets whose best head it is
        std::int32_t first_taken;  // the first inner set it took, or -1
        std::int32_t row0_end;     // a head of row 0: the end of its run; 0 for one of column 0
        std::int32_t column0_to;   // its last row of column 0 below row 0; 0 if none
        bool sealed;               // no more inner sets can reach it
    } head;
    std::int32_t next_free;
};

// The memory bound above counts on it.
static_assert(sizeof(LabelSlot) == 24);

// The first pixels of a complete component's inner sets: one, or the sets its head took.
class InnerSeeds {
  public:
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::int64_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::int64_t*;
        using reference = std::int64_t;

        Iterator() = default;
        Iterator(const LabelSlot* slots, std::int32_t at, std::int64_t single)
            : slots_(slots), at_(at), single_(single) {}
        std::int64_t operator*() const {
            if (slots_ == nullptr) return single_;
            return index_ < 0 ? slots_[at_].set.seed : slots_[at_].seeds.seed[index_];
        }
        Iterator& operator++() {
            if (slots_ == nullptr) {
                at_ = -1;
            } else if (index_ < 0) {  // from the first set to the Seeds after it
                enter(slots_[at_].set.more_seeds);
            } else if (++index_ == LabelSlot::SEEDS || slots_[at_].seeds.seed[index_] < 0) {
                enter(slots_[at_].seeds.next);
            }
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const {
            return at_ == other.at_ && (at_ < 0 || index_ == other.index_);
        }

      private:
        void enter(std::int32_t seeds) {
            at_ = seeds;
            index_ = 0;
        }

        const LabelSlot* slots_ = nullptr;  // null for a single seed
        std::int32_t at_ = -1;              // -1 past the last
        int index_ = -1;                    // -1: the first set's own; else in at_'s Seeds
        std::int64_t single_ = 0;
    };

    InnerSeeds() = default;
    static InnerSeeds one(std::int64_t seed) {
        InnerSeeds seeds;
        seeds.begin_ = Iterator(nullptr, 0, seed);
        return seeds;
    }
    static InnerSeeds taken(const LabelSlot* slots, std::int32_t first) {
        InnerSeeds seeds;
        seeds.begin_ = Iterator(slots, first, 0);
        return seeds;
    }
    Iterator begin() const { return begin_; }
    Iterator end() const { return {}; }
    bool empty() const { return begin_ == end(); }

  private:
    Iterator begin_;
};

// A complete component, as the labeling hands it out. Its pixels are its head's (a run of
// row 0 and the rows column0_from..column0_to of column 0, where it has them) and those of its
// inner sets, each the eight-connected set of inner pixels around one of inner_seeds. The
// seeds point into the labeling's own memory: they are valid during the call that hands the
// component out, and only then.
struct CompleteComponent {
    Extent box;
    std::int64_t seed;          // its first pixel in row-major order: y * width + x
    RowRun first_run;           // the run of row box.min_y that holds its first pixel
    std::int32_t known;         // the glyph's first characters that first_run decides
    RowRun row0;                // its run of row 0; empty if none
    std::int32_t column0_from;  // its rows of column 0 below row 0; empty if from > to
    std::int32_t column0_to;
    InnerSeeds inner_seeds;

    bool has_head() const { return row0.end > row0.first || column0_from <= column0_to; }
};

class Components {
  public:
    // Labels the ink of bits, rows in order, and calls complete(component) for every component
    // as soon as it is complete, in no particular order; work_break every few hundred rows.
    //
    // complete may clear the bits of the component's inner pixels (a fill takes them): those
    // lie in rows that the labeling has read and never reads again, or, for a run complete at
    // once, in a run of the current row that it has read already.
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
    // In a free inner set's last_row, and of one whose completion is under way.
    static constexpr std::int32_t FREE = INT32_MIN;

    // A run of the row above as the walk along it reads it: its columns widened to end, the
    // column after its last pixel, and its slot. The spans of a row are its inner runs that
    // the next row may reach, and row 0's heads for row 1.
    struct Span {
        std::int32_t first;
        std::int32_t end;
        std::int32_t id;
    };
    // After a row's spans: it stops both tests of the walk, as no run reaches its columns.
    static constexpr Span PAST_ROW = {INT32_MAX, INT32_MAX, NONE};

    // A head of column 0 that reaches an inner run of the current row, by the run's span.
    struct Touch {
        std::int32_t span;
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
    // shared: the row's spans may reach those of the row above in the buffer.
    template <bool shared>
    void join_with_row_above(const InkBits& bits, std::int32_t y, std::size_t from,
                             std::size_t count);
    void end_row(std::int32_t y, bool column0);
    void apply_touches();
    void complete_unreached(std::int32_t y);
    void complete_listed_sets(std::int32_t last_row);
    void name_roots();
    void free_merged();
    void end_image();

    // Whether row y + 1 holds ink next to columns first..end - 1 of row y.
    static bool ink_below(const InkBits& bits, std::int32_t y, std::int32_t first,
                          std::int32_t end);
    void hand_out_run(std::int32_t y, RowRun run, bool head);

    // The span buffer holds the spans of the row above, above_begin_ .. above_end_ and their
    // PAST_ROW at above_end_, and those of the current row from row_begin_ on: after the row
    // above's where the buffer has room for both (pages: always), otherwise from the buffer's
    // start, over spans above that the walk has passed. The walk writes freely below
    // write_limit_; a write there is looked at first (write_into_above).
    void start_row_spans(std::size_t runs, bool whole_row);
    void write_into_above();
    void make_room();
    void move_above(std::size_t to);
    void grow_spans(std::size_t count);
    std::size_t span_bound() const { return static_cast<std::size_t>(width_) / 2 + 4; }
    void push_unreached(std::int32_t id);
    void end_row_spans();

    std::int32_t new_slot();
    void free_slot(std::int32_t id);
    std::int32_t new_set(std::int32_t x, std::int32_t y, std::int32_t end, std::int32_t head);
    std::int32_t new_head(std::int32_t seed, std::int32_t row0_end, std::int32_t column0_to);
    LabelSlot::InnerSet& set(std::int32_t id) { return slots_[static_cast<std::size_t>(id)].set; }
    LabelSlot::Head& head(std::int32_t id) { return slots_[static_cast<std::size_t>(id)].head; }
    static std::int32_t best_head(const LabelSlot::InnerSet& set) { return -2 - set.up; }
    static void set_best_head(LabelSlot::InnerSet& set, std::int32_t head) { set.up = -2 - head; }
    std::int32_t find(std::int32_t id);
    [[gnu::noinline]] std::int32_t join_reached(Span* reach, std::int32_t stop);
    std::int32_t join(std::int32_t root, std::int32_t other);
    static void add_set(LabelSlot::InnerSet& into, const LabelSlot::InnerSet& from);
    // A set grown by a run of the row being labeled, y, from first to end - 1.
    static void add_run(LabelSlot::InnerSet& into, std::int32_t y, std::int32_t first,
                        std::int32_t end) {
        into.area += end - first;
        into.min_x = std::min(into.min_x, first);
        into.max_x = std::max(into.max_x, end - 1);
        into.last_row = y;
    }
    void join_best_heads(std::int32_t root, std::int32_t head, std::int32_t other_head);
    void touch(std::int32_t inner, std::int32_t head);
    void take_into(std::int32_t head, std::int32_t id);
    void complete_inner(std::int32_t id);
    void seal_head(std::int32_t id);
    void release_head(std::int32_t id);
    void hand_out_inner(std::int32_t id);
    void hand_out_head(std::int32_t id);
    RowRun run_at(std::int32_t y, std::int32_t x) const;

    Callback complete_{};
    const InkBits* bits_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t row_ = 0;               // the row being labeled
    std::vector<RowRun> runs_;           // a piece of the current row's runs, column 0 apart
    PageArray<Span> spans_;              // as many as it can hold
    std::size_t above_begin_ = 0;        // the row above's spans
    std::size_t above_at_ = 0;           // the walk's place among them
    std::size_t reached_ = 0;            // the spans before it were reached by a run
    std::size_t above_end_ = 0;          // their PAST_ROW
    std::size_t row_begin_ = 0;          // the current row's spans
    std::size_t span_count_ = 0;         // how many it has
    std::size_t write_limit_ = 0;        // a span written here or past needs a look first
    bool shared_ = false;                // the row may need to write there
    PageArray<std::int32_t> unreached_;  // ids of spans above that the walk passed unreached
    std::size_t unreached_count_ = 0;
    std::vector<Touch> touches_;
    PageArray<LabelSlot> slots_;
    std::int32_t free_ = NONE;          // free slots, a list by next_free
    std::int32_t merged_ = NONE;        // sets joined into others in this row, by next_joined
    std::int32_t column0_head_ = NONE;  // the head through the latest column-0 pixel
    bool above_column0_ = false;        // the row above holds ink in column 0, of an open head
    bool column0_ended_ = false;        // and the current row does not
};
