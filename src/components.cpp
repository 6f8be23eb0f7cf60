// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "components.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <utility>

#include "glyphrank_limits.h"

// The one way two parts of a component become one: their pixel counts added, their boxes
// joined (an inner set's rows end at its last row).
void Components::add_set(LabelSlot::InnerSet& into, const LabelSlot::InnerSet& from) {
    into.area += from.area;
    into.min_x = std::min(into.min_x, from.min_x);
    into.max_x = std::max(into.max_x, from.max_x);
    into.last_row = std::max(into.last_row, from.last_row);
}

void Components::label_rows(const InkBits& bits, const WorkBreak& work_break) {
    start_image(bits);
    for (std::int32_t y = 0; y < bits.height; ++y) {
        row_ = y;
        if (y % ROWS_BETWEEN_BREAKS == ROWS_BETWEEN_BREAKS - 1 && work_break) work_break();
        if (y == 0) {
            label_row0(bits);
        } else {
            label_row(bits, y);
        }
    }
    end_image();
}

void Components::start_image(const InkBits& bits) {
    bits_ = &bits;
    width_ = bits.width;
    row_ = 0;
    // The buffer holds at least the PAST_ROW of an empty row above.
    if (spans_.empty()) {
        spans_.grow_by_steps(1, limits::LABELING_STEP);
        spans_.resize(spans_.capacity());
    }
    above_begin_ = 0;
    above_at_ = 0;
    reached_ = 0;
    above_end_ = 0;
    spans_[0] = PAST_ROW;
    row_begin_ = 0;
    span_count_ = 0;
    unreached_count_ = 0;
    touches_.clear();
    slots_.clear();
    free_ = NONE;
    merged_ = NONE;
    column0_head_ = NONE;
    above_column0_ = false;
    column0_ended_ = false;
}

[[gnu::always_inline]] inline bool Components::ink_below(const InkBits& bits, std::int32_t y,
                                                         std::int32_t first, std::int32_t end) {
    if (y + 1 >= bits.height) return false;
    const std::int64_t base = bits.row_base(y + 1);
    return bits.any_set(base + std::max(first - 1, 0),
                        std::min(base + std::int64_t{end} + 1, bits.row_end(y + 1)));
}

// Every run of row 0 is a head. The one that holds (0, 0) also takes column 0 below it. A head
// with no ink below it is complete at once; the others are the spans that row 1 reads.
void Components::label_row0(const InkBits& bits) {
    RowRuns row(bits, 0);
    std::size_t count = row.next(runs_);
    start_row_spans(count, !row.more());
    for (; count > 0; count = row.more() ? row.next(runs_) : 0) {
        for (std::size_t i = 0; i < count; ++i) {
            const RowRun run = runs_[i];
            if (!ink_below(bits, 0, run.first, run.end)) {
                hand_out_run(0, run, true);
                continue;
            }
            const std::int32_t id = new_head(run.first, run.end, 0);
            if (row_begin_ + span_count_ == write_limit_) write_into_above();
            spans_[row_begin_ + span_count_++] = {run.first, run.end, id};
        }
    }
    above_column0_ = span_count_ > 0 && spans_[row_begin_].first == 0;
    column0_head_ = above_column0_ ? spans_[row_begin_].id : NONE;
    end_row_spans();
}

