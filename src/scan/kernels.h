// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The row scan's two steps as templates, which each target unit builds with its own test of a
// block of bytes and its own instructions (targets.h):
//  - bytes to bits: the ink bits of a piece of one row, a block of SCAN_BLOCK bytes to a word;
//  - the runs of a row's words: where runs of ink start and end, a word at a time, blank words
//    passed over at the cost of one test.
// Everything here is inlined into a target's own functions, so that it is built for that
// target's processor and no copy of it is shared with another unit.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scan/row_run.h"

inline constexpr int SCAN_BLOCK = 64;

namespace scan {

// Appends `count` bits, the low ones of bits (count <= 64, the others clear), at the sink's end.
[[gnu::always_inline]] inline void append_bits(BitSink& sink, std::uint64_t bits, int count) {
    const auto word = static_cast<std::size_t>(sink.end >> 6);
    const int offset = static_cast<int>(sink.end & 63);
    if (offset == 0) {
        sink.words[word] = bits;
    } else {
        sink.words[word] = (sink.words[word] & ((std::uint64_t{1} << offset) - 1)) | bits << offset;
        sink.words[word + 1] = bits >> (64 - offset);
    }
    sink.end += count;
}

// Appends the ink bits of bytes[0..count), a piece of one row, one block at a time:
// Mask::of(block) is the ink of 64 bytes as a bit a byte. Reads whole blocks, so up to a block
// past count must be readable; bits past count are cleared.
template <class Mask>
[[gnu::always_inline]] inline void bytes_to_bits(BitSink& sink, const std::uint8_t* bytes,
                                                 std::int32_t count) {
    const std::int32_t whole = count - count % SCAN_BLOCK;
    std::uint64_t ink = 0;  // any of the piece's
    // Mostly the row's bits go on at a word's start: a mask a word.
    if ((sink.end & 63) == 0) {
        std::uint64_t* const out = sink.words + (sink.end >> 6);
        std::int32_t offset = 0;
        for (std::size_t word = 0; offset < whole; ++word, offset += SCAN_BLOCK) {
            out[word] = Mask::of(bytes + offset);
            ink |= out[word];
        }
        if (whole < count) {
            out[whole / SCAN_BLOCK] =
                Mask::of(bytes + whole) & ((std::uint64_t{1} << (count - whole)) - 1);
            ink |= out[whole / SCAN_BLOCK];
        }
        sink.end += count;
        sink.ink |= ink;
        return;
    }
    for (std::int32_t offset = 0; offset < whole; offset += SCAN_BLOCK) {
        const std::uint64_t mask = Mask::of(bytes + offset);
        append_bits(sink, mask, SCAN_BLOCK);
        ink |= mask;
    }
    if (whole < count) {
        const int valid = count - whole;
        const std::uint64_t mask = Mask::of(bytes + whole) & ((std::uint64_t{1} << valid) - 1);
        append_bits(sink, mask, valid);
        ink |= mask;
    }
    sink.ink |= ink;
}

// Makes the run buffer hold count runs, with no room beyond them: the vector's own growth
// would double a buffer that one piece of a row fills to its last run.
inline void grow_runs(std::vector<RowRun>& runs, std::size_t count) {
    runs.reserve(count);
    runs.resize(count);
}

// Stores base + the index of every set bit of bits, in order, into the field `field` of
// out[0], out[1], ...; returns how many. The form for processors that count bits in one
// instruction stores two a turn with no branch per bit, and may store one more past them,
// whatever its value: the top bit keeps the bit scan from meeting 0, and gives 63 for a bit
// that is not there.
template <bool counts_bits>
[[gnu::always_inline]] inline std::size_t store_bits(RowRun* out, std::uint64_t bits,
                                                     std::int32_t base,
                                                     std::int32_t RowRun::*field) {
    if constexpr (counts_bits) {
        const auto count = static_cast<std::size_t>(std::popcount(bits));
        const auto at = [base](std::uint64_t rest) {
            return base + static_cast<std::int32_t>(__builtin_ctzll(rest | std::uint64_t{1} << 63));
        };
        for (;;) {
            out[0].*field = at(bits);
            bits &= bits - 1;
            out[1].*field = at(bits);
            bits &= bits - 1;
            if (bits == 0) return count;
            out += 2;
        }
    } else {
        std::size_t count = 0;
        for (; bits != 0; bits &= bits - 1) out[count++].*field = base + std::countr_zero(bits);
        return count;
    }
}

// Writes the runs of ink of words [first, last) of a row of `width` bits, given 64 at a time by
// word(i) (bit x of the row being bit x % 64 of word(x / 64), the bits past the row's end
// clear), less the bits of `drop` in the first word, into runs[0 ..), growing it as needed;
// returns their number. The last run's end is left unset where it reaches past the words:
// open tells.
template <bool counts_bits, bool dropping, class Word>
[[gnu::always_inline]] inline std::size_t find_runs(Word word, std::size_t first, std::size_t last,
                                                    std::uint64_t drop, std::int32_t width,
                                                    std::vector<RowRun>& runs, bool& open) {
    std::size_t found = 0;
    std::uint64_t carry = 0;  // 1 when the bit before the word is ink
    for (std::size_t i = first; i < last; ++i) {
        std::uint64_t ink = word(i);
        if constexpr (dropping) ink &= i == first ? ~drop : ~std::uint64_t{0};
        if ((ink | carry) == 0) continue;
        // A word starts at most 32 runs; one slot more for a spare store. Doubled, but never
        // past what the words can hold, 32 runs a word: no store reaches past them, as the
        // spare follows an odd count of runs alone.
        if (found + 33 > runs.size()) {
            grow_runs(runs,
                      std::min(std::max<std::size_t>(2 * runs.size(), 128), 32 * (last - first)));
        }
        RowRun* const out = runs.data();
        const std::uint64_t after = ink << 1 | carry;
        const std::uint64_t starts = ink & ~after;
        const std::uint64_t ends = ~ink & after;  // the column after a run's last pixel
        // The first run to end here: the one still open from the word before, if any. A spare
        // store past the ends lands on a run still open, whose end comes later, or past them all.
        const std::size_t still_open = found - carry;
        carry = ink >> 63;
        const auto base = static_cast<std::int32_t>(64 * i);
        if (starts != 0)
            found += store_bits<counts_bits>(out + found, starts, base, &RowRun::first);
        if (ends != 0) store_bits<counts_bits>(out + still_open, ends, base, &RowRun::end);
    }
    open = carry != 0 && std::int64_t{64} * static_cast<std::int64_t>(last) < width;
    if (carry != 0 && !open) runs[found - 1].end = width;
    return found;
}

// The runs of words [first, last) of a row on words of its own, as find_runs gives them: mostly
// a piece is a whole row, and drops nothing.
template <bool counts_bits>
[[gnu::always_inline]] inline std::size_t runs_of_words(const std::uint64_t* words,
                                                        std::size_t first, std::size_t last,
                                                        std::uint64_t drop, std::int32_t held,
                                                        std::vector<RowRun>& runs, bool& open) {
    const auto word = [words](std::size_t i) { return words[i]; };
    if (drop == 0) return find_runs<counts_bits, false>(word, first, last, 0, held, runs, open);
    return find_runs<counts_bits, true>(word, first, last, drop, held, runs, open);
}

}  // namespace scan
