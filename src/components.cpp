// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "components.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

// A slot of pool: one given back before, or a new one at its end.
template <class T>
std::int32_t take_slot(std::vector<T>& pool, std::vector<std::int32_t>& given_back) {
    if (given_back.empty()) {
        pool.emplace_back();
        return static_cast<std::int32_t>(pool.size() - 1);
    }
    const std::int32_t slot = given_back.back();
    given_back.pop_back();
    return slot;
}

}  // namespace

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
    width_ = bits.width;
    above_.assign(1, PAST_ROW);
    above_count_ = 0;
    span_count_ = 0;
    row0_heads_.clear();
    touches_.clear();
    growth_.clear();
    records_.clear();
    parent_.clear();
    free_.clear();
    heads_.clear();
    free_heads_.clear();
    listed_.clear();
    free_listed_.clear();
    merged_.clear();
    merged_before_.clear();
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
// with no ink below it is complete at once.
void Components::label_row0(const InkBits& bits) {
    RowRuns row(bits, 0);
    for (std::size_t count = row.next(runs_); count > 0; count = row.more() ? row.next(runs_) : 0) {
        for (std::size_t i = 0; i < count; ++i) {
            const RowRun run = runs_[i];
            if (!ink_below(bits, 0, run.first, run.end)) {
                hand_out_run(0, run, true);
                continue;
            }
            const std::int32_t id = new_record(run.first, run.first, 0, run.end, true);
            head_of(id).row0 = run;
            row0_heads_.push_back({run.first, run.end, id});
        }
    }
    row0_heads_.push_back(PAST_ROW);
    above_column0_ = row0_heads_.front().first == 0;
    column0_head_ = above_column0_ ? row0_heads_.front().id : NONE;
}

// A lower row: the pixel of column 0 apart, then its inner runs against the spans of the row
// above, a piece at a time, then what the row completes.
[[gnu::always_inline]] inline void Components::label_row(const InkBits& bits, std::int32_t y) {
    RowRuns row(bits, y);
    std::size_t count = row.next(runs_);
    // A blank row below a blank row changes nothing: the margins of a page.
    if (count == 0 && above_count_ == 0 && !above_column0_ && y > 1) return;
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
    span_count_ = 0;
    above_at_ = 0;
    row0_head_at_ = 0;
    for (; count > 0; count = row.more() ? row.next(runs_) : 0, inner = 0) {
        if (y == 1) {
            join_row1(bits, inner, count);
        } else {
            join_with_row_above(bits, y, inner, count);
        }
    }
    room_for_spans(1);
    spans_[span_count_] = PAST_ROW;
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
        Growth& growth = growth_[static_cast<std::size_t>(column0_head_)];
        ++growth.area;
        growth.max_y = y;
        Head& head = head_of(column0_head_);
        if (head.column0_from > head.column0_to) head.column0_from = y;
        head.column0_to = y;
    } else {
        column0_head_ = new_record(std::int64_t{y} * width_, 0, y, 1, true);
        Head& head = head_of(column0_head_);
        head.column0_from = y;
        head.column0_to = y;
    }
    if (inner_at_column1) touches_.push_back({0, column0_head_});
}

// Runs of two rows touch when their column spans, widened by one, overlap. Row 0 holds heads,
// which reach down into row 1 without joining; each inner run of row 1 starts a set.
void Components::join_row1(const InkBits& bits, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < count; ++i) {
        const RowRun run = runs_[i];
        while (row0_heads_[row0_head_at_].end < run.first) ++row0_head_at_;
        bool touched = false;
        for (std::size_t h = row0_head_at_; row0_heads_[h].first <= run.end; ++h) {
            touches_.push_back({span_count_, row0_heads_[h].id});
            touched = true;
        }
        if (!touched && run.first > 1 && !ink_below(bits, 1, run.first, run.end)) {
            hand_out_run(1, run, false);
            continue;
        }
        const std::int32_t id = new_record(width_ + run.first, run.first, 1, run.end, false);
        room_for_spans(1);
        spans_[span_count_++] = {run.first, run.end, id};
    }
}

