// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The row scan's inner step: which of 64 raster bytes are ink, as a bit per byte.
//
// Bit i of the mask is set when byte i of the block is ink (the byte 0), on either byte order.
// The SSE2 form is used where the compiler targets it; the portable form, a word at a time,
// everywhere else and wherever GLYPHRANK_NO_SIMD is defined. Both read all 64 bytes.
#pragma once

#include <cstdint>

constexpr int SCAN_BLOCK = 64;

// The mask of the portable form.
std::uint64_t ink_mask_portable(const std::uint8_t* block);

#if defined(__SSE2__) && !defined(GLYPHRANK_NO_SIMD)
#define GLYPHRANK_HAS_SSE2 1
// The mask of the SSE2 form.
std::uint64_t ink_mask_sse2(const std::uint8_t* block);
#endif

// The mask of the form this build uses.
inline std::uint64_t ink_mask(const std::uint8_t* block) {
#if defined(GLYPHRANK_HAS_SSE2)
    return ink_mask_sse2(block);
#else
    return ink_mask_portable(block);
#endif
}