// A lower row: the pixel of column 0 apart, then its inner runs against the spans of the row
// above, a piece at a time, then what the row completes.
[[gnu::always_inline]] inline void Components::label_row(const InkBits& bits, std::int32_t y) {
    RowRuns row(bits, y);
    std::size_t count = row.next(runs_);
    // A blank row below a blank row changes nothing: the margins of a page.
    if (count == 0 && above_begin_ == above_end_ && !above_column0_ && y > 1) return;
    const bool column0 = count > 0 && runs_.front().first == 0;
    std::size_t inner = 0;  // the first inner run of the piece
    if (column0) {          // the pixel (0, y) apart from the inner run that follows it
        if (runs_.front().end == 1) {
            inner = 1;
        } else {
            runs_.front().first = 1;
        }
    }
    label_column0(y, column0, inner < count && runs_[inner].first == 1);
    start_row_spans(count, !row.more());
    for (; count > 0; count = row.more() ? row.next(runs_) : 0, inner = 0) {
        if (y == 1) {
            join_row1(bits, inner, count);
        } else if (!shared_) {
            join_with_row_above<false>(bits, y, inner, count);
        } else {
            join_with_row_above<true>(bits, y, inner, count);
        }
    }
    end_row(y, column0);
}

// The pixel (0, y) continues the head of the pixel above it or starts a head of its own. Heads
// of column 0 reach column 1 to the right and down-right (down-right from row 0 is the row-0
// head reaching down, found by join_row1). Up-right adds nothing: the pixel it reaches is
// reached to the right from the column-0 pixel above, or comes before the head's first pixel.
// The inner run at column 1, if any, is the row's first span: such a run is never complete at
// once, as a head may reach it.
void Components::label_column0(std::int32_t y, bool column0, bool inner_at_column1) {
    if (above_column0_ && y > 1 && inner_at_column1) touches_.push_back({0, column0_head_});
    column0_ended_ = above_column0_ && !column0;
    if (!column0) return;
    if (above_column0_) {
        head(column0_head_).column0_to = y;
    } else {
        column0_head_ = new_head(y * width_, 0, y);
    }
    if (inner_at_column1) touches_.push_back({0, column0_head_});
}

// Row 0 holds heads, which reach down into row 1 without joining; each inner run of row 1
// starts a set, which the leftmost head that touches it waits for, or takes at once where the
// run has no ink below. A head that no later run of the row can touch is sealed as the walk
// passes it.
void Components::join_row1(const InkBits& bits, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < count; ++i) {
        const RowRun run = runs_[i];
        while (spans_[above_at_].end < run.first) {
            const std::int32_t passed = spans_[above_at_++].id;
            if (passed != column0_head_) seal_head(passed);
        }
        const Span above = spans_[above_at_];
        const std::int32_t best = above.first <= run.end ? above.id : NONE;
        const bool complete = run.first > 1 && !ink_below(bits, 1, run.first, run.end);
        if (complete && best == NONE) {
            hand_out_run(1, run, false);
            continue;
        }
        const std::int32_t id = new_set(run.first, 1, run.end, complete ? NONE : best);
        if (complete) {
            take_into(best, id);
            continue;
        }
        if (best != NONE) ++head(best).pending;
        if (row_begin_ + span_count_ == write_limit_) write_into_above();
        spans_[row_begin_ + span_count_++] = {run.first, run.end, id};
    }
}

