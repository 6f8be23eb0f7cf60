// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Glyphs to the ranking: rank selection over the candidate list.
//
// The ranking keeps only the glyphs that can still be the answer: the list is arranged so that
// position k holds the glyph of rank k + 1, then cut back to positions 0..k.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "glyph.h"
#include "glyphrank_limits.h"

// Rearranges list[left..right] (inclusive) so that position k holds what a full sort of the
// range would put there, nothing before it is greater and nothing after it is smaller.
// Returns a copy of list[left] when it stops (list[k] whenever left <= k <= right held), or the
// empty glyph for an empty range.
Glyph select(std::vector<Glyph>& list, std::ptrdiff_t left, std::ptrdiff_t right, std::ptrdiff_t k);

// The algorithm behind select, for any element type and strict order `less`. Each pass takes
// the median of the first, middle and last entries as pivot and partitions around it; an input
// built against that pivot shrinks the range by one entry per pass, so after pass_budget passes
// the range left is finished by std::nth_element, which puts the same entry at position k in
// O(n log n) at worst. Returns the position where the range closed (k when it held k).
template <class T, class Less>
std::ptrdiff_t select_range(std::vector<T>& list, std::ptrdiff_t left, std::ptrdiff_t right,
                            std::ptrdiff_t k, Less less, int pass_budget) {
    const auto greater = [&less](const T& a, const T& b) { return less(b, a); };
    while (left < right) {
        if (pass_budget-- == 0) {
            if (left <= k && k <= right) {
                const auto first = list.begin();
                std::nth_element(first + left, first + k, first + right + 1, less);
                return k;
            }
            return left;
        }

        const std::ptrdiff_t mid = left + (right - left) / 2;
        if (greater(list[left], list[mid])) std::swap(list[left], list[mid]);
        if (greater(list[left], list[right])) std::swap(list[left], list[right]);
        if (greater(list[mid], list[right])) std::swap(list[mid], list[right]);

        std::swap(list[mid], list[right - 1]);
        // A copy: the partition below may move the entry that holds the pivot.
        const T pivot = list[right - 1];

        std::ptrdiff_t i = left;
        std::ptrdiff_t j = right - 1;
        if (left + 1 < right) {
            // Entry left is not greater than the pivot and the pivot sits at right - 1, so
            // both scans stop inside the range. Equal entries stop both scans.
            for (;;) {
                do ++i;
                while (less(list[i], pivot));
                do --j;
                while (greater(list[j], pivot));
                std::swap(list[i], list[j]);
                if (i >= j) break;
            }
            std::swap(list[i], list[j]);
            std::swap(list[i], list[right - 1]);
        }

        if (i < k) {
            left = i + 1;
        } else {
            right = i;
        }
    }
    return left;
}

// The ranking step: keeps the k + 1 smallest entries, the one of rank k + 1 at position k, for
// k >= 0, by select's steps over any entries with operator<. A list that cannot reach position
// k yet is left whole.
template <class T>
void keep_smallest(std::vector<T>& candidates, std::int32_t k) {
    assert(k >= 0);
    const auto position = static_cast<std::size_t>(k);
    const std::size_t n = candidates.size();
    // Position k cannot be reached yet, so nothing can be ranked or cut: keep every entry.
    if (position >= n) return;
    const auto less = [](const T& a, const T& b) { return a < b; };
    select_range(candidates, 0, static_cast<std::ptrdiff_t>(n) - 1, k, less,
                 limits::select_pass_budget(n));
    candidates.resize(position + 1);
}
