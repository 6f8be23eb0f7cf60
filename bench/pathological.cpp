// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Writes the valid images that are legitimately expensive, as raw PGM, into a directory, with a
// list.txt naming them:
//   solid      one component that fills the image
//   dots       isolated pixels on every other row and column: the most components an image holds
//   diagonals  long anti-diagonal strokes: few pixels, huge bounding boxes
//   rings      nested square rings, each inside the box of all that enclose it
//   letters    thousands of copies of the same small shape: equal glyphs for select
//   killer     one bar per row whose lengths come in an order built against median-of-three
// Usage: pathological DIR [WIDTH HEIGHT]
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "adversary.h"

namespace {

using Raster = std::vector<unsigned char>;

void write_pgm(const std::string& path, int width, int height, const Raster& raster) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(raster.data()),
              static_cast<std::streamsize>(raster.size()));
}

Raster shape(int width, int height, const std::function<bool(int, int)>& ink) {
    Raster raster(static_cast<size_t>(width) * height, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (ink(x, y)) raster[static_cast<size_t>(y) * width + x] = 0;
        }
    }
    return raster;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = argv[1];
    const int width = argc > 3 ? std::stoi(argv[2]) : 2550;
    const int height = argc > 3 ? std::stoi(argv[3]) : 3300;
    std::vector<std::string> names;
    auto emit = [&](const std::string& name, const Raster& raster) {
        write_pgm(dir + "/" + name + ".pgm", width, height, raster);
        names.push_back(dir + "/" + name + ".pgm");
    };

    emit("solid", shape(width, height, [](int, int) { return true; }));
    emit("dots", shape(width, height, [](int x, int y) { return x % 2 == 0 && y % 2 == 0; }));
    emit("diagonals", shape(width, height, [](int x, int y) { return (x + y) % 4 == 0; }));
    emit("rings", shape(width, height, [&](int x, int y) {
             const int ring = std::min(std::min(x, y), std::min(width - 1 - x, height - 1 - y));
             return ring % 2 == 0;
         }));
    emit("letters", shape(width, height, [](int x, int y) {
             const int cx = x % 12;
             const int cy = y % 16;
             return cx < 8 && cy < 12 && (cx == 0 || cy == 0 || cy == 11 || (cx == 7 && cy < 6));
         }));

    // A bar of length 1 + value[i] on row 2i, starting at column 1: bars come out in row order.
    const int bars = std::min(height / 2, width - 2);
    const std::vector<int> value = order_against_median_of_three(bars, bars / 2);
    Raster killer(static_cast<size_t>(width) * height, 255);
    for (int i = 0; i < bars; ++i) {
        for (int x = 1; x <= 1 + value[i] && x < width; ++x) {
            killer[static_cast<size_t>(2 * i) * width + x] = 0;
        }
    }
    emit("killer", killer);

    std::ofstream list(dir + "/list.txt");
    for (const std::string& name : names) list << name << "\n";
    return 0;
}