// A lower row holds inner runs after its column 0; they join the sets of the inner runs they
// touch in the row above. One walk along both rows: a run of the row above that ends left of
// a run ends left of every later one, and one that reaches a run may reach the next. So the
// spans reached so far are those before `reached`, and a span the walk passes at or past it
// was reached by no run: it is listed as it is passed, its set may be complete.
template <bool shared>
void Components::join_with_row_above(const InkBits& bits, std::int32_t y, std::size_t from,
                                     std::size_t count) {
    Span* spans = spans_.data();
    Span* above = spans + above_at_;  // the first span above that may reach the run
    Span* reached = spans + reached_;
    Span* span = spans + row_begin_ + span_count_;
    Span* limit = spans + write_limit_;
    LabelSlot* slots = slots_.data();
    // The runs by a pointer of their own: every register counts in this loop.
    const RowRun* const runs_end = runs_.data() + count;
    for (const RowRun* run = runs_.data() + from; run != runs_end; ++run) {
        const std::int32_t first = run->first;
        const std::int32_t stop = run->end;
        for (; above->end < first; ++above) {
            if (above >= reached) push_unreached(above->id);
        }
        std::int32_t id;
        if (above->first > stop) {
            // Nothing above reaches it, and no head can but at column 1: with no ink below,
            // it is a component of its own, complete.
            if (first > 1 && !ink_below(bits, y, first, stop)) {
                hand_out_run(y, *run, false);
                continue;
            }
            id = new_set(first, y, stop, NONE);
            slots = slots_.data();
        } else {
            // Mostly the span above names its set still and the next one does not reach.
            assert(above + 1 >= reached);  // a run reaches no span before the last one reached
            id = above->id;
            reached = above + 1;
            if (slots[id].set.up >= 0 || (above + 1)->first <= stop) {
                id = join_reached(above, stop);
                reached = spans + reached_;
            }
            add_run(slots[id].set, y, first, stop);
        }
        if (shared && span == limit) {  // among the spans above: only where the walk has passed
            span_count_ = static_cast<std::size_t>(span - spans) - row_begin_;
            above_at_ = static_cast<std::size_t>(above - spans);
            reached_ = static_cast<std::size_t>(reached - spans);
            write_into_above();
            spans = spans_.data();
            span = spans + row_begin_ + span_count_;
            above = spans + above_at_;
            reached = spans + reached_;
            limit = spans + write_limit_;
        }
        *span++ = {first, stop, id};
    }
    // Less the runs complete at once.
    span_count_ = static_cast<std::size_t>(span - spans) - row_begin_;
    above_at_ = static_cast<std::size_t>(above - spans);
    reached_ = static_cast<std::size_t>(reached - spans);
}

// What the row completes, in this order: the heads' touches of the row's inner sets first, so
// that a set no longer continued knows its best head; then the sets of the row above that no
// run of this row continued, which may release their heads (row 1: the heads of row 0 are
// sealed instead); then the heads that no more touches can reach. The row's spans then name
// the sets as they are, so that those joined into others are free.
void Components::end_row(std::int32_t y, bool column0) {
    apply_touches();
    if (y == 1) {
        // Row 0's heads reach no lower than row 1; the one of (0, 0) goes on with column 0.
        for (; above_at_ < above_end_; ++above_at_) {
            const std::int32_t id = spans_[above_at_].id;
            if (id != column0_head_) seal_head(id);
        }
    } else {
        complete_unreached(y);
    }
    if (merged_ != NONE) {  // without a join in the row, its spans name their sets
        name_roots();
        free_merged();
    }
    if (column0_ended_) {
        seal_head(column0_head_);
        column0_head_ = NONE;
        column0_ended_ = false;
    }
    above_column0_ = column0;
    end_row_spans();
}

void Components::apply_touches() {
    for (const Touch& t : touches_) {
        touch(find(spans_[row_begin_ + static_cast<std::size_t>(t.span)].id), t.head);
    }
    touches_.clear();
}

// The sets of the spans above that no run reached: those that no run of this row continued
// through another span are complete. Every open inner set has a span in the row above: the
// runs of its last row. The walk listed those it passed; the rest lie after its place.
void Components::complete_unreached(std::int32_t y) {
    for (std::size_t at = std::max(above_at_, reached_); at < above_end_; ++at) {
        push_unreached(spans_[at].id);
    }
    complete_listed_sets(y - 1);
}

// Completes each set named by the listed ids whose last row is last_row, once. All are found
// before any is completed: a complete set's slot may be taken by its head, where its up no
// longer leads to a set.
void Components::complete_listed_sets(std::int32_t last_row) {
    std::size_t sets = 0;
    for (std::size_t i = 0; i < unreached_count_; ++i) {
        const std::int32_t root = find(unreached_[i]);
        LabelSlot::InnerSet& listed = set(root);
        assert(listed.last_row == last_row || listed.last_row == last_row + 1 ||
               listed.last_row == FREE);
        if (listed.last_row != last_row) continue;
        listed.last_row = FREE;  // listed once
        unreached_[sets++] = root;
    }
    for (std::size_t i = 0; i < sets; ++i) {
        set(unreached_[i]).last_row = last_row;
        complete_inner(unreached_[i]);
    }
    unreached_count_ = 0;
}

