// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "component_glyphs.h"

#include <algorithm>
#include <cassert>

#include "glyphrank_limits.h"

ComponentGlyphs::Pixels ComponentGlyphs::take(const CompleteComponent& component, InkBits& ink) {
    if (component.box.fills_box()) return Pixels::Solid;  // its pixels are its box
    if (take_small_set(component, ink)) return Pixels::SmallSet;
    return take_inner_sets(component, ink);
}

Glyph ComponentGlyphs::glyph_of(const CompleteComponent& component, Pixels pixels) {
    switch (pixels) {
        case Pixels::Solid:
            return encode_solid(component.box);
        case Pixels::SmallSet:
            return encode_small_set(component.box);
        case Pixels::Runs:
            return encode_runs(component);
        case Pixels::Picture:
            return encode_picture(component);
    }
    assert(false && "a way of four");
    return {};
}

std::string ComponentGlyphs::text_of(const CompleteComponent& component, Pixels pixels) {
    const Extent& box = component.box;
    if (pixels == Pixels::Solid) return std::string(static_cast<std::size_t>(box.area), '0');
    if (pixels != Pixels::SmallSet) return glyph_of(component, pixels).text();
    const auto columns = static_cast<std::size_t>(box.columns());
    const std::size_t bytes = (columns + 7) / 8;
    const auto length = static_cast<std::size_t>(box.box_area());
    // A row is written a byte's eight characters at a time, past its end into the next row's
    // start, which that row then writes over; the last row's overrun falls into the slack.
    std::string text(length + 8, '1');
    char* at = text.data();
    for (std::int32_t i = 0; i < box.rows(); ++i, at += columns) {
        std::uint8_t row[8];
        for (std::size_t b = 0; b < bytes; ++b) {
            row[b] = static_cast<std::uint8_t>(small_set_[i] >> (8 * b));
        }
        write_characters(row, bytes, at);
    }
    text.resize(length);
    return text;
}

// A small inner set alone: its pixels found within its box, a row a word, the bits left as
// they are. False where the component is another or the set winds too much.
bool ComponentGlyphs::take_small_set(const CompleteComponent& component, const InkBits& ink) {
    const Extent& box = component.box;
    if (component.has_head() || box.columns() > SMALL_BOX || box.rows() > SMALL_BOX) return false;
    const std::int64_t seed = *component.inner_seeds.begin();  // its only one
    const std::int64_t width = ink.width;
    return find_small_set(ink, static_cast<std::int32_t>(seed % width),
                          static_cast<std::int32_t>(seed / width), box.area, box.min_x, box.min_y,
                          box.columns(), box.rows(), small_set_);
}

ComponentGlyphs::Pixels ComponentGlyphs::take_inner_sets(const CompleteComponent& component,
                                                         InkBits& ink) {
    const Extent& box = component.box;
    const std::int64_t width = ink.width;
    // The runs are kept while they cost no more than a picture of the box would.
    const std::size_t max_runs = std::max<std::size_t>(static_cast<std::size_t>(box.box_area() / 8),
                                                       limits::FILL_RUNS_BYTES) /
                                 sizeof(FilledRun);
    runs_.clear();
    const InnerSeeds& seeds = component.inner_seeds;
    for (auto seed = seeds.begin(); seed != seeds.end(); ++seed) {
        const auto x = static_cast<std::int32_t>(*seed % width);
        const auto y = static_cast<std::int32_t>(*seed / width);
        const std::size_t next = take_inner_set(ink, x, y, runs_, max_runs);
        if (next == runs_.size()) continue;
        // Too many runs to keep: the rest of the fill paints.
        picture_.start(box.min_x, box.min_y, box.columns(), box.rows());
        for (std::size_t i = 0; i < next; ++i) {
            picture_.paint(runs_[i].row, runs_[i].run.first, runs_[i].run.end);
        }
        queue_.assign(runs_.begin() + static_cast<std::ptrdiff_t>(next), runs_.end());
        std::vector<FilledRun>().swap(runs_);  // their memory goes back
        const std::size_t most = std::max<std::size_t>(
            limits::FILL_QUEUE_RUNS,
            static_cast<std::size_t>(box.box_area() / limits::FILL_QUEUE_SHARE));
        paint_inner_set(ink, queue_, picture_, most);
        for (++seed; seed != seeds.end(); ++seed) {
            paint_inner_set(ink, static_cast<std::int32_t>(*seed % width),
                            static_cast<std::int32_t>(*seed / width), queue_, picture_, most);
        }
        return Pixels::Picture;
    }
    sort_runs(box);
    return Pixels::Runs;
}

