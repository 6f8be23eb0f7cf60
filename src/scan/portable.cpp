// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The portable target: the ink test a word of eight bytes at a time, in plain C++ on any
// processor and either byte order, and the runs found a bit at a time.
#include <bit>
#include <cstring>

#include "scan/kernels.h"
#include "scan/targets.h"

namespace {

struct PortableMask {
    // Bit i set where byte i of the block is ink, the byte 0 (ImageColor::INK).
    static std::uint64_t of(const std::uint8_t* block) {
        constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL;
        std::uint64_t mask = 0;
        for (int part = 0; part < 8; ++part) {
            std::uint64_t word;
            std::memcpy(&word, block + 8 * part, sizeof word);
            // The arithmetic below wants byte i of the block in bits 8i..8i+7.
            if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
            // 0x01 in each ink byte, then one multiply gathers byte i's flag into bit 56 + i.
            const std::uint64_t flags = ~(((word & low7) + low7) | word | low7) >> 7;
            mask |= ((flags * 0x0102040810204080ULL) >> 56) << (8 * part);
        }
        return mask;
    }
};

void bytes_to_bits(BitSink& sink, const std::uint8_t* bytes, std::int32_t count) {
    scan::bytes_to_bits<PortableMask>(sink, bytes, count);
}

std::size_t runs_of_words(const std::uint64_t* words, std::size_t first, std::size_t last,
                          std::uint64_t drop, std::int32_t held, std::vector<RowRun>& runs,
                          bool& open) {
    return scan::runs_of_words<false>(words, first, last, drop, held, runs, open);
}

}  // namespace

const ScanTarget PORTABLE_TARGET = {"portable", 0, false, bytes_to_bits, runs_of_words};
