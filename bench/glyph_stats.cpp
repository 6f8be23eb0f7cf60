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
        long long glyph_bytes = 0;
        const auto glyphs = model::glyphs(image, min_area);
        for (const std::string& glyph : glyphs) glyph_bytes += static_cast<long long>(glyph.size());
        std::printf("%s %lld %zu %lld\n", name.c_str(),
                    static_cast<long long>(image.width) * image.height, glyphs.size(), glyph_bytes);
    }
    return 0;
}
