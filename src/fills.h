// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Ink bits to a component's pixels: the fills that find a complete component's pixels again,
// once the labeling has handed it out and its glyph must be written.
//
// The labeling keeps no pixels, only what it must know of each open component (components.h).
// A component whose glyph is needed is found again from the ink bits, by its seeds: the first
// pixel of each of its inner sets (the head's own pixels, a run of row 0 and column 0 below
// it, the labeling gives whole). An inner set is the eight-connected set of inner pixels
// (x >= 1, y >= 1) around its seed; the edge rules keep a fill of it out of row 0 and column 0.
// Three fills, each with its cost:
//
//  - find_small_set, for a component of one inner set whose box is at most SMALL_BOX pixels
//    either way (most letters): the box's rows as one word each. Where the box holds no more
//    ink than the set's pixel count, which is most often so, that ink is the set. Otherwise
//    the set is grown from its seed along runs of ink (a Kogge-Stone fill within the word) and
//    across rows (each row takes what touches the set in the rows either side), in sweeps down
//    and up until a sweep adds nothing. No runs are taken and nothing is sorted; the bits are
//    left as they are. A set that winds through its box needs a sweep a turn: after
//    limits::SMALL_SET_SWEEPS sweeps it is left to the next fill.
//  - take_inner_set, a fill along runs: from the seed's run, the runs of the rows above and
//    below within a column of each run (runs_near's window: a run that reaches into it from
//    the left is followed back to its start), breadth first. Each run found is taken: its
//    bits are cleared, as the fill of a raster marks its pixels, so that no run is found
//    twice, and it is appended to the runs, which are also the fill's queue. The runs come in
//    the order found; the caller sorts them into rows. It keeps 12 bytes a run, so it stops
//    once it holds more runs than the caller allows (as many as an eighth of the box would
//    hold), leaving the runs not yet followed at the end, for
//  - paint_inner_set, which carries on: the same fill, painting each run into a picture of the
//    box, a bit a pixel (BoxPicture), as it takes it, and queueing the runs taken but not yet
//    followed, at most a given number: a component whose fill would queue more at once (a tree
//    of thin strokes, where thousands of branches end at the same distance) has the rest left
//    painted but not followed, and a sweep over the picture then follows every painted run once
//    more, until a round of the fill queues no more than it may. Each round past the first takes
//    as many runs as the queue holds, so there are few. The picture is the glyph's text a bit a
//    character, so the glyph is written from it without sorting anything.
//
// The fills of a large component cost, beside the bits, at most the larger of 12 bytes a run
// and an eighth of the box, and the queue's bound: a dense component (a checkerboard, noise) is
// painted, a sparse one in a large box (a ring, a diagonal line) keeps its few runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "ink_bits.h"

// A run taken by a fill: its row and columns.
struct FilledRun {
    std::int32_t row;
    RowRun run;
};

// The largest box, either way, that find_small_set takes: a row of the box is one word.
inline constexpr std::int32_t SMALL_BOX = 64;

// Finds the eight-connected set of ink of `area` pixels around pixel (x, y) within the box of
// `columns` x `rows` pixels from (left, top), which must hold all of it, at most SMALL_BOX
// either way: set[i] gets its pixels of row top + i, bit j for column left + j. The bits are
// left as they are. False, and set undefined, where the set winds too much to be found in
// limits::SMALL_SET_SWEEPS sweeps over the box.
bool find_small_set(const InkBits& bits, std::int32_t x, std::int32_t y, std::int32_t area,
                    std::int32_t left, std::int32_t top, std::int32_t columns, std::int32_t rows,
                    std::uint64_t* set);

// Takes the inner set around the inner pixel (x, y) out of the bits, appending its runs to
// runs in the order found, until runs holds more than max_runs. Returns the place in runs of
// the first run whose neighbours were not looked for yet: runs.size() when the set is whole.
std::size_t take_inner_set(InkBits& bits, std::int32_t x, std::int32_t y,
                           std::vector<FilledRun>& runs, std::size_t max_runs);

// A component's box a bit a pixel, row after row with nothing between: bit i of the picture
// is character i of the glyph's text, set for the component's pixels.
class BoxPicture {
  public:
    // A blank picture of the box from (left, top), columns x rows pixels.
    void start(std::int32_t left, std::int32_t top, std::int32_t columns, std::int32_t rows);
    // Paints pixels first..end - 1 of the page's row `row`, all within the box.
    void paint(std::int32_t row, std::int32_t first, std::int32_t end);
    const std::uint64_t* words() const { return words_.data(); }
    std::int64_t length() const { return std::int64_t{columns_} * rows_; }
    std::int32_t top() const { return top_; }
    std::int32_t rows() const { return rows_; }
    // Calls painted(run) for the painted runs of the page's row `row`, in order, in page columns.
    template <class Painted>
    void for_each_run(std::int32_t row, Painted painted) const;

  private:
    std::vector<std::uint64_t> words_;
    std::int32_t left_ = 0;
    std::int32_t top_ = 0;
    std::int32_t columns_ = 0;
    std::int32_t rows_ = 0;
};

// Carries on the fill of take_inner_set from the runs taken but not yet followed, queued,
// painting every run it takes into picture, those of the queue too; the queue is empty after.
// It queues no more than `most` runs (those it holds on entry aside).
void paint_inner_set(InkBits& bits, std::deque<FilledRun>& queue, BoxPicture& picture,
                     std::size_t most);
// Starts the fill of the inner set around the inner pixel (x, y) and paints all of it.
void paint_inner_set(InkBits& bits, std::int32_t x, std::int32_t y, std::deque<FilledRun>& queue,
                     BoxPicture& picture, std::size_t most);

template <class Painted>
void BoxPicture::for_each_run(std::int32_t row, Painted painted) const {
    const std::int64_t base = std::int64_t{row - top_} * columns_;
    const std::int64_t end = base + columns_;
    for (std::int64_t at = next_set_bit(words_.data(), base, end); at < end;
         at = next_set_bit(words_.data(), at, end)) {
        const std::int64_t stop = next_clear_bit(words_.data(), at, end);
        painted(RowRun{static_cast<std::int32_t>(at - base) + left_,
                       static_cast<std::int32_t>(stop - base) + left_});
        at = stop;
    }
}

// The runs of ink of row y between columns from and to (inclusive), each as far as it reaches
// beyond them within [limit, width), in order, appended to runs.
void runs_near(const InkBits& bits, std::int32_t y, std::int32_t from, std::int32_t to,
               std::int32_t limit, std::vector<RowRun>& runs);
