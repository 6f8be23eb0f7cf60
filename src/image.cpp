// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "image.h"

#include <algorithm>

#include "glyphrank_limits.h"

// The row scan looks for the byte 0 alone.
static_assert(ImageColor::INK == 0);

ImageColor::ImageColor(std::istream& in) {
    read_pgm(in);
}

void ImageColor::read_pgm(std::istream& in) {
    ink_.clear();
    components_.clear();
    magic[0] = '\0';
    max_value = 0;

    // The first line is the magic number, taken as it stands; a line of 100 or more characters
    // fails the stream, and every read after a failure does nothing.
    in.getline(magic, sizeof magic);
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    in >> columns >> rows >> max_value;
    ink_.width = columns;

    const std::int64_t claimed = std::int64_t{columns} * rows;
    if (!in || columns <= 0 || rows <= 0 || claimed > limits::MAX_PIXELS) return;

    in.get();  // the single white-space byte between the header and the raster
    if (!in) return;
    // The runs are labeled row by row as they are read, while both rows are in cache.
    read_ink_runs(in, claimed, ink_, components_);
    components_.finish();
}

Extent ImageColor::create_box(std::int32_t root) {
    const Extent box = components_.extent(root);
    area = box.area;
    min_x = box.min_x;
    min_y = box.min_y;
    max_x = box.max_x;
    max_y = box.max_y;
    return box;
}

// Whether the glyph of the component of root can be smaller than bound, judged by its first
// row alone: most glyphs differ from the bound there.
bool ImageColor::first_row_may_precede(std::int32_t root, const Extent& box, const Glyph& bound) {
    const Run* const runs = ink_.runs.data();
    InkOrder first_row(bound);
    // The root is the component's first run of its first row: no earlier run of that row is
    // the component's.
    for (const Run* run = runs + root; run != ink_.row_end(box.min_y) && run->first <= box.max_x;
         ++run) {
        if (components_.find_root(static_cast<std::int32_t>(run - runs)) != root) continue;
        if (!first_row.ink(run->first - box.min_x, run->last - run->first + 1)) break;
    }
    // The first row is a prefix of the glyph: unless it is a proper prefix of the bound too,
    // it decides.
    const Glyph::Order order = first_row.finish(box.max_x - box.min_x + 1);
    return order == Glyph::Order::Prefix || order == Glyph::Order::Less;
}

// The glyph of the component of root, from its runs in row-major order.
Glyph ImageColor::encode_glyph(std::int32_t root, const Extent& box) {
    component_runs_.clear();
    for (std::int32_t i = root; i >= 0; i = components_.next_run(i)) component_runs_.push_back(i);
    // Run indices follow row-major order; joined parts leave the list in sorted pieces.
    std::sort(component_runs_.begin(), component_runs_.end());
    const std::int64_t box_width = box.max_x - box.min_x + 1;
    for (const std::int32_t i : component_runs_) {
        const Run& run = ink_.runs[i];
        builder_.ink((run.row - box.min_y) * box_width + (run.first - box.min_x),
                     run.last - run.first + 1);
    }
    return builder_.finish(box_width * (box.max_y - box.min_y + 1));
}
