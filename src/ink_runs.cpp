// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "ink_runs.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "row_scan.h"

namespace {

// The raster goes through a buffer of this many bytes, small enough to stay in cache while its
// runs are found. Past what it holds, the scan reads up to a block more.
constexpr std::int64_t CHUNK = std::int64_t{1} << 17;
constexpr std::int64_t TAIL = SCAN_BLOCK;

// The scan's masks as types, so that each form gets a finder of its own.
struct BuildMask {
    static std::uint64_t of(const std::uint8_t* block) { return ink_mask(block); }
};
#if defined(GLYPHRANK_HAS_AVX2)
struct Avx2Mask {
    static std::uint64_t of(const std::uint8_t* block) { return ink_mask_avx2(block); }
};
#endif

// Finds the ink runs of the raster as its bytes arrive, in pieces of any length. Within a block
// a run starts at an ink bit after background and ends before a background bit after ink;
// open_ says whether the bytes before ended in ink.
template <class Mask>
class RunFinder {
  public:
    explicit RunFinder(InkRuns& ink) : ink_(ink) {}

    void add(const std::uint8_t* bytes, std::int64_t count) {
        while (count > 0) {
            const auto piece =
                static_cast<std::int32_t>(std::min<std::int64_t>(count, ink_.width - x_));
            scan(bytes, piece);
            x_ += piece;
            if (x_ == ink_.width) end_row();
            bytes += piece;
            count -= piece;
        }
    }

    // Ends a row that the raster left short.
    void finish() {
        if (x_ > 0) end_row();
    }

  private:
    // Scans bytes[0..count), columns x_.. of the row. Reads whole blocks, so up to a block past
    // count must be readable; bits past count are cleared before they are looked at.
    void scan(const std::uint8_t* bytes, std::int32_t count) {
        for (std::int32_t offset = 0; offset < count; offset += SCAN_BLOCK) {
            std::uint64_t ink = Mask::of(bytes + offset);
            const std::int32_t valid = count - offset;
            std::uint64_t held = ~std::uint64_t{0};
            if (valid < SCAN_BLOCK) {
                held = (std::uint64_t{1} << valid) - 1;
                ink &= held;
            }
            if (ink == 0 && !open_) continue;  // background, the common case
            const std::uint64_t before = open_ ? 1 : 0;
            std::uint64_t starts = ink & ~((ink << 1) | before);
            // An end inside the held bytes only; the piece's last byte is closed in end_row.
            std::uint64_t ends = ~ink & ((ink << 1) | before) & held;
            const std::int32_t column = x_ + offset;
            // A run open from before ends at the block's first end, if the block has one.
            if (open_) {
                if (ends == 0) continue;  // ink all through the held bytes
                emit(start_, column + std::countr_zero(ends) - 1);
                ends &= ends - 1;
                open_ = false;
            }
            while (starts != 0) {
                start_ = column + std::countr_zero(starts);
                starts &= starts - 1;
                if (ends == 0) {
                    open_ = true;  // the run reaches the last held byte, maybe further
                    break;
                }
                emit(start_, column + std::countr_zero(ends) - 1);
                ends &= ends - 1;
            }
        }
    }

    void emit(std::int32_t first, std::int32_t last) {
        if (y_ > 0 && first == 0 && last > 0) {
            ink_.runs.push_back({y_, 0, 0});
            first = 1;
        }
        ink_.runs.push_back({y_, first, last});
    }

    // A run still open when its row ends (a full row, or the last bytes of a short raster)
    // closes at the last column read.
    void end_row() {
        if (open_) emit(start_, x_ - 1);
        open_ = false;
        ink_.row_starts.push_back(static_cast<std::int32_t>(ink_.runs.size()));
        ++y_;
        x_ = 0;
    }

    InkRuns& ink_;
    std::int32_t y_ = 0;      // the row being read
    std::int32_t x_ = 0;      // its next column
    bool open_ = false;       // a run is open
    std::int32_t start_ = 0;  // the open run's first column
};

template <class Mask>
InkRuns read_with(std::istream& in, std::int32_t width, std::int64_t claimed) {
    InkRuns ink;
    ink.width = width;
    const std::int64_t capacity = std::min(claimed, CHUNK);
    // Value-initialised: the bytes past a short read are looked at, though never used.
    const auto chunk = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(capacity + TAIL));
    // Printed pages hold about one run per 64 pixels; reserving for that spares most regrowth,
    // and the cap keeps a header's claim from reserving what the file may not hold.
    ink.runs.reserve(static_cast<std::size_t>(std::min(claimed, 64 * CHUNK) / 64));
    RunFinder<Mask> finder(ink);
    while (ink.bytes < claimed) {
        in.read(reinterpret_cast<char*>(chunk.get()), std::min(capacity, claimed - ink.bytes));
        const std::int64_t count = in.gcount();
        finder.add(chunk.get(), count);
        ink.bytes += count;
        if (!in) break;
    }
    finder.finish();
    ink.height = static_cast<std::int32_t>(ink.row_starts.size() - 1);
    return ink;
}

}  // namespace

InkRuns read_ink_runs(std::istream& in, std::int32_t width, std::int64_t claimed) {
#if defined(GLYPHRANK_HAS_AVX2)
    if (avx2_available()) return read_with<Avx2Mask>(in, width, claimed);
#endif
    return read_with<BuildMask>(in, width, claimed);
}
