// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "components.h"

#include <algorithm>
#include <utility>

void Components::label_rows(const InkBits& bits, const WorkBreak& work_break) {
    width_ = bits.width;
    above_.assign(1, PAST_ROW);
    spans_.clear();
    row0_heads_.clear();
    touches_.clear();
    growth_.clear();
    records_.clear();
    parent_.clear();
    free_.clear();
    merged_.clear();
    merged_before_.clear();
    column_0_head_ = NONE;
    above_column_0_ = false;
    for (std::int32_t y = 0; y < bits.height; ++y) {
        if (y % ROWS_BETWEEN_BREAKS == ROWS_BETWEEN_BREAKS - 1 && work_break) work_break();
        run_count_ = bits.row_runs(y, runs_);
        if (y == 0) {
            label_row_0();
            continue;
        }
        // A blank row below a blank row changes nothing: the margins of a page.
        if (run_count_ == 0 && above_.size() == 1 && !above_column_0_ && y > 1) continue;
        const bool column_0 = run_count_ > 0 && runs_.front().first == 0;
        inner_begin_ = 0;
        if (column_0) {  // the pixel (0, y) apart from the inner run that follows it
            if (runs_.front().end == 1) {
                inner_begin_ = 1;
            } else {
                runs_.front().first = 1;
            }
        }
        label_column_0(y, column_0);
        if (y == 1) {
            label_row_1();
        } else {
            join_with_row_above(y);
        }
        end_row(y, column_0);
    }
    end_image();
}

// Every run of row 0 is a head. The one that holds (0, 0) also takes column 0 below it.
void Components::label_row_0() {
    for (std::size_t i = 0; i < run_count_; ++i) {
        const RowRun run = runs_[i];
        const std::int32_t id = new_record(run.first, run.first, 0, run.end, true);
        records_[static_cast<std::size_t>(id)].row0 = run;
        row0_heads_.push_back({run.first, run.end, id});
    }
    above_column_0_ = run_count_ > 0 && runs_.front().first == 0;
    column_0_head_ = above_column_0_ ? row0_heads_.front().id : NONE;
}

// The pixel (0, y) continues the head of the pixel above it or starts a head of its own. Heads
// of column 0 reach column 1 to the right and down-right (down-right from row 0 is the row-0
// head reaching down, found by label_row_1). Up-right adds nothing: the pixel it reaches is
// reached to the right from the column-0 pixel above, or comes before the head's first pixel.
void Components::label_column_0(std::int32_t y, bool column_0) {
    const std::size_t inner = inner_begin_;
    const bool inner_at_1 = inner < run_count_ && runs_[inner].first == 1;
    if (above_column_0_ && y > 1 && inner_at_1) touches_.push_back({inner, column_0_head_});
    column_0_ended_ = above_column_0_ && !column_0;
    if (!column_0) return;
    if (above_column_0_) {
        Growth& growth = growth_[static_cast<std::size_t>(column_0_head_)];
        ++growth.area;
        growth.max_y = y;
        Record& head = records_[static_cast<std::size_t>(column_0_head_)];
        if (head.column0_from > head.column0_to) head.column0_from = y;
        head.column0_to = y;
    } else {
        column_0_head_ = new_record(std::int64_t{y} * width_, 0, y, 1, true);
        Record& head = records_[static_cast<std::size_t>(column_0_head_)];
        head.column0_from = y;
        head.column0_to = y;
    }
    if (inner_at_1) touches_.push_back({inner, column_0_head_});
}

// Runs of two rows touch when their column spans, widened by one, overlap. Row 0 holds heads,
// which reach down into row 1 without joining; each inner run of row 1 starts a set.
void Components::label_row_1() {
    spans_.clear();
    const Span* head = row0_heads_.data();
    const Span* const heads_end = head + row0_heads_.size();
    for (std::size_t i = inner_begin_; i < run_count_; ++i) {
        const RowRun run = runs_[i];
        while (head < heads_end && head->end < run.first) ++head;
        for (const Span* h = head; h < heads_end && h->first <= run.end; ++h) {
            touches_.push_back({i, h->id});
        }
        spans_.push_back(
            {run.first, run.end, new_record(width_ + run.first, run.first, 1, run.end, false)});
    }
    spans_.push_back(PAST_ROW);
}

