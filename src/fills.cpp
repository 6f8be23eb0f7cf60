// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "fills.h"

#include <algorithm>
#include <cassert>

#include "bit_count.h"
#include "glyphrank_limits.h"

namespace {

// Calls found(begin, end) with the stream places of every run of ink of row y that has a pixel
// in columns [from, to] (inclusive), in order, each as far as it reaches beyond them within
// [limit, width): a run that reaches into the window from its left is followed back to its
// start, and one that reaches out of it to the right is followed to its end.
template <class Found>
[[gnu::always_inline]] inline void for_each_run_near(const InkBits& bits, std::int32_t y,
                                                     std::int32_t from, std::int32_t to,
                                                     std::int32_t limit, Found found) {
    const std::int64_t base = bits.row_base(y);
    const std::int64_t end_of_row = bits.row_end(y);
    const std::int64_t low = base + std::max(from, limit);
    const std::int64_t stop = std::min(base + std::int64_t{to} + 1, end_of_row);
    if (low >= stop) return;
    std::int64_t begin = bits.next_set(low, stop);
    if (begin == low) begin = bits.run_start(low, base + limit);
    while (begin < stop) {
        const std::int64_t end = bits.next_clear(std::max(begin, low), end_of_row);
        found(begin, end);
        begin = bits.next_set(end, stop);
    }
}

// The runs of `row` among the eight neighbours of run, a column either side, inner pixels
// only: each is taken (its bits cleared, so that no fill finds it again) and given to taken.
template <class Taken>
[[gnu::always_inline]] inline void take_runs_near(InkBits& bits, std::int32_t row, RowRun run,
                                                  Taken taken) {
    if (row < 1 || row >= bits.height) return;
    const std::int64_t base = bits.row_base(row);
    for_each_run_near(
        bits, row, run.first - 1, run.end, 1, [&](std::int64_t begin, std::int64_t end) {
            bits.clear_bits(begin, end);
            taken(FilledRun{
                row,
                {static_cast<std::int32_t>(begin - base), static_cast<std::int32_t>(end - base)}});
        });
}

// The seed's run, taken.
FilledRun take_seed_run(InkBits& bits, std::int32_t x, std::int32_t y) {
    const std::int64_t base = bits.row_base(y);
    const std::int64_t begin = bits.run_start(base + x, base + 1);
    const std::int64_t end = bits.next_clear(base + x, bits.row_end(y));
    assert(begin <= base + x && base + x < end);  // the seed is ink not taken yet
    bits.clear_bits(begin, end);
    return {y, {static_cast<std::int32_t>(begin - base), static_cast<std::int32_t>(end - base)}};
}

// The bits of ink reachable from seeds along runs of ink, towards higher bits and towards
// lower ones: a Kogge-Stone fill, six steps for 64 bits.
std::uint64_t fill_along_runs(std::uint64_t seeds, std::uint64_t ink) {
    std::uint64_t up = seeds & ink;
    std::uint64_t down = up;
    std::uint64_t up_ink = ink;
    std::uint64_t down_ink = ink;
    for (int shift = 1; shift < 64; shift *= 2) {
        up |= up_ink & (up << shift);
        up_ink &= up_ink << shift;
        down |= down_ink & (down >> shift);
        down_ink &= down_ink >> shift;
    }
    return up | down;
}

// The pixels of a row that touch those of bits in the row above or below.
std::uint64_t neighbours(std::uint64_t bits) {
    return bits | bits << 1 | bits >> 1;
}

}  // namespace

bool find_small_set(const InkBits& bits, std::int32_t x, std::int32_t y, std::int32_t area,
                    std::int32_t left, std::int32_t top, std::int32_t columns, std::int32_t rows,
                    std::uint64_t* set) {
    assert(columns <= SMALL_BOX && rows <= SMALL_BOX);
    const std::uint64_t within =
        columns == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << columns) - 1;
    std::uint64_t ink[SMALL_BOX];
    std::int32_t held = 0;
    for (std::int32_t i = 0; i < rows; ++i) {
        ink[i] = bits.bits_at(bits.row_base(top + i) + left) & within;
        set[i] = ink[i];
        held += count_ones(ink[i]);
    }
    // The set's pixels are all there, so no more ink means no other.
    if (held == area) return true;
    for (std::int32_t i = 0; i < rows; ++i) set[i] = 0;
    set[y - top] = fill_along_runs(std::uint64_t{1} << (x - left), ink[y - top]);
    // Sweeps down and up, each row taking what its neighbours in the rows either side reach,
    // until a sweep adds nothing.
    for (int sweep = 0; sweep < limits::SMALL_SET_SWEEPS; ++sweep) {
        bool grew = false;
        const auto grow = [&](std::int32_t i) {
            std::uint64_t reach = set[i];
            if (i > 0) reach |= neighbours(set[i - 1]);
            if (i + 1 < rows) reach |= neighbours(set[i + 1]);
            const std::uint64_t taken = fill_along_runs(reach, ink[i]);
            if (taken != set[i]) {
                set[i] = taken;
                grew = true;
            }
        };
        if (sweep % 2 == 0) {
            for (std::int32_t i = 0; i < rows; ++i) grow(i);
        } else {
            for (std::int32_t i = rows - 1; i >= 0; --i) grow(i);
        }
        if (!grew) return true;
    }
    return false;
}