// Row-major order: counted into rows (the fill meets them in any order), then each row's few
// runs sorted by column.
void ComponentGlyphs::sort_runs(const Extent& box) {
    if (runs_.size() < 2) return;
    const std::int32_t top = box.min_y;
    const auto rows = static_cast<std::size_t>(box.rows());
    row_counts_.assign(rows + 1, 0);
    for (const FilledRun& run : runs_) ++row_counts_[static_cast<std::size_t>(run.row - top) + 1];
    for (std::size_t row = 1; row <= rows; ++row) row_counts_[row] += row_counts_[row - 1];
    sorted_.resize(runs_.size());
    for (const FilledRun& run : runs_) {
        sorted_[row_counts_[static_cast<std::size_t>(run.row - top)]++] = run;
    }
    std::swap(runs_, sorted_);
    // Within a row, by column: insertion, as rows hold few runs. Each row now ends where
    // its count says.
    std::size_t begin = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t end = row_counts_[row];
        for (std::size_t i = begin + 1; i < end; ++i) {
            const FilledRun run = runs_[i];
            std::size_t j = i;
            for (; j > begin && runs_[j - 1].run.first > run.run.first; --j)
                runs_[j] = runs_[j - 1];
            runs_[j] = run;
        }
        begin = end;
    }
}

Glyph ComponentGlyphs::encode_solid(const Extent& box) {
    builder_.start(box.area);
    builder_.ink(0, box.area);
    return builder_.build();
}

// The box's rows one after another, as the text a bit a character.
Glyph ComponentGlyphs::encode_small_set(const Extent& box) const {
    const int columns = box.columns();
    std::uint64_t text[SMALL_BOX + 1] = {};
    std::int64_t at = 0;
    for (std::int32_t i = 0; i < box.rows(); ++i, at += columns) {
        const std::uint64_t row = small_set_[i];
        const int offset = static_cast<int>(at & 63);
        text[at >> 6] |= row << offset;
        if (offset + columns > 64) text[(at >> 6) + 1] |= row >> (64 - offset);
    }
    return GlyphBuilder::from_bits(text, box.box_area());
}

// Row by row: its head's pixels (a run of row 0, column 0 below it) and its inner sets' runs.
Glyph ComponentGlyphs::encode_runs(const CompleteComponent& component) {
    const Extent& box = component.box;
    const std::int64_t columns = box.columns();
    const auto at = [&](std::int32_t row, std::int32_t x) {
        return (row - box.min_y) * columns + (x - box.min_x);
    };
    builder_.start(box.box_area());
    if (component.row0.end > component.row0.first) {
        builder_.ink(at(0, component.row0.first), component.row0.end - component.row0.first);
    }
    auto run = runs_.begin();
    // Row 0 holds no inner pixels; from row 1 on, column 0 comes before the inner runs.
    for (std::int32_t row = std::max(box.min_y, 1); row <= box.max_y; ++row) {
        if (row >= component.column0_from && row <= component.column0_to)
            builder_.ink(at(row, 0), 1);
        for (; run != runs_.end() && run->row == row; ++run) {
            builder_.ink(at(row, run->run.first), run->run.end - run->run.first);
        }
    }
    return builder_.build();
}

Glyph ComponentGlyphs::encode_picture(const CompleteComponent& component) {
    if (component.row0.end > component.row0.first) {
        picture_.paint(0, component.row0.first, component.row0.end);
    }
    for (std::int32_t row = component.column0_from; row <= component.column0_to; ++row) {
        picture_.paint(row, 0, 1);
    }
    return GlyphBuilder::from_bits(picture_.words(), picture_.length());
}
