// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Prints, for each image named in a list, its pixel count, its number of glyphs and the bytes
// of all its glyphs at a minimum area, as the plain model in tests/ finds them: the work that
// the expensive images ask for, measured apart from the program.
// Usage: glyph_stats LIST MIN_AREA
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "model.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::ifstream list(argv[1]);
    const long long min_area = std::stoll(argv[2]);
    std::string name;
    while (list >> name) {
        std::ifstream file(name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        const model::Image image = model::read_image(bytes);
        long long glyphs = 0;
        long long glyph_bytes = 0;
        model::for_each_component(image, [&](const model::Component& component) {
            if (static_cast<long long>(component.size()) <= min_area) return;
            const model::Box box = model::bounding_box(component);
            ++glyphs;
            glyph_bytes +=
                static_cast<long long>(box.right - box.left + 1) * (box.bottom - box.top + 1);
        });
        std::printf("%s %lld %lld %lld\n", name.c_str(),
                    static_cast<long long>(image.width) * image.height, glyphs, glyph_bytes);
    }
    return 0;
}