// A lower row holds inner runs after its column 0; they join the sets of the inner runs they
// touch in the row above. One walk along both rows: a run of the row above that ends left of
// a run ends left of every later one, and one that reaches a run may reach the next.
void Components::join_with_row_above(std::int32_t y) {
    spans_.resize(run_count_ - inner_begin_ + 1);
    Span* span = spans_.data();
    Span* above = above_.data();  // the first run above that may reach the current one
    const std::int64_t row_start = std::int64_t{y} * width_;
    for (std::size_t i = inner_begin_; i < run_count_; ++i) {
        const std::int32_t first = runs_[i].first;
        const std::int32_t stop = runs_[i].end;
        while (above->end < first) ++above;
        std::int32_t id;
        if (above->first > stop) {
            id = new_record(row_start + first, first, y, stop, false);
        } else {
            // Mostly the run above names its root still and the next one does not reach.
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
    *span = PAST_ROW;
}

// The components of the row above that no run of this row continues are complete, and so are
// heads that no more touches can reach. The row's spans may name components joined since:
// the next row finds their roots.
void Components::end_row(std::int32_t y, bool column_0) {
    for (const Touch& t : touches_) touch(find(spans_[t.run - inner_begin_].id), t.head);
    touches_.clear();
    // A span that a run of this row reached goes on; for the others, whether any run reached
    // their component through another.
    for (auto span = above_.begin(); span + 1 != above_.end(); ++span) {
        if ((span->id & REACHED) != 0) continue;
        const std::int32_t id = find(span->id);
        const std::int32_t last_row = growth_[static_cast<std::size_t>(id)].last_row;
        if (last_row != y && last_row != FREE) close_inner(id);
    }
    // An id joined into another in the row above is named by no span now.
    for (const std::int32_t id : merged_before_) free_record(id);
    merged_before_.clear();
    std::swap(merged_before_, merged_);
    if (y == 1) {
        // Row 0's heads reach no lower than row 1; the one of (0, 0) goes on with column 0.
        for (const Span& head : row0_heads_) {
            if (head.id != column_0_head_) close_head(head.id);
        }
        row0_heads_.clear();
    }
    if (column_0_ended_) {
        close_head(column_0_head_);
        column_0_head_ = NONE;
        column_0_ended_ = false;
    }
    above_column_0_ = column_0;
    std::swap(above_, spans_);
}

// After the last row every component is complete.
void Components::end_image() {
    for (auto span = above_.begin(); span + 1 != above_.end(); ++span) {
        const std::int32_t id = find(span->id);
        if (growth_[static_cast<std::size_t>(id)].last_row != FREE) close_inner(id);
    }
    for (const Span& head : row0_heads_) {  // an image of one row
        if (head.id != column_0_head_) close_head(head.id);
    }
    row0_heads_.clear();
    if (column_0_head_ != NONE) close_head(column_0_head_);
    column_0_head_ = NONE;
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
    Record& record = records_[static_cast<std::size_t>(id)];
    record.seed = seed;
    record.min_y = y;
    record.best_head = NONE;
    record.pending = 0;
    record.head = head;
    record.closed = false;
    record.row0 = {0, 0};
    record.column0_from = 1;
    record.column0_to = 0;
    record.first_run = {x, end};
    record.first_rest.clear();
    record.inner_seeds.clear();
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

// Joins two inner sets; root takes other's place.
std::int32_t Components::join(std::int32_t root, std::int32_t other) {
    if (root == other) return root;
    add_growth(growth_[static_cast<std::size_t>(root)], growth_[static_cast<std::size_t>(other)]);
    Record& into = records_[static_cast<std::size_t>(root)];
    Record& from = records_[static_cast<std::size_t>(other)];
    into.seed = std::min(into.seed, from.seed);
    if (from.min_y < into.min_y) {
        into.min_y = from.min_y;
        std::swap(into.first_run, from.first_run);
        std::swap(into.first_rest, from.first_rest);
    } else if (from.min_y == into.min_y) {
        into.first_rest.push_back(from.first_run);
        into.first_rest.insert(into.first_rest.end(), from.first_rest.begin(),
                               from.first_rest.end());
    }
    const std::int32_t head = into.best_head;
    const std::int32_t other_head = from.best_head;
    growth_[static_cast<std::size_t>(other)].last_row = FREE;
    parent_[static_cast<std::size_t>(other)] = root;
    merged_.push_back(other);
    if (other_head != NONE) {
        if (head == NONE) {
            into.best_head = other_head;
        } else if (head == other_head) {
            release_head(head);  // two sets it may take are one now
        } else {
            const bool other_first = records_[static_cast<std::size_t>(other_head)].seed <
                                     records_[static_cast<std::size_t>(head)].seed;
            records_[static_cast<std::size_t>(root)].best_head = other_first ? other_head : head;
            release_head(other_first ? head : other_head);
        }
    }
    return root;
}

// A head reaches the inner set of root: the set keeps the head of the earliest seed.
void Components::touch(std::int32_t inner, std::int32_t head) {
    Record& set = records_[static_cast<std::size_t>(inner)];
    const std::int32_t best = set.best_head;
    if (best == head) return;
    if (best != NONE && records_[static_cast<std::size_t>(best)].seed <
                            records_[static_cast<std::size_t>(head)].seed) {
        return;
    }
    set.best_head = head;
    ++records_[static_cast<std::size_t>(head)].pending;
    if (best != NONE) release_head(best);
}

// A complete inner set goes to its best head, if that head starts first, or is a component.
void Components::close_inner(std::int32_t id) {
    Record& set = records_[static_cast<std::size_t>(id)];
    const std::int32_t head = set.best_head;
    if (head != NONE && records_[static_cast<std::size_t>(head)].seed < set.seed) {
        Record& taker = records_[static_cast<std::size_t>(head)];
        add_growth(growth_[static_cast<std::size_t>(head)], growth_[static_cast<std::size_t>(id)]);
        // A set that starts in the head's first row adds to that row.
        if (set.min_y == taker.min_y) {
            taker.first_rest.push_back(set.first_run);
            taker.first_rest.insert(taker.first_rest.end(), set.first_rest.begin(),
                                    set.first_rest.end());
        }
        taker.inner_seeds.push_back(set.seed);
        free_record(id);
    } else {
        finish(id);
    }
    if (head != NONE) release_head(head);
}

// No more inner sets can come to the head: it is complete once those it may take are.
void Components::close_head(std::int32_t id) {
    Record& head = records_[static_cast<std::size_t>(id)];
    head.closed = true;
    if (head.pending == 0) finish(id);
}

void Components::release_head(std::int32_t id) {
    Record& head = records_[static_cast<std::size_t>(id)];
    --head.pending;
    if (head.closed && head.pending == 0) finish(id);
}

void Components::finish(std::int32_t id) {
    const Record& record = records_[static_cast<std::size_t>(id)];
    const Growth& growth = growth_[static_cast<std::size_t>(id)];
    const ClosedComponent component = {
        {growth.area, growth.min_x, record.min_y, growth.max_x, growth.max_y},
        record.seed,
        first_row(record),
        record.row0,
        record.column0_from,
        record.column0_to,
        record.head ? std::span<const std::int64_t>(record.inner_seeds)
                    : std::span<const std::int64_t>(&record.seed, 1)};
    closed_.call(closed_.function, component);
    free_record(id);
}

std::span<const RowRun> Components::first_row(const Record& record) {
    if (record.first_rest.empty()) return {&record.first_run, 1};
    first_row_.assign(1, record.first_run);
    first_row_.insert(first_row_.end(), record.first_rest.begin(), record.first_rest.end());
    return first_row_;
}

void Components::free_record(std::int32_t id) {
    growth_[static_cast<std::size_t>(id)].last_row = FREE;
    free_.push_back(id);
}