// A lower row holds inner runs after its column 0; they join the sets of the inner runs they
// touch in the row above. One walk along both rows: a run of the row above that ends left of
// a run ends left of every later one, and one that reaches a run may reach the next.
void Components::join_with_row_above(const InkBits& bits, std::int32_t y, std::size_t from,
                                     std::size_t count) {
    Span* above = above_.data() + above_at_;  // the first span above that may reach the run
    const std::int64_t row_start = std::int64_t{y} * width_;
    room_for_spans(count - from);
    Span* span = spans_.data() + span_count_;
    for (std::size_t i = from; i < count; ++i) {
        const std::int32_t first = runs_[i].first;
        const std::int32_t stop = runs_[i].end;
        while (above->end < first) ++above;
        std::int32_t id;
        if (above->first > stop) {
            // Nothing above reaches it, and no head can but at column 1: with no ink below,
            // it is a component of its own, complete.
            if (first > 1 && !ink_below(bits, y, first, stop)) {
                hand_out_run(y, runs_[i], false);
                continue;
            }
            id = new_record(row_start + first, first, y, stop, false);
        } else {
            // Mostly the span above names its root still and the next one does not reach.
            id = above->id & ~REACHED;
            above->id = id | REACHED;
            if (parent_[static_cast<std::size_t>(id)] != id || (above + 1)->first <= stop) {
                id = join_reached(above, stop);
            }
            Growth& growth = growth_[static_cast<std::size_t>(id)];
            growth.area += stop - first;
            growth.min_x = std::min(growth.min_x, first);
            growth.max_x = std::max(growth.max_x, stop - 1);
            growth.max_y = y;
            growth.last_row = y;
        }
        *span++ = {first, stop, id};
    }
    span_count_ = static_cast<std::size_t>(span - spans_.data());  // less the runs complete at once
    above_at_ = static_cast<std::size_t>(above - above_.data());
}

// What the row completes, in this order: the heads' touches of the row's inner sets first, so
// that a set no longer continued knows its best head; then the sets of the row above that no
// run of this row continued, which may release their heads; then the heads that no more
// touches can reach. The row's spans may name components joined since: the next row finds
// their roots.
void Components::end_row(std::int32_t y, bool column0) {
    apply_touches();
    complete_unreached(y);
    free_merged();
    if (y == 1) {
        // Row 0's heads reach no lower than row 1; the one of (0, 0) goes on with column 0.
        for (const Span& head : row0_heads_) {
            if (head.id != NONE && head.id != column0_head_) seal_head(head.id);
        }
        row0_heads_.clear();
    }
    if (column0_ended_) {
        seal_head(column0_head_);
        column0_head_ = NONE;
        column0_ended_ = false;
    }
    above_column0_ = column0;
    std::swap(above_, spans_);
    std::swap(above_count_, span_count_);
}

void Components::apply_touches() {
    for (const Touch& t : touches_) touch(find(spans_[t.span].id), t.head);
    touches_.clear();
}

// A span that a run of this row reached goes on; for the others, whether any run reached
// their component through another. Every open inner set has a span in the row above: the
// runs of its last row.
void Components::complete_unreached(std::int32_t y) {
    const Span* const end = above_.data() + above_count_;
    for (const Span* span = above_.data(); span != end; ++span) {
        if ((span->id & REACHED) != 0) continue;
        const std::int32_t id = find(span->id);
        const std::int32_t last_row = growth_[static_cast<std::size_t>(id)].last_row;
        assert(last_row == y - 1 || last_row == y || last_row == FREE);
        if (last_row != y && last_row != FREE) complete_inner(id);
    }
}

// An id joined into another in the row above is named by no span now.
void Components::free_merged() {
    for (const std::int32_t id : merged_before_) free_record(id);
    merged_before_.clear();
    std::swap(merged_before_, merged_);
}

// After the last row every component is complete.
void Components::end_image() {
    for (auto span = above_.begin();
         span != above_.begin() + static_cast<std::ptrdiff_t>(above_count_); ++span) {
        const std::int32_t id = find(span->id);
        if (growth_[static_cast<std::size_t>(id)].last_row != FREE) complete_inner(id);
    }
    for (const Span& head : row0_heads_) {  // an image of one row
        if (head.id != NONE && head.id != column0_head_) seal_head(head.id);
    }
    row0_heads_.clear();
    if (column0_head_ != NONE) seal_head(column0_head_);
    column0_head_ = NONE;
    // Every component was handed out: no record is left open, nor a head's state.
    assert(free_.size() + merged_.size() + merged_before_.size() == records_.size());
    assert(free_heads_.size() == heads_.size());
}

void Components::grow_spans(std::size_t count) {
    spans_.resize(std::max(span_count_ + count, 2 * spans_.size()));
}

