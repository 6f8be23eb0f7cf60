// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "ink_runs.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>

#include "glyphrank_limits.h"
#include "row_scan.h"

namespace {

// The raster goes through a buffer of limits::READ_CHUNK bytes. Past what it holds, the scan
// reads up to a block more.
constexpr std::int64_t CHUNK = limits::READ_CHUNK;
constexpr std::int64_t TAIL = SCAN_BLOCK;

// Where the scan of a row stands between the pieces of it that the buffer brings.
struct ScanState {
    InkRuns& ink;
    std::int32_t y = 0;           // the row being read
    std::int32_t x = 0;           // its next column
    std::uint64_t in_ink = 0;     // 1 when the bytes before ended in ink
    std::size_t first_count = 0;  // runs whose first column is written
    std::size_t last_count = 0;   // runs whose last column is written
};

// The scan's masks as types, each with the scan of a piece of a row built for it. Where the
// processor counts bits in one instruction, a block's run edges are written two at a time
// without a branch per edge; elsewhere one at a time.
struct BuildMask {
    static std::uint64_t of(const std::uint8_t* block) { return ink_mask(block); }
    static constexpr bool counts_bits = false;
    static void scan(ScanState& state, const std::uint8_t* bytes, std::int32_t count);
};
#if defined(GLYPHRANK_HAS_AVX2)
struct Avx2Mask {
    [[gnu::always_inline]] static std::uint64_t of(const std::uint8_t* block) {
        return ink_mask_avx2(block);
    }
    static constexpr bool counts_bits = true;
    static void scan(ScanState& state, const std::uint8_t* bytes, std::int32_t count);
};
#endif

// A block holds at most this many run starts, and as many ends.
constexpr std::size_t EDGES_PER_BLOCK = SCAN_BLOCK / 2;
// Room the runs keep past those found before a block is scanned: its edges, the spare slot of
// the last pair and the pixel split from a run in column 0.
constexpr std::size_t RUN_ROOM = EDGES_PER_BLOCK + 2 + 1;

// Stores column + the index of every set bit of bits in out[0], out[1], ..., in order, with
// store(run, edge), and returns how many. The fast form may store one more past them, whatever
// its value: the sum is taken unsigned, as one for a bit that is not there may pass INT32_MAX.
template <bool counts_bits, class Store>
[[gnu::always_inline]] inline std::size_t write_edges(Run* out, std::uint64_t bits,
                                                      std::int32_t column, Store store) {
    const auto base = static_cast<std::uint32_t>(column);
    if constexpr (counts_bits) {
        // The top bit keeps the bit scan from meeting 0: no test for it, and a bit that is not
        // there gives 63, never used.
        const auto edge = [base](std::uint64_t rest) {
            return static_cast<std::int32_t>(
                base + static_cast<std::uint32_t>(__builtin_ctzll(rest | std::uint64_t{1} << 63)));
        };
        const auto count = static_cast<std::size_t>(std::popcount(bits));
        // Two a turn: four or eight spend more on spare writes than they save in turns.
        for (;;) {
            store(out[0], edge(bits));
            bits &= bits - 1;
            store(out[1], edge(bits));
            bits &= bits - 1;
            if (bits == 0) return count;
            out += 2;
        }
    } else {
        std::size_t count = 0;
        for (; bits != 0; bits &= bits - 1) {
            store(out[count++], static_cast<std::int32_t>(base + std::countr_zero(bits)));
        }
        return count;
    }
}

// Gives the runs at least count slots, and some more to spare.
void make_room(InkRuns& ink, std::size_t count) {
    auto& runs = ink.runs;
    const std::size_t size = std::max(count, runs.size() + limits::RUN_GROWTH);
    runs.grow(size);
    runs.resize(size);
}

// Scans bytes[0..count), columns state.x.. of row state.y. Reads whole blocks, so up to a
// block past count must be readable; bits past count are cleared before they are looked at.
// Works on locals, in a function of its own: the stores of edges could otherwise be taken to
// change the state, and the reading around it would leave the loop fewer registers.
template <class Mask>
[[gnu::always_inline]] inline void scan_piece(ScanState& state, const std::uint8_t* bytes,
                                              std::int32_t count) {
    std::uint64_t in_ink = state.in_ink;
    std::size_t first_count = state.first_count;
    std::size_t last_count = state.last_count;
    Run* runs = state.ink.runs.data();
    std::size_t room = state.ink.runs.size();
    // A run's row goes with its first column.
    const std::int32_t y = state.y;
    const auto store_first = [y](Run& run, std::int32_t edge) {
        run.row = y;
        run.first = edge;
    };
    const auto store_last = [](Run& run, std::int32_t edge) { run.last = edge; };
    // The edges of one block: held marks its bytes that belong to the piece, top the last.
    const auto block_edges = [&](std::uint64_t ink, std::uint64_t held, int top,
                                 std::int32_t column) {
        const std::uint64_t after_ink = (ink << 1) | in_ink;
        // An end past the held bytes belongs to the next piece, or to end_row.
        const std::uint64_t firsts = ink & ~after_ink;
        const std::uint64_t lasts = ~ink & after_ink & held;
        in_ink = ink >> top & 1;
        if (first_count + RUN_ROOM > room) {
            make_room(state.ink, first_count + RUN_ROOM);
            runs = state.ink.runs.data();
            room = state.ink.runs.size();
        }
        first_count +=
            write_edges<Mask::counts_bits>(runs + first_count, firsts, column, store_first);
        // A bit of lasts is the column after a run's last pixel.
        last_count +=
            write_edges<Mask::counts_bits>(runs + last_count, lasts, column - 1, store_last);
    };
    // Whole blocks. Most are background with no run open: a loop of their own skips them.
    const std::int32_t whole = count - count % SCAN_BLOCK;
    std::int32_t offset = 0;
    for (;;) {
        if (in_ink == 0) {
            while (offset < whole && Mask::of(bytes + offset) == 0) offset += SCAN_BLOCK;
        }
        if (offset >= whole) break;
        block_edges(Mask::of(bytes + offset), ~std::uint64_t{0}, 63, state.x + offset);
        offset += SCAN_BLOCK;
    }
    if (offset < count) {  // the piece's last bytes, part of a block
        const int valid = count - offset;
        const std::uint64_t held = (std::uint64_t{1} << valid) - 1;
        const std::uint64_t ink = Mask::of(bytes + offset) & held;
        if ((ink | in_ink) != 0) block_edges(ink, held, valid - 1, state.x + offset);
    }
    state.in_ink = in_ink;
    state.first_count = first_count;
    state.last_count = last_count;
}

void BuildMask::scan(ScanState& state, const std::uint8_t* bytes, std::int32_t count) {
    scan_piece<BuildMask>(state, bytes, count);
}

#if defined(GLYPHRANK_HAS_AVX2)
// Compiled for AVX2 and the bit instructions that come with it; called only where the
// processor has them.
[[gnu::target("avx2,bmi,popcnt")]] void Avx2Mask::scan(ScanState& state, const std::uint8_t* bytes,
                                                       std::int32_t count) {
    scan_piece<Avx2Mask>(state, bytes, count);
}
#endif

// Finds the ink runs of the raster as its bytes arrive, in pieces of any length, and writes
// them straight into the runs.
template <class Mask>
class RunFinder {
  public:
    RunFinder(InkRuns& ink, RowListener& listener) : state_{ink}, listener_(listener) {}