// The row's spans name the sets their runs belong to, not sets since joined into others.
void Components::name_roots() {
    Span* const spans = spans_.data() + row_begin_;
    const LabelSlot* const slots = slots_.data();
    for (std::size_t i = 0; i < span_count_; ++i) {
        const std::int32_t up = slots[spans[i].id].set.up;
        if (up >= 0) spans[i].id = find(up);
    }
}

// The sets joined into others in this row: no span names them now.
void Components::free_merged() {
    while (merged_ != NONE) {
        const std::int32_t next = set(merged_).next_joined;
        free_slot(merged_);
        merged_ = next;
    }
}

// After the last row every component is complete.
void Components::end_image() {
    if (row_ > 0) {
        for (std::size_t at = above_begin_; at < above_end_; ++at) push_unreached(spans_[at].id);
        complete_listed_sets(row_);
    }
    if (column0_head_ != NONE) seal_head(column0_head_);
    column0_head_ = NONE;
    // Every component was handed out: no slot is left open.
    assert([this] {
        std::size_t free = 0;
        for (std::int32_t id = free_; id != NONE;
             id = slots_[static_cast<std::size_t>(id)].next_free) {
            ++free;
        }
        return free == slots_.size();
    }());
}

// Where the current row's spans go, for a row of `runs` runs or, where the row has more
// pieces (whole_row false), more: after the row above's where the buffer has room for them,
// or before them; where neither, the buffer grows to hold both, but not past what one row of
// this width can need; past that the row is written from the buffer's start, the spans above
// moved to its end.
void Components::start_row_spans(std::size_t runs, bool whole_row) {
    span_count_ = 0;
    above_at_ = above_begin_;
    reached_ = above_begin_;
    shared_ = false;
    const std::size_t waiting = above_end_ + 1 - above_begin_;  // and the PAST_ROW
    const std::size_t wanted = runs + 1;
    if (whole_row) {
        if (spans_.size() - (above_end_ + 1) >= wanted) {
            row_begin_ = above_end_ + 1;
            write_limit_ = spans_.size();
            return;
        }
        if (above_begin_ >= wanted) {
            row_begin_ = 0;
            write_limit_ = above_begin_;
            return;
        }
        // Both rows side by side: in the room the buffer has, or grown to it where that stays
        // within what a row of this width can need, or within a step of the arrays.
        const std::size_t room = std::max(span_bound(), limits::LABELING_STEP / sizeof(Span));
        if (waiting + wanted <= std::max(spans_.size(), room)) {
            move_above(0);
            grow_spans(waiting + wanted);
            row_begin_ = waiting;
            write_limit_ = spans_.size();
            return;
        }
    }
    move_above(spans_.size() - waiting);
    row_begin_ = 0;
    write_limit_ = above_begin_;
    shared_ = true;
}

// The next span of the current row goes where a span above stands: one the walk has passed,
// listed if no run reached it, or, where the row has caught up with the walk, after more room
// is made.
void Components::write_into_above() {
    const std::size_t at = row_begin_ + span_count_;
    assert(row_begin_ == 0 && at >= above_begin_ && at <= above_at_);
    if (at == above_at_) {
        make_room();
        return;
    }
    // The walk has listed the span there already where no run reached it; row 1 seals the
    // heads of row 0 as it passes them.
    write_limit_ = at + 1;
}

// The spans above that the walk has not passed move to the end of the buffer, which first
// grows where they stand there already: the row and they fill it.
void Components::make_room() {
    const std::size_t waiting = above_end_ + 1 - above_at_;
    above_begin_ = above_at_;
    if (above_end_ + 1 == spans_.size()) grow_spans(spans_.size() + 1);
    move_above(spans_.size() - waiting);
    write_limit_ = above_begin_;
}

