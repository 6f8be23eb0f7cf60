// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "select.h"

#include <cassert>

#include "glyphrank_limits.h"

Glyph select(std::vector<Glyph>& list, std::ptrdiff_t left, std::ptrdiff_t right,
             std::ptrdiff_t k) {
    if (left > right) return {};
    const auto span = static_cast<std::size_t>(right - left + 1);
    const auto less = [](const Glyph& a, const Glyph& b) { return a < b; };
    return list[select_range(list, left, right, k, less, limits::select_pass_budget(span))];
}

void keep_smallest(std::vector<Glyph>& candidates, std::int32_t k) {
    assert(k >= 0);
    const auto position = static_cast<std::size_t>(k);
    const std::size_t n = candidates.size();
    // Position k cannot be reached yet, so nothing can be ranked or cut: keep every glyph.
    if (position >= n) return;
    select(candidates, 0, static_cast<std::ptrdiff_t>(n) - 1, k);
    candidates.resize(position + 1);
}
