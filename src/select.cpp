// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "select.h"

#include "glyphrank_limits.h"

// Runs select_range with a pass budget taken from the range's size, then copies out the entry at
// the position it returns.
Glyph select(std::vector<Glyph>& list, std::ptrdiff_t left, std::ptrdiff_t right,
             std::ptrdiff_t k) {
    if (left > right) return {};
    // Both ends count: 2..5 holds 4 entries.
    const auto span = static_cast<std::size_t>(right - left + 1);
    const auto less = [](const Glyph& a, const Glyph& b) { return a < b; };
    return list[select_range(list, left, right, k, less, limits::select_pass_budget(span))];
}
