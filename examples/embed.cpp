// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank embedded: the glyph of rank K among the glyphs of more than MIN_AREA pixels of the
// images a list names, printed as the glyphrank command prints it, through the installed
// library, and the glyphs of the first image with their boxes on standard error.
//
//     embed LIST K MIN_AREA
#include <glyphrank/glyphrank.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

// A decimal number that fits in 32 bits, or none.
static std::optional<std::int32_t> number(const char* text) {
    std::int32_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || stop == text) return std::nullopt;
    return value;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: embed LIST K MIN_AREA\n";
        return 2;
    }
    const std::optional<std::int32_t> k = number(argv[2]);
    const std::optional<std::int32_t> min_area = number(argv[3]);
    if (!k || !min_area) {
        std::cerr << "embed: K and MIN_AREA are whole numbers\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::cerr << "embed: cannot read " << argv[1] << "\n";
        return 2;
    }
    glyphrank::Ranking ranking(*k, *min_area);
    for (std::string name; list >> name;) {
        // An image that cannot be read adds nothing, as in the command; the error says why.
        if (const glyphrank::Error error = ranking.add_file(name)) {
            std::cerr << "embed: " << error.message << "\n";
        }
    }
    glyphrank::Error error;
    const std::optional<std::string> glyph = ranking.glyph_of_rank(*k, &error);
    if (error) {
        std::cerr << "embed: " << error.message << "\n";
        return 3;
    }
    if (!glyph) return 1;
    std::cout << *glyph << "\n";

    // An image in memory, a view of someone else's rows, each with a byte of padding past its
    // six pixels: a bar and a dot.
    const std::vector<std::uint8_t> pixels = {255, 0,   0,   0,   255, 255, 7,  //
                                              255, 255, 255, 255, 255, 0,   7};
    std::vector<glyphrank::GlyphInfo> found;
    if (!glyphrank::glyphs({pixels.data(), 6, 2, 7}, 0, glyphrank::GlyphOrder::Text, found)) {
        for (const glyphrank::GlyphInfo& g : found) {
            std::cerr << g.text << " at " << g.x << "," << g.y << ", " << g.width << " x "
                      << g.height << ", " << g.area << " pixels\n";
        }
    }
    return std::cout.flush() ? 0 : 2;
}
