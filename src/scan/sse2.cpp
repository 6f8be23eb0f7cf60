// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The SSE2 target, which every x86-64 processor runs: the ink test 16 bytes at a time, the runs
// found a bit at a time.
#include <emmintrin.h>

#include "scan/kernels.h"
#include "scan/targets.h"

namespace {

struct Sse2Mask {
    static std::uint64_t of(const std::uint8_t* block) {
        const __m128i ink = _mm_setzero_si128();
        const auto ink_in = [block, ink](int part) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
            return _mm_cmpeq_epi8(bytes, ink);
        };
        const __m128i ink0 = ink_in(0);
        const __m128i ink1 = ink_in(1);
        const __m128i ink2 = ink_in(2);
        const __m128i ink3 = ink_in(3);
        // Most blocks of a page hold no ink at all: one test answers for all 64 bytes.
        const __m128i any = _mm_or_si128(_mm_or_si128(ink0, ink1), _mm_or_si128(ink2, ink3));
        if (_mm_movemask_epi8(any) == 0) return 0;
        const auto bits = [](__m128i part) {
            return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(part))};
        };
        return bits(ink0) | bits(ink1) << 16 | bits(ink2) << 32 | bits(ink3) << 48;
    }
};

void bytes_to_bits(BitSink& sink, const std::uint8_t* bytes, std::int32_t count) {
    scan::bytes_to_bits<Sse2Mask>(sink, bytes, count);
}

std::size_t runs_of_words(const std::uint64_t* words, std::size_t first, std::size_t last,
                          std::uint64_t drop, std::int32_t held, std::vector<RowRun>& runs,
                          bool& open) {
    return scan::runs_of_words<false>(words, first, last, drop, held, runs, open);
}

}  // namespace

const ScanTarget SSE2_TARGET = {"sse2", SSE2, false, bytes_to_bits, runs_of_words};