// The spans above, and their PAST_ROW, to start at `to`.
void Components::move_above(std::size_t to) {
    const std::size_t waiting = above_end_ + 1 - above_begin_;
    if (to != above_begin_) {
        std::memmove(spans_.data() + to, spans_.data() + above_begin_, waiting * sizeof(Span));
    }
    above_at_ = to + (above_at_ - above_begin_);
    reached_ = to + (std::max(reached_, above_begin_) - above_begin_);
    above_begin_ = to;
    above_end_ = to + waiting - 1;
}

void Components::grow_spans(std::size_t count) {
    spans_.grow_by_steps(count, limits::LABELING_STEP);
    spans_.resize(spans_.capacity());
}

// The current row's spans become the row above's.
void Components::end_row_spans() {
    above_begin_ = row_begin_;
    above_end_ = row_begin_ + span_count_;
    above_at_ = above_begin_;
    reached_ = above_begin_;
    assert(above_end_ < spans_.size());
    spans_[above_end_] = PAST_ROW;
    span_count_ = 0;
}

void Components::push_unreached(std::int32_t id) {
    if (unreached_count_ == unreached_.size()) {
        unreached_.grow_by_steps(unreached_count_ + 1, limits::LABELING_STEP);
        unreached_.resize(unreached_.capacity());
    }
    unreached_[unreached_count_++] = id;
}

// A run that is a component on its own: a head of row 0, or an inner set.
void Components::hand_out_run(std::int32_t y, RowRun run, bool head) {
    const std::int64_t seed = std::int64_t{y} * width_ + run.first;
    const CompleteComponent component = {{run.end - run.first, run.first, y, run.end - 1, y},
                                         seed,
                                         run,
                                         run.end - run.first,
                                         head ? run : RowRun{0, 0},
                                         1,
                                         0,
                                         head ? InnerSeeds() : InnerSeeds::one(seed)};
    assert(component.box.max_y <= row_);  // in rows read already (see label)
    complete_.call(complete_.function, component);
}

std::int32_t Components::new_slot() {
    if (free_ != NONE) {
        const std::int32_t id = free_;
        free_ = slots_[static_cast<std::size_t>(id)].next_free;
        return id;
    }
    // Free slots are taken first, so the slots held are the most open at once: fewer than
    // W + H / 2 + 2 (components.h), which the memory bound counts on.
    const std::size_t id = slots_.size();
    assert(id + 1 <
           static_cast<std::size_t>(width_) + static_cast<std::size_t>(bits_->height) / 2 + 2);
    slots_.grow_by_steps(id + 1, limits::LABELING_STEP);
    slots_.resize(id + 1);
    return static_cast<std::int32_t>(id);
}

void Components::free_slot(std::int32_t id) {
    slots_[static_cast<std::size_t>(id)].next_free = free_;
    free_ = id;
}

// A set of one run, columns x..end - 1 of row y, waited for by head (or NONE).
std::int32_t Components::new_set(std::int32_t x, std::int32_t y, std::int32_t end,
                                 std::int32_t head) {
    const std::int32_t id = new_slot();
    slots_[static_cast<std::size_t>(id)].set = {end - x,          x,          end - 1, y,
                                                {y * width_ + x}, {-2 - head}};
    return id;
}

std::int32_t Components::new_head(std::int32_t seed, std::int32_t row0_end,
                                  std::int32_t column0_to) {
    const std::int32_t id = new_slot();
    slots_[static_cast<std::size_t>(id)].head = {seed, 0, NONE, row0_end, column0_to, false};
    return id;
}

