// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The set bits of a word counted inline. The program is built for any x86-64 processor, where
// std::popcount is a call into the compiler's runtime, which costs more than these few
// operations in the loops that count: a glyph's stretches, a small box's ink.
#pragma once

#include <cstdint>

inline int count_ones(std::uint64_t word) {
    word -= (word >> 1) & 0x5555555555555555ULL;
    word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
    word = (word + (word >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((word * 0x0101010101010101ULL) >> 56);
}