std::size_t take_inner_set(InkBits& bits, std::int32_t x, std::int32_t y,
                           std::vector<FilledRun>& runs, std::size_t max_runs) {
    const auto keep = [&runs](const FilledRun& run) { runs.push_back(run); };
    std::size_t next = runs.size();
    keep(take_seed_run(bits, x, y));
    for (; next < runs.size() && runs.size() <= max_runs; ++next) {
        const FilledRun taken = runs[next];
        take_runs_near(bits, taken.row - 1, taken.run, keep);
        take_runs_near(bits, taken.row + 1, taken.run, keep);
    }
    return next;
}

void BoxPicture::start(std::int32_t left, std::int32_t top, std::int32_t columns,
                       std::int32_t rows) {
    left_ = left;
    top_ = top;
    columns_ = columns;
    rows_ = rows;
    words_.assign(static_cast<std::size_t>((length() + 63) / 64), 0);
}

void BoxPicture::paint(std::int32_t row, std::int32_t first, std::int32_t end) {
    assert(row >= top_ && row < top_ + rows_ && first >= left_ && end <= left_ + columns_);
    std::int64_t at = std::int64_t{row - top_} * columns_ + (first - left_);
    const std::int64_t stop = at + (end - first);
    while (at < stop) {
        const auto word = static_cast<std::size_t>(at >> 6);
        const int offset = static_cast<int>(at & 63);
        const int count = static_cast<int>(std::min<std::int64_t>(64 - offset, stop - at));
        words_[word] |= (count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1)
                        << offset;
        at += count;
    }
}

void paint_inner_set(InkBits& bits, std::deque<FilledRun>& queue, BoxPicture& picture,
                     std::size_t most) {
    for (const FilledRun& run : queue) picture.paint(run.row, run.run.first, run.run.end);
    bool left = false;  // runs painted and not followed
    const auto paint = [&picture](const FilledRun& run) {
        picture.paint(run.row, run.run.first, run.run.end);
    };
    const auto follow = [&](const FilledRun& run) {
        paint(run);
        if (queue.size() < most) {
            queue.push_back(run);
        } else {
            left = true;
        }
    };
    for (;;) {
        while (!queue.empty()) {
            const FilledRun taken = queue.front();
            queue.pop_front();
            take_runs_near(bits, taken.row - 1, taken.run, follow);
            take_runs_near(bits, taken.row + 1, taken.run, follow);
        }
        if (!left) return;
        // Every painted run followed once more, top to bottom: a run taken below is followed
        // when the sweep comes to its row, one taken above is queued.
        left = false;
        for (std::int32_t row = picture.top(); row < picture.top() + picture.rows(); ++row) {
            picture.for_each_run(row, [&](RowRun run) {
                take_runs_near(bits, row - 1, run, follow);
                take_runs_near(bits, row + 1, run, paint);
            });
        }
    }
}

void paint_inner_set(InkBits& bits, std::int32_t x, std::int32_t y, std::deque<FilledRun>& queue,
                     BoxPicture& picture, std::size_t most) {
    queue.push_back(take_seed_run(bits, x, y));
    paint_inner_set(bits, queue, picture, most);
}

void runs_near(const InkBits& bits, std::int32_t y, std::int32_t from, std::int32_t to,
               std::int32_t limit, std::vector<RowRun>& runs) {
    const std::int64_t base = bits.row_base(y);
    for_each_run_near(bits, y, from, to, limit, [&](std::int64_t begin, std::int64_t end) {
        runs.push_back(
            {static_cast<std::int32_t>(begin - base), static_cast<std::int32_t>(end - base)});
    });
}