// A run that is a component on its own: a head of row 0, or an inner set.
void Components::hand_out_run(std::int32_t y, RowRun run, bool head) {
    const std::int64_t seed = std::int64_t{y} * width_ + run.first;
    const CompleteComponent component = {
        {run.end - run.first, run.first, y, run.end - 1, y},
        seed,
        {&run, 1},
        head ? run : RowRun{0, 0},
        1,
        0,
        head ? std::span<const std::int64_t>() : std::span<const std::int64_t>(&seed, 1)};
    assert(component.box.max_y <= row_);  // in rows read already (see label)
    complete_.call(complete_.function, component);
}

std::int32_t Components::new_record(std::int64_t seed, std::int32_t x, std::int32_t y,
                                    std::int32_t end, bool head) {
    std::int32_t id;
    if (free_.empty()) {
        id = static_cast<std::int32_t>(records_.size());
        growth_.emplace_back();
        records_.emplace_back();
        parent_.push_back(id);
    } else {
        id = free_.back();
        free_.pop_back();
        parent_[static_cast<std::size_t>(id)] = id;
    }
    growth_[static_cast<std::size_t>(id)] = {end - x, x, end - 1, y, y};
    std::int32_t link = NONE;
    if (head) {
        link = take_slot(heads_, free_heads_);
        Head& state = heads_[static_cast<std::size_t>(link)];
        state.pending = 0;
        state.sealed = false;
        state.row0 = {0, 0};
        state.column0_from = 1;
        state.column0_to = 0;
        state.inner_seeds.clear();
    }
    records_[static_cast<std::size_t>(id)] = {seed, y, link, {x, end}, NONE, head};
    return id;
}

std::int32_t Components::find(std::int32_t id) {
    std::int32_t* const parent = parent_.data();
    while (parent[id] != id) {
        const std::int32_t up = parent[id];
        parent[id] = parent[up];  // halve the path on the way
        id = up;
    }
    return id;
}

// The root of everything the spans from reach on reach before stop.
std::int32_t Components::join_reached(Span* reach, std::int32_t stop) {
    std::int32_t root = find(reach->id & ~REACHED);
    for (++reach; reach->first <= stop; ++reach) {
        const std::int32_t id = reach->id & ~REACHED;
        reach->id = id | REACHED;
        root = join(root, find(id));
    }
    return root;
}

// The pixels and box of from, joined to into's.
void Components::add_growth(Growth& into, const Growth& from) {
    into.area += from.area;
    into.min_x = std::min(into.min_x, from.min_x);
    into.max_x = std::max(into.max_x, from.max_x);
    into.max_y = std::max(into.max_y, from.max_y);
}

// The first row of a component joined from two: the higher one's, or both where they start in
// the same row. from's runs move to into.
void Components::add_first_row(Record& into, Record& from) {
    if (from.min_y < into.min_y) {
        if (into.first_rest != NONE) free_list(into.first_rest);
        into.min_y = from.min_y;
        into.first_run = from.first_run;
        into.first_rest = from.first_rest;
    } else if (from.min_y == into.min_y) {
        // from's runs go before into's others, in no particular order.
        std::int32_t tail = NONE;
        for (std::int32_t at = from.first_rest; at != NONE;
             at = listed_[static_cast<std::size_t>(at)].next) {
            tail = at;
        }
        const std::int32_t added = take_slot(listed_, free_listed_);
        listed_[static_cast<std::size_t>(added)] = {from.first_run, from.first_rest};
        if (tail == NONE) tail = added;
        listed_[static_cast<std::size_t>(tail)].next = into.first_rest;
        into.first_rest = added;
    } else if (from.first_rest != NONE) {
        free_list(from.first_rest);
    }
    from.first_rest = NONE;
}

// Joins two inner sets; root takes other's place.
std::int32_t Components::join(std::int32_t root, std::int32_t other) {
    if (root == other) return root;
    add_growth(growth_[static_cast<std::size_t>(root)], growth_[static_cast<std::size_t>(other)]);
    Record& into = records_[static_cast<std::size_t>(root)];
    Record& from = records_[static_cast<std::size_t>(other)];
    into.seed = std::min(into.seed, from.seed);
    add_first_row(into, from);
    growth_[static_cast<std::size_t>(other)].last_row = FREE;
    parent_[static_cast<std::size_t>(other)] = root;
    merged_.push_back(other);
    join_best_heads(root, into.link, from.link);
    return root;
}

