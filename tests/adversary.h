// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// McIlroy's adversary against the selection of select.h, shared by the tests and the
// benchmark's generator of expensive images.
#pragma once

#include <climits>
#include <cstddef>
#include <vector>

#include "select.h"

// Every entry starts as "gas", larger than any fixed value, and is given a value only when the
// algorithm compares two gas entries, which it fixes low. Replaying the values it fixed, as
// input, makes the algorithm choose the worst pivot at every pass.
struct Adversary {
    explicit Adversary(int n) : value(static_cast<std::size_t>(n), n), gas(n) {}
    bool less(int x, int y) {
        if (value[x] == gas && value[y] == gas) value[x == candidate ? x : y] = solid++;
        if (value[x] == gas) {
            candidate = x;
        } else if (value[y] == gas) {
            candidate = y;
        }
        return value[x] < value[y];
    }
    std::vector<int> value;
    int gas;
    int solid = 0;
    int candidate = -1;
};

// Values 0..n (n for entries never fixed) in an order that drives the plain passes of
// select_range, aiming at position k, to shrink the range by one entry per pass.
inline std::vector<int> order_against_median_of_three(int n, std::ptrdiff_t k) {
    Adversary adversary(n);
    std::vector<int> positions(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) positions[i] = i;
    select_range(
        positions, 0, n - 1, k, [&](int x, int y) { return adversary.less(x, y); }, INT_MAX);
    return adversary.value;
}