std::int32_t Components::find(std::int32_t id) {
    LabelSlot* const slots = slots_.data();
    while (slots[id].set.up >= 0) {
        const std::int32_t up = slots[id].set.up;
        const std::int32_t above = slots[up].set.up;
        if (above >= 0) slots[id].set.up = above;  // halve the path on the way
        id = up;
    }
    return id;
}

// The set of everything the spans from reach on reach before stop.
// The spans reached are those before reached_ then.
std::int32_t Components::join_reached(Span* reach, std::int32_t stop) {
    std::int32_t root = find(reach->id);
    for (++reach; reach->first <= stop; ++reach) root = join(root, find(reach->id));
    reached_ = static_cast<std::size_t>(reach - spans_.data());
    return root;
}

// Joins two inner sets; root takes other's place, and other is freed when the row ends.
std::int32_t Components::join(std::int32_t root, std::int32_t other) {
    if (root == other) return root;
    LabelSlot::InnerSet& into = set(root);
    LabelSlot::InnerSet& from = set(other);
    add_set(into, from);
    into.seed = std::min(into.seed, from.seed);
    const std::int32_t into_head = best_head(into);
    const std::int32_t from_head = best_head(from);
    from.up = root;
    from.next_joined = merged_;
    merged_ = other;
    join_best_heads(root, into_head, from_head);
    return root;
}

// The joined set keeps the better of its two parts' best heads, and the other head counts it
// no more.
void Components::join_best_heads(std::int32_t root, std::int32_t head_id, std::int32_t other_head) {
    if (other_head == NONE) return;
    if (head_id == NONE) {
        set_best_head(set(root), other_head);
    } else if (head_id == other_head) {
        release_head(head_id);  // two sets it may take are one now
    } else {
        const bool other_first = head(other_head).seed < head(head_id).seed;
        set_best_head(set(root), other_first ? other_head : head_id);
        release_head(other_first ? head_id : other_head);
    }
}

// A head reaches the inner set of root: the set keeps the head of the earliest seed.
void Components::touch(std::int32_t inner, std::int32_t head_id) {
    LabelSlot::InnerSet& touched = set(inner);
    const std::int32_t best = best_head(touched);
    if (best == head_id) return;
    if (best != NONE && head(best).seed < head(head_id).seed) return;
    set_best_head(touched, head_id);
    ++head(head_id).pending;
    if (best != NONE) release_head(best);
}

// The head takes the complete set. The first it takes keeps its slot, which gathers the pixel
// counts and boxes of all it takes; the first pixels of the others go into Seeds, five a slot,
// each slot in turn one of theirs.
void Components::take_into(std::int32_t head_id, std::int32_t id) {
    LabelSlot::Head& taker = head(head_id);
    const LabelSlot::InnerSet taken = set(id);
    // A head reaches a set from the set's first row or the row above it, and its own first
    // row lies no lower than that: the head's first row stays the component's.
    assert(taker.seed < taken.seed);
    if (taker.first_taken == NONE) {
        set(id).more_seeds = NONE;
        taker.first_taken = id;
        return;
    }
    LabelSlot::InnerSet& all = set(taker.first_taken);
    add_set(all, taken);
    if (all.more_seeds != NONE) {
        LabelSlot::Seeds& room = slots_[static_cast<std::size_t>(all.more_seeds)].seeds;
        if (room.seed[LabelSlot::SEEDS - 1] < 0) {
            *std::find(std::begin(room.seed), std::end(room.seed), NONE) = taken.seed;
            free_slot(id);
            return;
        }
    }
    LabelSlot::Seeds& seeds = slots_[static_cast<std::size_t>(id)].seeds;
    seeds = {{taken.seed, NONE, NONE, NONE, NONE}, all.more_seeds};
    all.more_seeds = id;
}

// A complete inner set goes to its best head, if that head starts first, or is a component.
void Components::complete_inner(std::int32_t id) {
    const LabelSlot::InnerSet& complete = set(id);
    const std::int32_t best = best_head(complete);
    if (best != NONE && head(best).seed < complete.seed) {
        take_into(best, id);
    } else {
        hand_out_inner(id);
    }
    if (best != NONE) release_head(best);
}