// The joined set keeps the better of its two parts' best heads, and the other head counts it
// no more.
void Components::join_best_heads(std::int32_t root, std::int32_t head, std::int32_t other_head) {
    if (other_head == NONE) return;
    if (head == NONE) {
        records_[static_cast<std::size_t>(root)].link = other_head;
    } else if (head == other_head) {
        release_head(head);  // two sets it may take are one now
    } else {
        const bool other_first = records_[static_cast<std::size_t>(other_head)].seed <
                                 records_[static_cast<std::size_t>(head)].seed;
        records_[static_cast<std::size_t>(root)].link = other_first ? other_head : head;
        release_head(other_first ? head : other_head);
    }
}

// A head reaches the inner set of root: the set keeps the head of the earliest seed.
void Components::touch(std::int32_t inner, std::int32_t head) {
    Record& set = records_[static_cast<std::size_t>(inner)];
    const std::int32_t best = set.link;
    if (best == head) return;
    if (best != NONE && records_[static_cast<std::size_t>(best)].seed <
                            records_[static_cast<std::size_t>(head)].seed) {
        return;
    }
    set.link = head;
    ++head_of(head).pending;
    if (best != NONE) release_head(best);
}

// A complete inner set goes to its best head, if that head starts first, or is a component.
void Components::complete_inner(std::int32_t id) {
    Record& set = records_[static_cast<std::size_t>(id)];
    const std::int32_t head = set.link;
    if (head != NONE && records_[static_cast<std::size_t>(head)].seed < set.seed) {
        Record& taker = records_[static_cast<std::size_t>(head)];
        // A head reaches a set from the set's first row or the row above it, and its own first
        // row lies no lower than that: the head's first row stays the component's, joined by
        // the set's where the two start in the same row.
        assert(taker.min_y <= set.min_y);
        add_growth(growth_[static_cast<std::size_t>(head)], growth_[static_cast<std::size_t>(id)]);
        add_first_row(taker, set);
        head_of(head).inner_seeds.push_back(set.seed);
        free_record(id);
    } else {
        hand_out(id);
    }
    if (head != NONE) release_head(head);
}

// No more inner sets can reach the head: it is complete once those it may take are.
void Components::seal_head(std::int32_t id) {
    Head& head = head_of(id);
    head.sealed = true;
    if (head.pending == 0) hand_out(id);
}

void Components::release_head(std::int32_t id) {
    Head& head = head_of(id);
    assert(head.pending > 0);
    --head.pending;
    if (head.sealed && head.pending == 0) hand_out(id);
}

void Components::hand_out(std::int32_t id) {
    const Record& record = records_[static_cast<std::size_t>(id)];
    const Growth& growth = growth_[static_cast<std::size_t>(id)];
    CompleteComponent component = {
        {growth.area, growth.min_x, record.min_y, growth.max_x, growth.max_y},
        record.seed,
        first_row(record),
        {0, 0},
        1,
        0,
        std::span<const std::int64_t>(&record.seed, 1)};
    if (record.head) {
        const Head& head = head_of(id);
        component.row0 = head.row0;
        component.column0_from = head.column0_from;
        component.column0_to = head.column0_to;
        component.inner_seeds = head.inner_seeds;
    }
    assert(component.box.max_y <= row_);  // in rows read already (see label)
    complete_.call(complete_.function, component);
    free_record(id);
}

std::span<const RowRun> Components::first_row(const Record& record) {
    if (record.first_rest == NONE) return {&record.first_run, 1};
    first_row_.assign(1, record.first_run);
    for (std::int32_t at = record.first_rest; at != NONE;
         at = listed_[static_cast<std::size_t>(at)].next) {
        first_row_.push_back(listed_[static_cast<std::size_t>(at)].run);
    }
    return first_row_;
}

void Components::free_list(std::int32_t first) {
    for (std::int32_t at = first; at != NONE; at = listed_[static_cast<std::size_t>(at)].next) {
        free_listed_.push_back(at);
    }
}

void Components::free_record(std::int32_t id) {
    Record& record = records_[static_cast<std::size_t>(id)];
    growth_[static_cast<std::size_t>(id)].last_row = FREE;
    if (record.first_rest != NONE || record.head) free_more(record);
    free_.push_back(id);
}

// What only some records hold: more runs of their first row, a head's state.
void Components::free_more(Record& record) {
    if (record.first_rest != NONE) {
        free_list(record.first_rest);
        record.first_rest = NONE;
    }
    if (record.head) {
        free_heads_.push_back(record.link);
        record.head = false;
        record.link = NONE;
    }
}