    void add(const std::uint8_t* bytes, std::int64_t count) {
        while (count > 0) {
            const auto piece = static_cast<std::int32_t>(
                std::min<std::int64_t>(count, state_.ink.width - state_.x));
            Mask::scan(state_, bytes, piece);
            state_.x += piece;
            if (state_.x == state_.ink.width) end_row();
            bytes += piece;
            count -= piece;
        }
    }

    // Ends a row that the raster left short, and leaves the runs with the runs found alone.
    void finish() {
        if (state_.x > 0) end_row();
        state_.ink.runs.resize(state_.first_count);
    }

  private:
    // Completes the row's runs: a run still open when its row ends (a full row, or the last
    // bytes of a short raster) closes at the last column read. Below row 0 a run that starts
    // in column 0 is held as the pixel (0, y) and the rest.
    void end_row() {
        ScanState& s = state_;
        if (s.first_count + RUN_ROOM > s.ink.runs.size())
            make_room(s.ink, s.first_count + RUN_ROOM);
        Run* const runs = s.ink.runs.data();
        if (s.in_ink != 0) runs[s.last_count].last = s.x - 1;
        s.in_ink = 0;
        const auto begin = static_cast<std::size_t>(s.ink.row_starts.back());
        if (s.first_count > begin && s.y > 0 && runs[begin].first == 0 && runs[begin].last > 0) {
            std::copy_backward(runs + begin, runs + s.first_count, runs + s.first_count + 1);
            runs[begin] = {s.y, 0, 0};
            runs[begin + 1].first = 1;
            ++s.first_count;
        }
        s.last_count = s.first_count;
        s.ink.row_starts.push_back(static_cast<std::int32_t>(s.first_count));
        listener_.row_done(s.y);
        ++s.y;
        s.x = 0;
    }

