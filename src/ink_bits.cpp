// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "ink_bits.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "glyphrank_limits.h"
#include "isa.h"
#include "row_scan.h"

namespace {

constexpr std::int64_t CHUNK = limits::READ_CHUNK;
// Past what the buffer holds, the scan reads up to a block more.
constexpr std::int64_t TAIL = SCAN_BLOCK;
// The spare words past the stream's end that reading 64 bits anywhere in it may touch.
constexpr std::size_t SPARE_WORDS = 2;

// The scan's masks as types, each with the scan of a piece of a row built for it.
struct PortableMask {
    static std::uint64_t of(const std::uint8_t* block) { return ink_mask_portable(block); }
    static void scan(InkBits& bits, const std::uint8_t* bytes, std::int32_t count);
};
#if defined(GLYPHRANK_HAS_SSE2)
struct Sse2Mask {
    static std::uint64_t of(const std::uint8_t* block) { return ink_mask_sse2(block); }
    static void scan(InkBits& bits, const std::uint8_t* bytes, std::int32_t count);
};
#endif
#if defined(GLYPHRANK_HAS_AVX2)
struct Avx2Mask {
    [[gnu::always_inline]] static std::uint64_t of(const std::uint8_t* block) {
        return ink_mask_avx2(block);
    }
    static void scan(InkBits& bits, const std::uint8_t* bytes, std::int32_t count);
};
#endif

// Appends the ink bits of bytes[0..count), a piece of one row. Reads whole blocks, so up to a
// block past count must be readable; bits past count are cleared.
template <class Mask>
[[gnu::always_inline]] inline void scan_piece(InkBits& bits, const std::uint8_t* bytes,
                                              std::int32_t count) {
    const std::int32_t whole = count - count % SCAN_BLOCK;
    // Mostly the row's bits go on at a word's start: a mask a word.
    if (std::uint64_t* const out = bits.next_words()) {
        std::int32_t offset = 0;
        for (std::size_t word = 0; offset < whole; ++word, offset += SCAN_BLOCK) {
            out[word] = Mask::of(bytes + offset);
        }
        if (whole < count) {
            out[whole / SCAN_BLOCK] =
                Mask::of(bytes + whole) & ((std::uint64_t{1} << (count - whole)) - 1);
        }
        bits.advance(count);
        return;
    }
    for (std::int32_t offset = 0; offset < whole; offset += SCAN_BLOCK) {
        bits.append(Mask::of(bytes + offset), SCAN_BLOCK);
    }
    if (whole < count) {
        const int valid = count - whole;
        bits.append(Mask::of(bytes + whole) & ((std::uint64_t{1} << valid) - 1), valid);
    }
}

void PortableMask::scan(InkBits& bits, const std::uint8_t* bytes, std::int32_t count) {
    scan_piece<PortableMask>(bits, bytes, count);
}

#if defined(GLYPHRANK_HAS_SSE2)
void Sse2Mask::scan(InkBits& bits, const std::uint8_t* bytes, std::int32_t count) {
    scan_piece<Sse2Mask>(bits, bytes, count);
}
#endif

#if defined(GLYPHRANK_HAS_AVX2)
// Compiled for AVX2; called only where the processor has it.
[[gnu::target("avx2,bmi,popcnt")]] void Avx2Mask::scan(InkBits& bits, const std::uint8_t* bytes,
                                                       std::int32_t count) {
    scan_piece<Avx2Mask>(bits, bytes, count);
}
#endif

template <class Mask>
void read_with(std::istream& in, std::int64_t claimed, InkBits& bits, const WorkBreak& work_break,
               const RasterWatch& watch) {
    const std::int64_t capacity = std::min(claimed, CHUNK);
    // Value-initialised: the bytes past a short read are looked at, though never used. Room to
    // start a block-aligned buffer anywhere within a block.
    const auto store = std::make_unique<std::uint8_t[]>(
        static_cast<std::size_t>(capacity + TAIL + 2 * SCAN_BLOCK));
    std::uint8_t* const aligned =
        store.get() + (SCAN_BLOCK - reinterpret_cast<std::uintptr_t>(store.get()) % SCAN_BLOCK);
    // First what the stream holds already, without a system call. Then the file's own bytes
    // land where their address agrees with their file offset on the low bits: the kernel
    // copies between buffers aligned alike up to three times faster than between others.
    std::uint8_t* chunk = aligned;
    const std::streamsize held = in.rdbuf()->in_avail();
    std::int64_t wanted = held > 0 ? std::min<std::int64_t>(held, capacity) : capacity;
    std::int32_t x = 0;  // the next column of the current row
    for (bool first = true; bits.bytes < claimed; first = false) {
        in.read(reinterpret_cast<char*>(chunk), std::min(wanted, claimed - bits.bytes));
        const std::int64_t count = in.gcount();
        if (watch) watch(chunk, static_cast<std::size_t>(count));
        bits.reserve_bytes(count);
        // The chunk's pieces, each within a row.
        for (std::int64_t done = 0; done < count;) {
            const auto piece =
                static_cast<std::int32_t>(std::min<std::int64_t>(count - done, bits.width - x));
            Mask::scan(bits, chunk + done, piece);
            done += piece;
            x += piece;
            if (x == bits.width) {
                bits.end_row();
                x = 0;
            }
        }
        bits.bytes += count;
        if (work_break) work_break();
        if (!in) break;
        if (first) {
            const std::streamoff at = in.tellg();  // -1 where the stream cannot tell
            chunk = aligned + (at > 0 ? at % SCAN_BLOCK : 0);
            wanted = capacity;
        }
    }
    bits.finish_rows();
}

}  // namespace

