// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Bytes to ink bits: the raster of one image as one bit a pixel, set for ink.
//
// InkBits holds the raster's bits row after row, the stream's bit i being bit i % 64 of word
// i / 64 and bit x of row y being bit y * stride + x. A row of 64 pixels or more starts on a
// word of its own (stride: its width rounded up to whole words), so that its runs are found in
// whole words; narrower rows are packed with no padding (stride: the width), so that an image
// takes at most a quarter of its raster whatever its shape, a column one pixel wide as well as
// a page. Rows never supplied (a raster cut short) are not held; the part of a short last row
// that was never supplied is background.
//
// Only the bits supplied are held: a header may claim rows of two billion pixels that the file
// does not hold. Runs of ink are found a word at a time. The fills (fills.h) clear the bits of
// the runs they take, as the fill of a raster marks its pixels taken.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <functional>
#include <vector>

#include "page_array.h"
#include "scan/row_run.h"

// The first set (or clear) bit in [at, stop) of an array of words, bit i being bit i % 64 of
// word i / 64; stop where there is none.
inline std::int64_t next_set_bit(const std::uint64_t* words, std::int64_t at, std::int64_t stop) {
    while (at < stop) {
        const auto word = static_cast<std::size_t>(at >> 6);
        const std::uint64_t bits = words[word] >> (at & 63);
        if (bits != 0) return std::min(stop, at + std::countr_zero(bits));
        at = static_cast<std::int64_t>(word + 1) << 6;
    }
    return stop;
}
inline std::int64_t next_clear_bit(const std::uint64_t* words, std::int64_t at, std::int64_t stop) {
    while (at < stop) {
        const auto word = static_cast<std::size_t>(at >> 6);
        const std::uint64_t clear = ~words[word] >> (at & 63);
        if (clear != 0) return std::min(stop, at + std::countr_zero(clear));
        at = static_cast<std::int64_t>(word + 1) << 6;
    }
    return stop;
}

// Called now and then while an image is read and labeled, between pieces of the work (a chunk
// of the raster read, a few hundred rows labeled): a driver that must answer other processes
// while it works answers them there. Empty: no calls.
using WorkBreak = std::function<void()>;

class InkBits {
  public:
    std::int32_t width = 0;
    std::int32_t height = 0;  // rows held
    std::int64_t bytes = 0;   // raster bytes read

    // Empties it for the next image, keeping the memory.
    void clear();
    // Sets the width, before the reader appends rows.
    void start(std::int32_t columns);

    // The runs of ink of row y, in order, as runs[0 ..); returns their number. The labeling
    // reads a row a piece at a time instead (RowRuns).
    std::size_t row_runs(std::int32_t y, std::vector<RowRun>& runs) const;

    // Whether row y may hold ink: false where the reader found none in it. (The fills take
    // ink away, so a row that may is not sure to.)
    bool row_may_have_ink(std::int32_t y) const {
        return (inked_rows_[static_cast<std::size_t>(y) / 64] >> (y % 64) & 1) != 0;
    }

    // Bit access, for the fills (fills.h). Places are bit positions in the stream.
    std::int64_t row_base(std::int32_t y) const { return std::int64_t{y} * stride_; }
    // The end of row y's bits: a short last row holds none past those supplied.
    std::int64_t row_end(std::int32_t y) const { return std::min(row_base(y) + width, end_); }
    // The first set (or clear) bit in [at, stop), or stop.
    std::int64_t next_set(std::int64_t at, std::int64_t stop) const {
        return next_set_bit(words_.data(), at, stop);
    }
    std::int64_t next_clear(std::int64_t at, std::int64_t stop) const {
        return next_clear_bit(words_.data(), at, stop);
    }
    // Whether any bit in [at, stop) is set; mostly they lie in one word.
    bool any_set(std::int64_t at, std::int64_t stop) const {
        if (at >= stop) return false;
        if ((at >> 6) != ((stop - 1) >> 6)) return next_set(at, stop) < stop;
        const std::uint64_t bits = words_[static_cast<std::size_t>(at >> 6)] >> (at & 63);
        const auto count = static_cast<int>(stop - at);
        return (count == 64 ? bits : bits & ((std::uint64_t{1} << count) - 1)) != 0;
    }
    // Where the run of set bits that ends just before at begins, no lower than low.
    std::int64_t run_start(std::int64_t at, std::int64_t low) const;
    // Clears bits [at, end): the pixels a fill has taken.
    void clear_bits(std::int64_t at, std::int64_t end) {
        if (end - at < 64 - (at & 63)) {  // within one word, as most runs
            words_[static_cast<std::size_t>(at >> 6)] &=
                ~(((std::uint64_t{1} << (end - at)) - 1) << (at & 63));
        } else {
            clear_long_bits(at, end);
        }
    }
    // 64 bits of the stream from bit `at` on; the bits past those supplied are clear, and so
    // are the spare words past them (finish_rows).
    std::uint64_t bits_at(std::int64_t at) const {
        const auto word = static_cast<std::size_t>(at >> 6);
        const int offset = static_cast<int>(at & 63);
        if (offset == 0) return words_[word];
        return words_[word] >> offset | words_[word + 1] << (64 - offset);
    }

