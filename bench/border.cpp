// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Adds a dark ragged border to a raw PGM page, as a scanner leaves around a book page: on each
// of the four sides a band of ink whose thickness wanders between 20 and 45 pixels along the
// side, from the page's edge inwards. Writes the page to standard output.
// Usage: border SEED < page.pgm > bordered.pgm
#include <cstdio>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A thickness a pixel along the side, moving by at most one pixel a step.
std::vector<int> ragged(std::mt19937& random, int length) {
    std::vector<int> thickness(static_cast<size_t>(length));
    int t = 20 + static_cast<int>(random() % 26);
    for (int& value : thickness) {
        t += static_cast<int>(random() % 3) - 1;
        t = std::min(45, std::max(20, t));
        value = t;
    }
    return thickness;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::mt19937 random(static_cast<unsigned>(std::stoul(argv[1])));
    std::string magic;
    int width = 0;
    int height = 0;
    int max_value = 0;
    std::getline(std::cin, magic);
    std::cin >> width >> height >> max_value;
    std::cin.get();
    if (!std::cin || width < 100 || height < 100) return 1;
    std::vector<unsigned char> raster(static_cast<size_t>(width) * height);
    std::cin.read(reinterpret_cast<char*>(raster.data()),
                  static_cast<std::streamsize>(raster.size()));

    const auto ink = [&](int x, int y) { raster[static_cast<size_t>(y) * width + x] = 0; };
    const std::vector<int> top = ragged(random, width);
    const std::vector<int> bottom = ragged(random, width);
    const std::vector<int> left = ragged(random, height);
    const std::vector<int> right = ragged(random, height);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < top[x]; ++y) ink(x, y);
        for (int y = height - bottom[x]; y < height; ++y) ink(x, y);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < left[y]; ++x) ink(x, y);
        for (int x = width - right[y]; x < width; ++x) ink(x, y);
    }
    std::cout << "P5\n" << width << " " << height << "\n255\n";
    std::cout.write(reinterpret_cast<const char*>(raster.data()),
                    static_cast<std::streamsize>(raster.size()));
    return std::cout ? 0 : 1;
}
