// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The AVX2 target: the ink test 32 bytes at a time, and the runs found with the bit-counting
// instructions that come with it (BMI1's TZCNT, POPCNT), two stores a turn with no branch per
// bit.
//
// The unit's own code is built for AVX2 by the target attribute of each of its functions, not by
// a flag for the whole unit: an inline function of a header that this unit also used would
// otherwise be built for AVX2 here and might be the copy that the whole program links.
#include <immintrin.h>

#include "scan/kernels.h"
#include "scan/targets.h"

#define GLYPHRANK_AVX2 gnu::target("avx2,bmi,popcnt")

namespace {

struct Avx2Mask {
    [[GLYPHRANK_AVX2]] static std::uint64_t of(const std::uint8_t* block) {
        const __m256i ink = _mm256_setzero_si256();
        const __m256i low =
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block)), ink);
        const __m256i high = _mm256_cmpeq_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32)), ink);
        const __m256i any = _mm256_or_si256(low, high);
        if (_mm256_testz_si256(any, any) != 0) return 0;
        return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
               std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
    }
};

[[GLYPHRANK_AVX2]] void bytes_to_bits(BitSink& sink, const std::uint8_t* bytes,
                                      std::int32_t count) {
    scan::bytes_to_bits<Avx2Mask>(sink, bytes, count);
}

[[GLYPHRANK_AVX2]] std::size_t runs_of_words(const std::uint64_t* words, std::size_t first,
                                             std::size_t last, std::uint64_t drop,
                                             std::int32_t held, std::vector<RowRun>& runs,
                                             bool& open) {
    return scan::runs_of_words<true>(words, first, last, drop, held, runs, open);
}

}  // namespace

const ScanTarget AVX2_TARGET = {"avx2", AVX2 | BMI1 | POPCNT | YMM_STATE, false, bytes_to_bits,
                                runs_of_words};
