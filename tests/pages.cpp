// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "pages.h"

#include <cstddef>

namespace test {

// Draws a page by asking a rule about each pixel, row by row without padding; the fixed patterns
// are rules passed to this one loop.
std::string drawn(int width, int height, const std::function<bool(int x, int y)>& ink) {
    // Widened before multiplying, so a large page's area cannot overflow int.
    std::string raster(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), '\xff');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (ink(x, y))
                raster[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)] = '\0';
        }
    }
    return raster;
}

std::string checkerboard(int width, int height) {
    return drawn(width, height, [](int x, int y) { return (x + y) % 2 == 0; });
}

std::string stripes(int width, int height) {
    return drawn(width, height, [](int x, int) { return x % 2 == 0; });
}

// A 5 by 3 page gets 3 * 2 = 6 dots.
std::string dots(int width, int height) {
    return drawn(width, height, [](int x, int y) { return x % 2 == 0 && y % 2 == 0; });
}

// Converting char to uint8_t makes '\xff' 255 even where char is signed.
std::vector<std::uint8_t> bytes_of(const std::string& raster) {
    return {raster.begin(), raster.end()};
}

}  // namespace test