    // For the reader: where the current row's next bits go, the words reserved for them
    // (reserve_bytes); take(sink) then keeps what was written there.
    BitSink sink() { return {words_.data(), end_, 0}; }
    void take(const BitSink& sink) {
        assert(sink.words == words_.data() && sink.end >= end_ &&
               static_cast<std::size_t>((sink.end + 63) / 64) <= words_.size());
        end_ = sink.end;
        row_ink_ |= sink.ink;
    }
    // For the reader: makes room for the rows that count more bytes can complete.
    void reserve_bytes(std::int64_t count);
    // For the reader: the current row is complete; the next starts on its own word if wide.
    void end_row() {
        mark_row();
        end_ = std::int64_t{++rows_} * stride_;
    }
    // For the reader: counts the rows the bits reach, the last perhaps short.
    void finish_rows();

  private:
    friend class RowRuns;
    void clear_long_bits(std::int64_t at, std::int64_t end);
    // Notes whether the current row, complete or the short last one, held ink.
    void mark_row() {
        const auto word = static_cast<std::size_t>(rows_) / 64;
        if (word >= inked_rows_.size()) add_row_word();
        if (row_ink_ != 0) inked_rows_[word] |= std::uint64_t{1} << (rows_ % 64);
        row_ink_ = 0;
    }
    void add_row_word();

    PageArray<std::uint64_t> words_;
    PageArray<std::uint64_t> inked_rows_;  // bit y set where row y held ink when read
    std::uint64_t row_ink_ = 0;            // the ink of the current row so far
    std::int64_t stride_ = 0;              // bits from one row's start to the next's
    std::int64_t end_ = 0;                 // bits appended
    std::int32_t rows_ = 0;                // rows completed
};

// The runs of ink of one row, found a piece at a time: a piece is at most
// limits::ROW_PIECE_WORDS words of the row, so that a row of millions of runs never holds them
// all at once. A run belongs to the piece it starts in and is given whole; pieces come in order.
class RowRuns {
  public:
    RowRuns(const InkBits& bits, std::int32_t y)
        : bits_(bits),
          y_(y),
          // Only the bytes supplied: a short last row ends early, its bits past them clear.
          held_(static_cast<std::int32_t>(
              std::clamp<std::int64_t>(bits.bytes - std::int64_t{y} * bits.width, 0, bits.width))),
          words_((static_cast<std::size_t>(held_) + 63) / 64) {}

    // Writes the next piece's runs into runs[0 ..), growing it as needed (it is never shrunk,
    // so that one buffer serves every row); returns their number, 0 once the row holds no more.
    // Pieces without ink are passed over.
    std::size_t next(std::vector<RowRun>& runs);
    // Whether the row may hold more pieces.
    bool more() const { return word_ < words_; }

  private:
    const InkBits& bits_;
    std::int32_t y_;
    std::int32_t held_ = 0;   // pixels of the row supplied
    std::size_t words_ = 0;   // words they take
    std::size_t word_ = 0;    // the next piece's first word
    std::uint64_t drop_ = 0;  // bits of that word that belong to a run already given
};
