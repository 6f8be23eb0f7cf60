// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "ink_bits.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "glyphrank_limits.h"
#include "row_scan.h"

namespace {

constexpr std::int64_t CHUNK = limits::READ_CHUNK;
// Past what the buffer holds, the scan reads up to a block more.
constexpr std::int64_t TAIL = SCAN_BLOCK;
// The spare words past the stream's end that reading 64 bits anywhere in it may touch.
constexpr std::size_t SPARE_WORDS = 2;

// The scan's masks as types, each with the scan of a piece of a row built for it.
struct BuildMask {
    static std::uint64_t of(const std::uint8_t* block) { return ink_mask(block); }
    static void scan(InkBits& bits, const std::uint8_t* bytes, std::int32_t count);
};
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

void BuildMask::scan(InkBits& bits, const std::uint8_t* bytes, std::int32_t count) {
    scan_piece<BuildMask>(bits, bytes, count);
}

#if defined(GLYPHRANK_HAS_AVX2)
// Compiled for AVX2; called only where the processor has it.
[[gnu::target("avx2,bmi,popcnt")]] void Avx2Mask::scan(InkBits& bits, const std::uint8_t* bytes,
                                                       std::int32_t count) {
    scan_piece<Avx2Mask>(bits, bytes, count);
}
#endif

template <class Mask>
void read_with(std::istream& in, std::int64_t claimed, InkBits& bits, const WorkBreak& work_break) {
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

// Past the bits supplied the words are clear (finish_rows), spare words included.
std::uint64_t InkBits::bits_at(std::int64_t at) const {
    const auto word = static_cast<std::size_t>(at >> 6);
    const int offset = static_cast<int>(at & 63);
    if (offset == 0) return words_[word];
    return words_[word] >> offset | words_[word + 1] << (64 - offset);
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

// Writes the runs of ink of a row of `width` bits, given 64 at a time by word(i) (bit x of
// the row being bit x % 64 of word(x / 64), the bits past the row's end clear), into runs[0 ..),
// growing it as needed; returns their number.
template <bool counts_bits, class Word>
[[gnu::always_inline]] inline std::size_t find_runs(Word word, std::int32_t width,
                                                    std::vector<RowRun>& runs) {
    const std::size_t count = (static_cast<std::size_t>(width) + 63) / 64;
    std::size_t found = 0;
    std::uint64_t carry = 0;  // 1 when the bit before the word is ink
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t ink = word(i);
        if ((ink | carry) == 0) continue;
        // A word starts at most 32 runs; one slot more for a spare store.
        if (found + 34 > runs.size()) runs.resize(std::max<std::size_t>(2 * runs.size(), 128));
        RowRun* const out = runs.data();
        const std::uint64_t after = ink << 1 | carry;
        const std::uint64_t starts = ink & ~after;
        const std::uint64_t ends = ~ink & after;  // the column after a run's last pixel
        // The first run to end here: the one still open from the word before, if any. A spare
        // store past the ends lands on a run still open, whose end comes later, or past them all.
        const std::size_t open = found - carry;
        carry = ink >> 63;
        const auto base = static_cast<std::int32_t>(64 * i);
        if (starts != 0)
            found += store_bits<counts_bits>(out + found, starts, base, &RowRun::first);
        if (ends != 0) store_bits<counts_bits>(out + open, ends, base, &RowRun::end);
    }
    if (carry != 0) runs[found - 1].end = width;
    return found;
}

template <bool counts_bits>
std::size_t row_runs_of(const std::uint64_t* words, std::int32_t held, std::vector<RowRun>& runs) {
    return find_runs<counts_bits>([words](std::size_t i) { return words[i]; }, held, runs);
}

#if defined(GLYPHRANK_HAS_AVX2)
// Built for the bit instructions that come with AVX2; called only where the processor has
// them.
[[gnu::target("avx2,bmi,popcnt")]] std::size_t row_runs_counting(const std::uint64_t* words,
                                                                 std::int32_t held,
                                                                 std::vector<RowRun>& runs) {
    return row_runs_of<true>(words, held, runs);
}
#endif

}  // namespace

std::size_t InkBits::row_runs(std::int32_t y, std::vector<RowRun>& runs) const {
    const std::int64_t base = row_base(y);
    // Only the bytes supplied: a short last row ends early, and its bits past them are clear.
    const auto held =
        static_cast<std::int32_t>(std::min<std::int64_t>(width, bytes - std::int64_t{y} * width));
    if (held <= 0) return 0;
    if (stride_ % 64 == 0) {  // a row on words of its own: its padding is clear
        const std::uint64_t* const words = words_.data() + (base >> 6);
#if defined(GLYPHRANK_HAS_AVX2)
        static const bool counts_bits = avx2_available();
        if (counts_bits) return row_runs_counting(words, held, runs);
#endif
        return row_runs_of<false>(words, held, runs);
    }
    // A row narrower than a word, packed among others.
    const std::uint64_t mask = (std::uint64_t{1} << held) - 1;
    return find_runs<false>([&](std::size_t) { return bits_at(base) & mask; }, held, runs);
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

void InkBits::runs_near(std::int32_t y, std::int32_t from, std::int32_t to, std::int32_t limit,
                        std::vector<RowRun>& runs) const {
    const std::int64_t base = row_base(y);
    const std::int64_t end_of_row = row_end(y);
    std::int64_t at = base + std::max(from, limit);
    const std::int64_t stop = std::min(base + std::int64_t{to} + 1, end_of_row);
    if (at >= stop) return;
    // A run that reaches into the window from its left begins before it.
    std::int64_t begin = next_set(at, stop);
    if (begin == at) begin = run_start(at, base + limit);
    while (begin < stop) {
        const std::int64_t end = next_clear(std::max(begin, at), end_of_row);
        runs.push_back(
            {static_cast<std::int32_t>(begin - base), static_cast<std::int32_t>(end - base)});
        at = end;
        begin = next_set(at, stop);
    }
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

void InkBits::take_inner_set(std::int32_t x, std::int32_t y, std::vector<Filled>& runs) {
    // Takes the run of `row` that begins at begin and ends before end: its bits are cleared, so
    // that no other run finds it again, and it goes to the end of runs, which is also the
    // fill's queue.
    const auto take = [&](std::int32_t row, std::int64_t base, std::int64_t begin,
                          std::int64_t end) {
        clear_bits(begin, end);
        runs.push_back(
            {row,
             {static_cast<std::int32_t>(begin - base), static_cast<std::int32_t>(end - base)}});
    };
    // The runs of `row` among the eight neighbours of run, a column either side.
    const auto take_near = [&](std::int32_t row, RowRun run) {
        if (row < 1 || row >= height) return;
        const std::int64_t base = row_base(row);
        const std::int64_t end_of_row = row_end(row);
        const std::int64_t low = base + std::max(run.first - 1, 1);
        const std::int64_t stop = std::min(base + run.end + 1, end_of_row);
        std::int64_t begin = next_set(low, stop);
        // A run that reaches into the window from its left begins before it.
        if (begin == low && begin < stop) begin = run_start(low, base + 1);
        while (begin < stop) {
            const std::int64_t end = next_clear(std::max(begin, low), end_of_row);
            take(row, base, begin, end);
            begin = next_set(end, stop);
        }
    };
    const std::int64_t base = row_base(y);
    std::size_t next = runs.size();
    take(y, base, run_start(base + x, base + 1), next_clear(base + x, row_end(y)));
    for (; next < runs.size(); ++next) {
        const Filled taken = runs[next];
        take_near(taken.row - 1, taken.run);
        take_near(taken.row + 1, taken.run);
    }
}

namespace {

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

bool InkBits::find_small_set(std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t top,
                             std::int32_t columns, std::int32_t rows, std::uint64_t* set) const {
    // A set that needs more sweeps than this winds through its box: the fill along runs takes
    // it instead.
    constexpr int SWEEPS = 8;
    const std::uint64_t within =
        columns == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << columns) - 1;
    std::uint64_t ink[SMALL_BOX];
    for (std::int32_t i = 0; i < rows; ++i) {
        ink[i] = bits_at(row_base(top + i) + left) & within;
        set[i] = 0;
    }
    set[y - top] = fill_along_runs(std::uint64_t{1} << (x - left), ink[y - top]);
    // Sweeps down and up, each row taking what its neighbours in the rows either side reach,
    // until a sweep adds nothing.
    for (int sweep = 0; sweep < SWEEPS; ++sweep) {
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

void read_ink_bits(std::istream& in, std::int64_t claimed, InkBits& bits,
                   const WorkBreak& work_break) {
#if defined(GLYPHRANK_HAS_AVX2)
    if (avx2_available()) return read_with<Avx2Mask>(in, claimed, bits, work_break);
#endif
    read_with<BuildMask>(in, claimed, bits, work_break);
}
