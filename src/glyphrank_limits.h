// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The limits of the core, in one place, each with the reason for its value; those of
// glyphrank-mpi alone are in mpi/mpi_limits.h, glyphrank-show's in show/show_limits.h.
#pragma once

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace limits {

// Largest raster read, in pixels; a header that claims more gives an image without pixels.
// The image's size is a signed 32-bit count, and so are the indices of its runs, of which a
// raster holds at most one a pixel.
inline constexpr std::int64_t MAX_PIXELS = INT32_MAX;

// Longest list word taken as a name. No longer path can be opened (PATH_MAX counts the
// terminating NUL), so a longer word is skipped after this many bytes and names no image.
inline constexpr std::size_t MAX_NAME = PATH_MAX - 1;

// Raster bytes read at a time: small enough to stay in cache while their runs are found; 16 to
// 512 KiB were measured, and this was the fastest.
inline constexpr std::int64_t READ_CHUNK = std::int64_t{1} << 17;

// Sweeps over a small box that the fill of a small set makes before it leaves a set that winds
// through its box (a sweep a turn) to the fill along runs: most letters take two or three.
inline constexpr int SMALL_SET_SWEEPS = 8;

// A fill keeps the runs it takes, 12 bytes each, while they cost less than an eighth of the
// component's box or this many bytes, and paints them into a picture of the box from then on:
// runs are cheaper to write a glyph from while they are few, a picture never costs more
// than an eighth of the box.
inline constexpr std::size_t FILL_RUNS_BYTES = std::size_t{64} << 10;

// The painting fill queues at most a run for this many pixels of the component's box (12 bytes
// for 64 pixels, a fifth of a byte a pixel), or FILL_QUEUE_RUNS where that is more; runs past it
// are left painted for a sweep over the box to follow. A round that leaves runs took a full
// queue's worth, so a component takes few rounds (a run has two pixels at least, so at most 33).
inline constexpr std::int64_t FILL_QUEUE_SHARE = 64;
inline constexpr std::size_t FILL_QUEUE_RUNS = 4096;

// The shortlist is ranked and cut whenever it holds this many glyphs (or twice the k + 1 that
// can still be the answer, if that is more): few enough that a page of a million small glyphs
// does not hold them all, many enough that the cuts cost little a glyph.
inline constexpr std::size_t SHORTLIST_CUT_COUNT = 256;
// ... or whenever the glyphs beyond the k + 1 kept hold more bytes than this: a page of huge
// glyphs (nested rings, long diagonals) must not hold them all.
inline constexpr std::size_t SHORTLIST_PENDING_BYTES = std::size_t{64} << 20;

// The labeling's arrays (its slots, its spans, the spans no run reached) double up to this many
// bytes and then grow by this much at a time: the room a worst case leaves unused is then at
// most this much an array, not a share of the image's width.
inline constexpr std::size_t LABELING_STEP = std::size_t{1} << 20;

// The labeling reads a row's runs at most this many words (of 64 pixels) at a time: a row of a
// page is one piece, and a row of millions of runs never holds them all (8 bytes a run).
inline constexpr std::size_t ROW_PIECE_WORDS = 4096;

// The glyph's line is written a piece of this many bytes at a time: a line can be gigabytes
// long, and its text is never held whole.
inline constexpr std::size_t LINE_PIECE = std::size_t{1} << 16;

// Passes of median-of-three quickselect allowed over a range of n entries before
// std::nth_element finishes it: a well-behaved pivot needs about log2(n) passes, while an input
// built against the pivot shrinks the range by one entry a pass and would take n.
// The library keeps, for a thread's next call, the working memory of an image of up to this
// many pixels (a 600 dpi page of A3 and less): mapping the bits afresh for every page costs the
// system's lock of the address space, which threads working at once then queue for. A larger
// image's memory (an eighth of its size and more) is given back when its call ends.
inline constexpr std::int64_t LIBRARY_KEPT_PIXELS = std::int64_t{1} << 26;

inline int select_pass_budget(std::size_t n) {
    return 2 * static_cast<int>(std::bit_width(n)) + 4;
}

}  // namespace limits
