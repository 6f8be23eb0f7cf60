// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "image.h"

#include <algorithm>

#include "shortlist.h"

// The row scan looks for the byte 0 alone.
static_assert(ImageColor::INK == 0);

ImageColor::ImageColor(std::istream& in) {
    read_pgm(in);
}

void ImageColor::read_pgm(std::istream& in) {
    width = 0;
    height = 0;
    size = 0;
    ink_.clear();
    components_.clear();

    // The first line is the magic number, taken as it stands; a line of 100 or more characters
    // fails the stream, and every read after a failure does nothing.
    in.getline(magic, sizeof magic);
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    in >> columns >> rows >> max_value;
    width = columns;

    const std::int64_t claimed = std::int64_t{columns} * rows;
    if (!in || columns <= 0 || rows <= 0 || claimed > MAX_PIXELS) return;

    in.get();  // the single white-space byte between the header and the raster
    if (!in) return;
    // The runs are labeled row by row as they are read, while both rows are in cache.
    read_ink_runs(in, columns, claimed, ink_, components_);
    components_.finish();
    height = ink_.height;
    size = static_cast<std::int32_t>(ink_.bytes);
}

void ImageColor::process_image(std::vector<Glyph>& candidates, std::int32_t min_area,
                               std::int32_t k) {
    if (k < 0) {  // a rank of 0 or below has no glyph: nothing to collect
        candidates.clear();
        return;
    }
    Shortlist shortlist(candidates, k);
    const std::int32_t runs = components_.run_count();
    for (std::int32_t run = components_.next_root(0); run < runs;
         run = components_.next_root(run + 1)) {
        create_box(run);
        if (area <= min_area) continue;
        if (shortlist.ranked() && !first_row_may_precede(shortlist.bound())) continue;
        shortlist.add(encode_glyph());
    }
    shortlist.finish();
}

void ImageColor::create_box(std::int32_t root) {
    const Extent extent = components_.extent(root);
    component_ = root;
    area = extent.area;
    min_x = extent.min_x;
    min_y = extent.min_y;
    max_x = extent.max_x;
    max_y = extent.max_y;
}

// Whether the current component's glyph can be smaller than bound, judged by its first row
// alone: most glyphs differ from the bound there.
bool ImageColor::first_row_may_precede(const Glyph& bound) {
    const Run* const runs = ink_.runs.data();
    InkOrder first_row(bound);
    // The root is the component's first run of its first row: no earlier run of that row is
    // the component's.
    for (const Run* run = runs + component_; run != ink_.row_end(min_y) && run->first <= max_x;
         ++run) {
        if (components_.find_root(static_cast<std::int32_t>(run - runs)) != component_) continue;
        if (!first_row.ink(run->first - min_x, run->last - run->first + 1)) break;
    }
    // The first row is a prefix of the glyph: unless it is a proper prefix of the bound too,
    // it decides.
    const Glyph::Order order = first_row.finish(max_x - min_x + 1);
    return order == Glyph::Order::Prefix || order == Glyph::Order::Less;
}

// The current component's glyph, from its runs in row-major order.
Glyph ImageColor::encode_glyph() {
    component_runs_.clear();
    for (std::int32_t i = component_; i >= 0; i = components_.next_run(i)) {
        component_runs_.push_back(i);
    }
    // Run indices follow row-major order; joined parts leave the list in sorted pieces.
    std::sort(component_runs_.begin(), component_runs_.end());
    const std::int64_t box_width = max_x - min_x + 1;
    for (const std::int32_t i : component_runs_) {
        const Run& run = ink_.runs[i];
        builder_.ink((run.row - min_y) * box_width + (run.first - min_x), run.last - run.first + 1);
    }
    return builder_.finish(box_width * (max_y - min_y + 1));
}
