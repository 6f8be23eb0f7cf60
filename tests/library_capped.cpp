// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// For the library's memory test: makes an image in memory, SHAPE of WIDTH x HEIGHT (stripes, a
// column of ink every other column; dots, every other column of every other row), ranks it
// through the library and prints the glyph of rank 1 of MIN_AREA 0. Status 3 out of memory.
//
//     library_capped SHAPE WIDTH HEIGHT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "glyphrank/glyphrank.h"
#include "pages.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string shape = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const std::string raster =
        shape == "dots" ? test::dots(width, height) : test::stripes(width, height);
    glyphrank::Ranking ranking(1, 0);
    const glyphrank::ImageView view{reinterpret_cast<const std::uint8_t*>(raster.data()), width,
                                    height, 0};
    if (const glyphrank::Error error = ranking.add_image(view)) {
        std::fprintf(stderr, "%s\n", error.message.c_str());
        return error.kind == glyphrank::Error::Kind::OutOfMemory ? 3 : 2;
    }
    glyphrank::Error error;
    const std::optional<std::string> glyph = ranking.glyph_of_rank(1, &error);
    if (error) return 3;
    if (!glyph) return 1;
    std::printf("%s\n", glyph->c_str());
    return 0;
}
