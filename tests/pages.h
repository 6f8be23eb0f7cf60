// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Test pages drawn by a rule, the raster bytes alone (test::pgm makes a file of them): ink, the
// byte 0, where the rule says, background (255) elsewhere. The shapes the tests meet again and
// again are here once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

// Ink at (x, y) where ink(x, y).
std::string drawn(int width, int height, const std::function<bool(int x, int y)>& ink);

// (x + y) even: one eight-connected component but for the edge rules.
std::string checkerboard(int width, int height);
// Vertical stripes, x even: a component a stripe, all open at once.
std::string stripes(int width, int height);
// Isolated dots, x and y even: the most components a page holds.
std::string dots(int width, int height);

// A raster's bytes as an image in memory holds them.
std::vector<std::uint8_t> bytes_of(const std::string& raster);

}  // namespace test
