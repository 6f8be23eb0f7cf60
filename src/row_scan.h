// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The row scan's inner step: which of 64 raster bytes are ink, as a bit per byte.
//
// Bit i of the mask is set when byte i of the block is ink (the byte 0), on either byte order.
// On x86-64 the AVX2 form is used where the processor has it (asked at run time) and the SSE2
// form elsewhere; the portable form, a word at a time, on other machines and wherever
// GLYPHRANK_NO_SIMD is defined. All read the whole 64 bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(GLYPHRANK_NO_SIMD)
#define GLYPHRANK_HAS_SSE2 1
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && !defined(GLYPHRANK_NO_SIMD)
#define GLYPHRANK_HAS_AVX2 1
#include <immintrin.h>
#endif

// Defined here, not in a unit of its own: the scan calls them for every block of the raster.

constexpr int SCAN_BLOCK = 64;

// The mask of the portable form. Both forms look for the byte 0 alone (ImageColor::INK).
inline std::uint64_t ink_mask_portable(const std::uint8_t* block) {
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

#if defined(GLYPHRANK_HAS_SSE2)
// The mask of the SSE2 form.
inline std::uint64_t ink_mask_sse2(const std::uint8_t* block) {
    const __m128i ink = _mm_setzero_si128();
    const auto ink_in = [block, ink](int part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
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
#endif

#if defined(GLYPHRANK_HAS_AVX2)
// The mask of the AVX2 form; only where avx2_available().
[[gnu::target("avx2")]] inline std::uint64_t ink_mask_avx2(const std::uint8_t* block) {
    const __m256i ink = _mm256_setzero_si256();
    const __m256i low =
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block)), ink);
    const __m256i high =
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32)), ink);
    const __m256i any = _mm256_or_si256(low, high);
    if (_mm256_testz_si256(any, any) != 0) return 0;
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

// Whether the processor has AVX2 and the bit instructions that come with it (BMI1, POPCNT).
inline bool avx2_available() {
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
           __builtin_cpu_supports("popcnt") != 0;
}
#endif

// The mask of the form this build uses where the processor's own is not asked for.
inline std::uint64_t ink_mask(const std::uint8_t* block) {
#if defined(GLYPHRANK_HAS_SSE2)
    return ink_mask_sse2(block);
#else
    return ink_mask_portable(block);
#endif
}
