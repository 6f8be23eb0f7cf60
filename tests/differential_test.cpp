// The program against the plain model in model.cpp, on generated images and lists.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "model.h"
#include "support.h"

namespace {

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
    const int width = 1 + static_cast<int>(random() % (random() % 8 == 0 ? 40 : 12));
    const int height = 1 + static_cast<int>(random() % (random() % 8 == 0 ? 40 : 12));
    const double densities[] = {0.02, 0.1, 0.3, 0.5, 0.7, 0.9, 1.0};
    const double density = densities[random() % std::size(densities)];
    std::string raster = random_raster(random, width, height, density);
    const std::string dims = std::to_string(width) + " " + std::to_string(height);
    switch (random() % 16) {
        case 0:
            return "P5\n" + std::to_string(width) + "\n" + std::to_string(height) + "\n255\n" +
                   raster;
        case 1:
            return "P5\n" + dims + "\n255\n" + raster.substr(0, random() % (raster.size() + 1));
        case 2:
            return "P5\n# comment\n" + dims + "\n255\n" + raster;
        case 3:
            return "P5 " + dims + " 255\n" + raster;
        case 4:
            return "P5\n" + dims + "\n65535\n" + raster + raster;
        case 5:
            return "P5\n-" + dims + "\n255\n" + raster;
        case 6:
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

TEST(Differential, AgreesWithTheModel) {
    std::mt19937 random(1);
    const test::TempDir dir;
    const int cases = 3000;
    int printed = 0;
    for (int round = 0; round < cases; ++round) {
        std::map<std::string, std::string> files;
        std::vector<std::string> names;
        const int images = 1 + static_cast<int>(random() % 5);
        for (int i = 0; i < images; ++i) {
            std::string leaf = "r";
            leaf += std::to_string(round) + "_" + std::to_string(i) + ".pgm";
            const std::string bytes = random_image(random);
            const std::string name = dir.write(leaf, bytes);
            files[name] = bytes;
            names.push_back(name);
        }
        std::string list_text = random() % 2 ? separator(random) : "";
        const int entries = 1 + static_cast<int>(random() % 7);
        for (int e = 0; e < entries; ++e) {
            // Now and then a name that does not exist; otherwise any image, repeats welcome.
            const std::string name = random() % 10 == 0 ? (dir.path() / "absent.pgm").string()
                                                        : names[random() % names.size()];
            list_text += name + separator(random);
        }
        std::string list_leaf = "list";
        list_leaf += std::to_string(round);
        const std::string list = dir.write(list_leaf, list_text);
        files[list] = list_text;

        const int min_area_value = static_cast<int>(random() % 14) - 3;
        const std::string min_area = std::to_string(min_area_value);
        // Mostly a rank that exists; now and then one of the ranks that has no glyph.
        const auto glyph_count = model::ranked_glyphs(files, list, min_area_value).size();
        const std::string no_glyph[] = {"0", "-1", std::to_string(glyph_count + 1),
                                        std::to_string(glyph_count + 2), "2147483647"};
        const std::string k_text = glyph_count > 0 && random() % 5 != 0
                                       ? std::to_string(1 + random() % glyph_count)
                                       : no_glyph[random() % std::size(no_glyph)];

        const model::Outcome expected = model::run(files, list, k_text, min_area);
        const test::RunResult actual = test::run_glyphrank({list, k_text, min_area});
        ASSERT_EQ(actual.status, expected.status)
            << "round " << round << " K " << k_text << " MIN_AREA " << min_area;
        ASSERT_EQ(actual.out, expected.out)
            << "round " << round << " K " << k_text << " MIN_AREA " << min_area;
        ASSERT_EQ(actual.err, "");
        printed += expected.status == 0;
    }
    // The generator must mostly produce runs that print a glyph, or it tests too little.
    EXPECT_GT(printed, cases / 2);
}

// Wide images, whose runs cross the scan's 64-byte blocks and the reader's 128 KiB chunks.
TEST(Differential, WideImagesAgreeWithTheModel) {
    std::mt19937 random(2);
    const test::TempDir dir;
    const int widths[] = {63, 64, 65, 127, 128, 129, 200, 1000, 131071, 131072, 131073, 140000};
    for (int round = 0; round < 240; ++round) {
        const int width = widths[random() % std::size(widths)];
        const int height = 1 + static_cast<int>(random() % (width > 100000 ? 3 : 24));
        // Long runs: ink and background in stretches of random length.
        std::string raster(static_cast<size_t>(width) * height, '\xff');
        const int stretch = 1 + static_cast<int>(random() % 300);
        bool ink = random() % 2 == 0;
        for (size_t at = 0; at < raster.size();) {
            const size_t length = 1 + random() % stretch;
            for (size_t i = at; i < std::min(raster.size(), at + length); ++i) {
                if (ink) raster[i] = '\0';
            }
            at += length;
            ink = !ink;
        }
        if (random() % 4 == 0) raster.resize(random() % (raster.size() + 1));  // cut short
        const std::string bytes = test::pgm(width, height, raster);
        std::map<std::string, std::string> files;
        const std::string image = dir.write("wide.pgm", bytes);
        files[image] = bytes;
        const std::string list = dir.write("list", image + "\n" + image);
        files[list] = image + "\n" + image;

        const auto glyph_count = model::ranked_glyphs(files, list, 0).size();
        const std::string k_text = std::to_string(1 + random() % (glyph_count + 1));
        const model::Outcome expected = model::run(files, list, k_text, "0");
        const test::RunResult actual = test::run_glyphrank({list, k_text, "0"});
        ASSERT_EQ(actual.status, expected.status) << "round " << round << " width " << width;
        ASSERT_EQ(actual.out, expected.out) << "round " << round << " width " << width;
    }
}

}  // namespace
