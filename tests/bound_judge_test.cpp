// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The judge of a component against the list's bound: its first-row test, which reads only the
// bound's first stretches, against the start of the glyph compared character by character
// with the whole bound, on bounds of every shape (empty, all '0', ending inside or just after
// the stretches a first row can meet, long and short forms) and first rows of every place in
// their box; the bound read again when the list is cut.
#include "bound_judge.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "glyph.h"

namespace {

Glyph glyph_of(const std::string& text) {
    GlyphBuilder builder;
    builder.start(static_cast<std::int64_t>(text.size()));
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '1') {
            ++at;
            continue;
        }
        const std::size_t end = text.find('1', at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        builder.ink(static_cast<std::int64_t>(at), static_cast<std::int64_t>(stop - at));
        at = stop;
    }
    return builder.build();
}

// The glyph's start that the first run decides, '1' before the run, '0' along it and '1' after
// it where the box goes on, compared whole with the bound.
bool start_precedes(const CompleteComponent& c, const std::string& bound) {
    std::string start(static_cast<std::size_t>(c.known), '1');
    for (std::int32_t x = c.first_run.first; x < c.first_run.end; ++x) {
        start[static_cast<std::size_t>(x - c.box.min_x)] = '0';
    }
    return start < bound;  // a proper prefix or smaller at the first difference
}

std::string random_text(std::mt19937& random) {
    std::string text;
    const int stretches = static_cast<int>(random() % 7);
    for (int i = 0; i < stretches; ++i) {
        // Mostly short, as glyphs' first rows are; now and then long, for the bits form.
        const std::size_t length = random() % 10 == 0 ? 100 + random() % 300 : random() % 6;
        text.append(length, i % 2 == 0 ? '1' : '0');
    }
    if (random() % 4 == 0) text = text.substr(0, random() % (text.size() + 1));
    return text;
}

TEST(BoundJudge, FirstRowsAgainstEveryBoundAreTheWholeComparison) {
    std::mt19937 random(3);
    BoundJudge judge;
    judge.reset();
    for (std::size_t cuts = 0; cuts < 3000; ++cuts) {
        const std::string bound = random_text(random);
        const Glyph bound_glyph = glyph_of(bound);
        for (int i = 0; i < 30; ++i) {
            CompleteComponent c = {};
            const auto width = 1 + static_cast<std::int32_t>(random() % 12);
            c.box = {2, 5, 0, 5 + width - 1, 1 + static_cast<std::int32_t>(random() % 3)};
            c.box.area = static_cast<std::int32_t>(c.box.box_area()) - 1;  // not filling it
            if (c.box.area < 1) continue;
            const auto first = c.box.min_x + static_cast<std::int32_t>(random() % width);
            const auto end =
                first + 1 + static_cast<std::int32_t>(random() % (c.box.max_x - first + 1));
            c.first_run = {first, end};
            c.known = end > c.box.max_x ? width : end - c.box.min_x + 1;
            SCOPED_TRACE("bound '" + bound + "', box from " + std::to_string(c.box.min_x) +
                         " of width " + std::to_string(width) + ", run " + std::to_string(first) +
                         ".." + std::to_string(end));
            ASSERT_EQ(judge.may_precede(c, bound_glyph, cuts, false), start_precedes(c, bound));
        }
    }
}

}  // namespace