// No more inner sets can reach the head: it is complete once those it may take are.
void Components::seal_head(std::int32_t id) {
    LabelSlot::Head& sealed = head(id);
    sealed.sealed = true;
    if (sealed.pending == 0) hand_out_head(id);
}

void Components::release_head(std::int32_t id) {
    LabelSlot::Head& released = head(id);
    assert(released.pending > 0);
    --released.pending;
    if (released.sealed && released.pending == 0) hand_out_head(id);
}

// The run of row y that starts at x, where x is a set's first pixel in that row: the pixel
// before it is background or of column 0.
RowRun Components::run_at(std::int32_t y, std::int32_t x) const {
    const std::int64_t base = bits_->row_base(y);
    return {x, static_cast<std::int32_t>(bits_->next_clear(base + x, bits_->row_end(y)) - base)};
}

void Components::hand_out_inner(std::int32_t id) {
    const LabelSlot::InnerSet& complete = set(id);
    const std::int32_t min_y = complete.seed / width_;
    const RowRun first = run_at(min_y, complete.seed % width_);
    // The pixel after the run is background too, where the box has it.
    const std::int32_t known = first.end > complete.max_x ? complete.max_x - complete.min_x + 1
                                                          : first.end - complete.min_x + 1;
    const CompleteComponent component = {
        {complete.area, complete.min_x, min_y, complete.max_x, complete.last_row},
        complete.seed,
        first,
        known,
        {0, 0},
        1,
        0,
        InnerSeeds::one(complete.seed)};
    assert(component.box.max_y <= row_);  // in rows read already (see label)
    complete_.call(complete_.function, component);
    free_slot(id);
}

// A head's own pixels, a run of row 0 or of column 0 (both for the head of (0, 0)), and those
// of the sets it took.
void Components::hand_out_head(std::int32_t id) {
    const LabelSlot::Head& complete = head(id);
    CompleteComponent component = {};
    Extent& box = component.box;
    component.seed = complete.seed;
    component.column0_from = 1;
    component.column0_to = 0;
    if (complete.row0_end > 0) {
        component.row0 = {complete.seed, complete.row0_end};
        box = {complete.row0_end - complete.seed, complete.seed, 0, complete.row0_end - 1, 0};
        if (complete.seed == 0 && complete.column0_to > 0) {
            component.column0_to = complete.column0_to;
            box.area += complete.column0_to;
            box.max_y = complete.column0_to;
        }
        component.first_run = component.row0;
    } else {
        const std::int32_t top = complete.seed / width_;
        component.column0_from = top;
        component.column0_to = complete.column0_to;
        box = {complete.column0_to - top + 1, 0, top, 0, complete.column0_to};
        component.first_run = {0, 1};
    }
    if (complete.first_taken != NONE) {  // all it took
        LabelSlot::InnerSet all = set(complete.first_taken);
        add_set(all, {box.area, box.min_x, box.max_x, box.max_y, {0}, {0}});  // the head's own
        box = {all.area, all.min_x, box.min_y, all.max_x, all.last_row};
    }
    // Row 0 holds no other pixel of the component; a row of column 0 may hold inner ones.
    component.known = complete.row0_end > 0 ? box.columns() : 1;
    component.inner_seeds = InnerSeeds::taken(slots_.data(), complete.first_taken);
    assert(component.box.max_y <= row_);  // in rows read already (see label)
    complete_.call(complete_.function, component);
    if (complete.first_taken != NONE) {
        for (std::int32_t at = set(complete.first_taken).more_seeds; at != NONE;) {
            const std::int32_t next = slots_[static_cast<std::size_t>(at)].seeds.next;
            free_slot(at);
            at = next;
        }
        free_slot(complete.first_taken);
    }
    free_slot(id);
}