void InkBits::clear() {
    width = 0;
    height = 0;
    bytes = 0;
    stride_ = 0;
    end_ = 0;
    rows_ = 0;
    words_.clear();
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
    // The words past the last bit may hold an earlier image's.
    reserve_bytes(0);
    const auto last = static_cast<std::size_t>(end_ >> 6);
    if ((end_ & 63) != 0) words_[last] &= (std::uint64_t{1} << (end_ & 63)) - 1;
    for (std::size_t i = (end_ & 63) != 0 ? last + 1 : last; i < words_.size(); ++i) words_[i] = 0;
}

namespace {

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
        // A word starts at most 32 runs; one slot more for a spare store.
        if (found + 33 > runs.size()) runs.resize(std::max<std::size_t>(2 * runs.size(), 128));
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

// Mostly a piece is a whole row, and drops nothing.
template <bool counts_bits>
std::size_t runs_of_words(const std::uint64_t* words, std::size_t first, std::size_t last,
                          std::uint64_t drop, std::int32_t held, std::vector<RowRun>& runs,
                          bool& open) {
    const auto word = [words](std::size_t i) { return words[i]; };
    if (drop == 0) return find_runs<counts_bits, false>(word, first, last, 0, held, runs, open);
    return find_runs<counts_bits, true>(word, first, last, drop, held, runs, open);
}

#if defined(GLYPHRANK_HAS_AVX2)
// Built for the bit instructions that come with AVX2; called only where the processor has
// them.
[[gnu::target("avx2,bmi,popcnt")]] std::size_t runs_of_words_counting(
    const std::uint64_t* words, std::size_t first, std::size_t last, std::uint64_t drop,
    std::int32_t held, std::vector<RowRun>& runs, bool& open) {
    return runs_of_words<true>(words, first, last, drop, held, runs, open);
}
#endif

}  // namespace

bool counting_runs() {
    static const bool counting = chosen_isa() == Isa::Avx2;
    return counting;
}

std::size_t RowRuns::next(std::vector<RowRun>& runs) {
    const std::int64_t base = bits_.row_base(y_);
    if (bits_.stride_ % 64 != 0) {  // a row narrower than a word, packed among others: one piece
        if (word_ >= words_) return 0;
        word_ = words_;
        const std::uint64_t mask = (std::uint64_t{1} << held_) - 1;
        bool open = false;
        return find_runs<false, false>([&](std::size_t) { return bits_.bits_at(base) & mask; }, 0,
                                       1, 0, held_, runs, open);
    }
    // A row on words of its own: its padding is clear.
    const std::uint64_t* const words = bits_.words_.data() + (base >> 6);
    while (word_ < words_) {
        const std::size_t last = std::min(words_, word_ + limits::ROW_PIECE_WORDS);
        bool open = false;
        std::size_t found;
#if defined(GLYPHRANK_HAS_AVX2)
        if (counts_bits_) {
            found = runs_of_words_counting(words, word_, last, drop_, held_, runs, open);
        } else {
            found = runs_of_words<false>(words, word_, last, drop_, held_, runs, open);
        }
#else
        found = runs_of_words<false>(words, word_, last, drop_, held_, runs, open);
#endif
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

void read_ink_bits(std::istream& in, std::int64_t claimed, InkBits& bits,
                   const WorkBreak& work_break, const RasterWatch& watch) {
    switch (chosen_isa()) {
#if defined(GLYPHRANK_HAS_AVX2)
        case Isa::Avx2:
            return read_with<Avx2Mask>(in, claimed, bits, work_break, watch);
#endif
#if defined(GLYPHRANK_HAS_SSE2)
        case Isa::Sse2:
            return read_with<Sse2Mask>(in, claimed, bits, work_break, watch);
#endif
        default:
            return read_with<PortableMask>(in, claimed, bits, work_break, watch);
    }
}
