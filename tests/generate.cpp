// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "generate.h"

#include "model.h"

namespace test {

namespace {

// Draws each pixel on its own, so density is the expected share of ink and not an exact count: a
// small image at 0.02 often has none, while 1.0 makes every pixel ink.
std::string random_raster(std::mt19937& random, int width, int height, double density) {
    std::bernoulli_distribution is_ink(density);
    std::string bytes(static_cast<size_t>(width) * height, '\0');
    for (char& byte : bytes) {
        // Background is any non-zero byte, not only 255.
        byte = is_ink(random) ? '\0' : static_cast<char>(1 + random() % 255);
    }
    return bytes;
}

// Mostly well-formed images, with some of the header forms and faults a reader meets.
std::string random_image(std::mt19937& random) {
    // Each side is 1 to 12 pixels, or up to 40 for about one draw in eight, and never 0.
    const int width = 1 + static_cast<int>(random() % (random() % 8 == 0 ? 40 : 12));
    const int height = 1 + static_cast<int>(random() % (random() % 8 == 0 ? 40 : 12));
    const double densities[] = {0.02, 0.1, 0.3, 0.5, 0.7, 0.9, 1.0};
    const double density = densities[random() % std::size(densities)];
    std::string raster = random_raster(random, width, height, density);
    const std::string dims = std::to_string(width) + " " + std::to_string(height);
    // Values 8 to 15 reach the default, so about half of the images have the plain header and a
    // full raster.
    switch (random() % 16) {
        case 0:
            return "P5\n" + std::to_string(width) + "\n" + std::to_string(height) + "\n255\n" +
                   raster;
        case 1:
            // The modulus is size + 1, so the cut can leave anything from no pixels to the whole
            // raster.
            return "P5\n" + dims + "\n255\n" + raster.substr(0, random() % (raster.size() + 1));
        case 2:
            return "P5\n# comment\n" + dims + "\n255\n" + raster;
        case 3:
            return "P5 " + dims + " 255\n" + raster;
        case 4:
            // A maxval above 255 means two bytes a sample; the doubled raster has that length.
            return "P5\n" + dims + "\n65535\n" + raster + raster;
        case 5:
            // The sign lands on the width alone: 5 by 7 becomes "-5 7".
            return "P5\n-" + dims + "\n255\n" + raster;
        case 6:
            // The header stops right after the maxval, with neither the whitespace byte that ends
            // it nor a raster.
            return "P5\n" + dims + "\n255";
        case 7:
            return "P5\n" + dims + "\n255\n" + raster + "trailing bytes";
        default:
            return "P5\n" + dims + "\n255\n" + raster;
    }
}

std::string separator(std::mt19937& random) {
    const char* forms[] = {" ", "\n", "\t", "  \t ", "\n\n", " \n\t"};
    return forms[random() % std::size(forms)];
}

}  // namespace

GeneratedRun generate_run(std::mt19937& random, const TempDir& dir, int round) {
    GeneratedRun run;
    std::vector<std::string> names;
    const int images = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < images; ++i) {
        // Round and index both go into the name, as in r3_0.pgm, so rounds that share dir don't
        // overwrite each other's images.
        std::string leaf = "r";
        leaf += std::to_string(round) + "_" + std::to_string(i) + ".pgm";
        const std::string bytes = random_image(random);
        const std::string name = dir.write(leaf, bytes);
        run.files[name] = bytes;
        names.push_back(name);
    }
    std::string list_text = random() % 2 ? separator(random) : "";
    const int entries = 1 + static_cast<int>(random() % 7);
    for (int e = 0; e < entries; ++e) {
        // Now and then a name that does not exist; otherwise any image, repeats welcome.
        const std::string name = random() % 10 == 0 ? (dir.path() / "absent.pgm").string()
                                                    : names[random() % names.size()];
        // A separator follows every name, the last included, so neighbours never run together.
        list_text += name + separator(random);
    }
    std::string list_leaf = "list";
    list_leaf += std::to_string(round);
    run.list = dir.write(list_leaf, list_text);
    // The list goes into the map too, since the model gets its path and finds contents there.
    run.files[run.list] = list_text;

    // From -3 to 10, so negative and zero areas occur.
    const int min_area_value = static_cast<int>(random() % 14) - 3;
    run.min_area = std::to_string(min_area_value);
    // Mostly a rank that exists; now and then one of the ranks that has no glyph.
    const auto glyph_count = model::ranked_glyphs(run.files, run.list, min_area_value).size();
    const std::string no_glyph[] = {"0", "-1", std::to_string(glyph_count + 1),
                                    std::to_string(glyph_count + 2), "2147483647"};
    // Testing the count first keeps the modulo from dividing by zero; with 6 glyphs the rank is 1
    // to 6, otherwise 0, -1, 7, 8 or 2147483647.
    run.k = glyph_count > 0 && random() % 5 != 0 ? std::to_string(1 + random() % glyph_count)
                                                 : no_glyph[random() % std::size(no_glyph)];
    return run;
}

}  // namespace test
