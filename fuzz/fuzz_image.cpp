// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Arbitrary bytes as an image file, handled twice as two images of one run. The first two
// bytes choose k and the minimum area; the rest is the file. Checks what the candidate list
// must hold afterwards and, for images of up to a megapixel, that position k holds what the
// plain model of the tests ranks there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "image.h"
#include "model.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

std::int64_t count_ink(const std::string& glyph) {
    std::int64_t zeros = 0;
    for (const char c : glyph) {
        check(c == '0' || c == '1');
        zeros += c == '0';
    }
    return zeros;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::int32_t k = data[0] % 16;
    const std::int32_t min_area = static_cast<std::int32_t>(data[1] % 12) - 3;
    const std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::vector<Glyph> candidates;
    for (int round = 0; round < 2; ++round) {
        std::istringstream in(file);
        ImageColor image(in);
        check(image.size >= 0 && image.size <= std::int64_t{image.width} * image.height);
        image.process_image(candidates, min_area, k);
    }

    const auto kept = static_cast<std::size_t>(k) + 1;
    check(candidates.size() <= kept);
    std::vector<std::string> texts;
    for (const Glyph& glyph : candidates) texts.push_back(glyph.text());
    for (const std::string& text : texts) check(count_ink(text) > min_area);
    if (texts.size() == kept) {
        for (std::size_t i = 0; i < kept; ++i) check(texts[i].compare(texts[k]) <= 0);
    }

    // The model holds the whole raster the header claims: give it only modest claims.
    std::istringstream header(file);
    std::string magic;
    std::getline(header, magic);
    long long width = 0;
    long long height = 0;
    header >> width >> height;
    if (width > 0 && height > 0 && width <= (1 << 20) / height) {
        const std::vector<std::string> once = model::glyphs(model::read_image(file), min_area);
        std::vector<std::string> all = once;
        all.insert(all.end(), once.begin(), once.end());
        std::sort(all.begin(), all.end());
        check(candidates.size() == std::min(kept, all.size()));
        if (all.size() >= kept) check(texts[k] == all[k]);
    }
    return 0;
}
