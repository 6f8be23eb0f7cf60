// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "ink_bits.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "glyphrank_limits.h"
#include "scan/kernels.h"
#include "scan/targets.h"

namespace {

// The spare words past the stream's end that reading 64 bits anywhere in it may touch.
constexpr std::size_t SPARE_WORDS = 2;

}  // namespace

void InkBits::clear() {
    width = 0;
    height = 0;
    bytes = 0;
    stride_ = 0;
    end_ = 0;
    rows_ = 0;
    words_.clear();
    inked_rows_.clear();
    row_ink_ = 0;
}

void InkBits::add_row_word() {
    inked_rows_.grow(inked_rows_.size() + 1);
    inked_rows_.resize(inked_rows_.size() + 1, 0);
}

void InkBits::start(std::int32_t columns) {
    width = columns;
    stride_ = columns >= 64 ? (std::int64_t{columns} + 63) / 64 * 64 : columns;
}

void InkBits::reserve_bytes(std::int64_t count) {
    // A bit a byte, and the padding of every row they may end.
    const std::int64_t bits = end_ + count + 64 * (count / width + 2);
    const auto needed = static_cast<std::size_t>((bits + 63) / 64) + SPARE_WORDS;
    if (needed > words_.size()) {
        words_.grow(needed);
        words_.resize(needed);
    }
}

void InkBits::finish_rows() {
    if (width <= 0) return;
    height = static_cast<std::int32_t>((bytes + width - 1) / width);
    if (height > rows_) mark_row();  // the short last row
    // The words past the last bit may hold an earlier image's.
    reserve_bytes(0);
    const auto last = static_cast<std::size_t>(end_ >> 6);
    if ((end_ & 63) != 0) words_[last] &= (std::uint64_t{1} << (end_ & 63)) - 1;
    for (std::size_t i = (end_ & 63) != 0 ? last + 1 : last; i < words_.size(); ++i) words_[i] = 0;
}

std::size_t RowRuns::next(std::vector<RowRun>& runs) {
    // A row the reader found blank: most of a page's rows, passed over at no cost of their own.
    if (!bits_.row_may_have_ink(y_)) return 0;
    const std::int64_t base = bits_.row_base(y_);
    if (bits_.stride_ % 64 != 0) {  // a row narrower than a word, packed among others: one piece
        if (word_ >= words_) return 0;
        word_ = words_;
        assert(held_ < 64);  // a packed row is narrower than a word
        const std::uint64_t mask = (std::uint64_t{1} << held_) - 1;
        bool open = false;
        return scan::find_runs<false, false>(
            [&](std::size_t) { return bits_.bits_at(base) & mask; }, 0, 1, 0, held_, runs, open);
    }
    // A row on words of its own: its padding is clear.
    const std::uint64_t* const words = bits_.words_.data() + (base >> 6);
    const auto runs_of_words = scan_target().runs_of_words;
    while (word_ < words_) {
        const std::size_t last = std::min(words_, word_ + limits::ROW_PIECE_WORDS);
        bool open = false;
        const std::size_t found = runs_of_words(words, word_, last, drop_, held_, runs, open);
        word_ = last;
        drop_ = 0;
        if (open) {
            // The last run goes on past the piece: it is found whole here, and the next piece
            // starts after it.
            const std::int64_t end =
                bits_.next_clear(base + std::int64_t{64} * static_cast<std::int64_t>(last),
                                 base + held_) -
                base;
            runs[found - 1].end = static_cast<std::int32_t>(end);
            word_ = static_cast<std::size_t>(end / 64);
            drop_ = (std::uint64_t{1} << (end % 64)) - 1;
        }
        if (found > 0) return found;
    }
    return 0;
}

std::size_t InkBits::row_runs(std::int32_t y, std::vector<RowRun>& runs) const {
    RowRuns row(*this, y);
    std::vector<RowRun> piece;
    runs.clear();
    for (std::size_t count = row.next(piece); count > 0; count = row.next(piece)) {
        runs.insert(runs.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(count));
    }
    return runs.size();
}

std::int64_t InkBits::run_start(std::int64_t at, std::int64_t low) const {
    while (at > low) {
        const std::int64_t before = at - 1;
        const auto word = static_cast<std::size_t>(before >> 6);
        const int top = static_cast<int>(before & 63);
        const std::uint64_t below = top == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << top) - 1;
        const std::uint64_t clear = ~words_[word] & below;
        if (clear != 0) {
            return std::max(low,
                            static_cast<std::int64_t>(word << 6) + 64 - std::countl_zero(clear));
        }
        at = static_cast<std::int64_t>(word) << 6;
    }
    return low;
}

void InkBits::clear_long_bits(std::int64_t at, std::int64_t end) {
    while (at < end) {
        const auto word = static_cast<std::size_t>(at >> 6);
        const int offset = static_cast<int>(at & 63);
        const int count = static_cast<int>(std::min<std::int64_t>(64 - offset, end - at));
        const std::uint64_t mask =
            (count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1) << offset;
        words_[word] &= ~mask;
        at += count;
    }
}