    ScanState state_;
    RowListener& listener_;
};

template <class Mask>
void read_with(std::istream& in, std::int64_t claimed, InkRuns& ink, RowListener& listener) {
    const std::int64_t capacity = std::min(claimed, CHUNK);
    // Value-initialised: the bytes past a short read are looked at, though never used. Room to
    // start a block-aligned buffer anywhere within a block.
    const auto store = std::make_unique<std::uint8_t[]>(
        static_cast<std::size_t>(capacity + TAIL + 2 * SCAN_BLOCK));
    std::uint8_t* const aligned =
        store.get() + (SCAN_BLOCK - reinterpret_cast<std::uintptr_t>(store.get()) % SCAN_BLOCK);
    // Printed pages hold about one run per 64 pixels; reserving for that spares most regrowth,
    // and the cap keeps a header's claim from reserving what the file may not hold.
    ink.runs.reserve(static_cast<std::size_t>(std::min(claimed, 64 * CHUNK) / 64));
    RunFinder<Mask> finder(ink, listener);
    // First what the stream holds already, without a system call. Then the file's own bytes
    // land where their address agrees with their file offset on the low bits: the kernel
    // copies between buffers aligned alike up to three times faster than between others.
    std::uint8_t* chunk = aligned;
    const std::streamsize held = in.rdbuf()->in_avail();
    std::int64_t wanted = held > 0 ? std::min<std::int64_t>(held, capacity) : capacity;
    for (bool first = true; ink.bytes < claimed; first = false) {
        in.read(reinterpret_cast<char*>(chunk), std::min(wanted, claimed - ink.bytes));
        const std::int64_t count = in.gcount();
        finder.add(chunk, count);
        ink.bytes += count;
        if (!in) break;
        if (first) {
            const std::streamoff at = in.tellg();  // -1 where the stream cannot tell
            chunk = aligned + (at > 0 ? at % SCAN_BLOCK : 0);
            wanted = capacity;
        }
    }
    finder.finish();
    ink.height = static_cast<std::int32_t>(ink.row_starts.size() - 1);
}

}  // namespace

void read_ink_runs(std::istream& in, std::int64_t claimed, InkRuns& ink, RowListener& listener) {
#if defined(GLYPHRANK_HAS_AVX2)
    if (avx2_available()) return read_with<Avx2Mask>(in, claimed, ink, listener);
#endif
    read_with<BuildMask>(in, claimed, ink, listener);
}
