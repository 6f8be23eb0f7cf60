// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Arbitrary lists of glyphs through the glyph order and the ranking step. The first byte
// chooses k; the rest is split at every byte '|' into entries, each byte giving a character of
// a glyph's text by its lowest bit, or a stretch of them by its higher bits, so long stretches
// come cheap. Checks the order of every neighbouring pair against the texts' order and the
// kept entries against a full sort of the texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "select.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::int32_t k = data[0] % 64;
    std::vector<std::string> texts(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == '|') {
            texts.emplace_back();
        } else {
            const std::size_t count =
                data[i] >= 0xf0 ? 300u * (data[i] & 0x0f) : 1 + (data[i] >> 5);
            texts.back().append(count, (data[i] & 1) ? '1' : '0');
        }
    }
    std::vector<Glyph> list;
    for (const std::string& text : texts) {
        list.push_back(Glyph::from_text(text));
        check(list.back().text() == text);
        check(list.back().length() == static_cast<std::int64_t>(text.size()));
    }
    for (std::size_t i = 1; i < list.size(); ++i) {
        const bool less = list[i - 1] < list[i];
        check(less == (texts[i - 1] < texts[i]));
        check((list[i - 1] == list[i]) == (texts[i - 1] == texts[i]));
        const bool prefix = order(list[i - 1], list[i]) == Glyph::Order::Prefix;
        check(prefix == (texts[i - 1].size() < texts[i].size() &&
                         texts[i].compare(0, texts[i - 1].size(), texts[i - 1]) == 0));
        check(sign(texts[i - 1].compare(texts[i])) == (less ? -1 : list[i - 1] == list[i] ? 0 : 1));
    }

    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    keep_smallest(list, k);
    if (sorted.size() <= static_cast<std::size_t>(k)) {
        check(list.size() == sorted.size());
        return 0;
    }
    check(list.size() == static_cast<std::size_t>(k) + 1 && list[k].text() == sorted[k]);
    std::vector<std::string> kept;
    for (const Glyph& glyph : list) kept.push_back(glyph.text());
    std::sort(kept.begin(), kept.end());
    check(std::equal(kept.begin(), kept.end(), sorted.begin()));
    return 0;
}
