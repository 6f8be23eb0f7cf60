// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "image.h"

#include <algorithm>
#include <bit>

#include "glyphrank_limits.h"

// The row scan looks for the byte 0 alone.
static_assert(ImageColor::INK == 0);

ImageColor::ImageColor(std::istream& in) {
    read_pgm(in);
}

void ImageColor::read_pgm(std::istream& in) {
    ink_.clear();
    magic[0] = '\0';
    max_value = 0;

    // The first line is the magic number, taken as it stands; a line of 100 or more characters
    // fails the stream, and every read after a failure does nothing.
    in.getline(magic, sizeof magic);
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    in >> columns >> rows >> max_value;
    ink_.width = columns;  // as read, however it reads

    const std::int64_t claimed = std::int64_t{columns} * rows;
    if (!in || columns <= 0 || rows <= 0 || claimed > limits::MAX_PIXELS) return;

    in.get();  // the single white-space byte between the header and the raster
    if (!in) return;
    ink_.start(columns);
    read_ink_bits(in, claimed, ink_, work_break_);
}

namespace {

// Whether a component fills its box: its glyph is then '0' alone.
bool solid(const Extent& box) {
    return box.area == std::int64_t{box.max_x - box.min_x + 1} * (box.max_y - box.min_y + 1);
}

}  // namespace

void ImageColor::create_box(const ClosedComponent& component) {
    area = component.box.area;
    min_x = component.box.min_x;
    min_y = component.box.min_y;
    max_x = component.box.max_x;
    max_y = component.box.max_y;
    members_.clear();
    small_ = false;
    if (solid(component.box)) return;  // its pixels are its box
    const std::int64_t width = ink_.width;
    // A small inner set alone: its pixels found within its box, a row a word.
    const std::int32_t columns = max_x - min_x + 1;
    const std::int32_t rows = max_y - min_y + 1;
    if (component.inner_seeds.size() == 1 && component.row0.end == component.row0.first &&
        component.column0_from > component.column0_to && columns <= InkBits::SMALL_BOX &&
        rows <= InkBits::SMALL_BOX) {
        const std::int64_t seed = component.inner_seeds.front();
        small_ = ink_.find_small_set(static_cast<std::int32_t>(seed % width),
                                     static_cast<std::int32_t>(seed / width), min_x, min_y, columns,
                                     rows, small_set_);
        if (small_) return;
    }
    for (const std::int64_t seed : component.inner_seeds) {
        ink_.take_inner_set(static_cast<std::int32_t>(seed % width),
                            static_cast<std::int32_t>(seed / width), members_);
    }
    sort_members();
}

// Row-major order: counted into rows (the fill meets them in any order), then each row's few
// runs sorted by column.
void ImageColor::sort_members() {
    if (members_.size() < 2) return;
    const auto rows = static_cast<std::size_t>(max_y - min_y + 1);
    row_counts_.assign(rows + 1, 0);
    for (const Member& member : members_) {
        ++row_counts_[static_cast<std::size_t>(member.row - min_y) + 1];
    }
    for (std::size_t row = 1; row <= rows; ++row) row_counts_[row] += row_counts_[row - 1];
    sorted_.resize(members_.size());
    for (const Member& member : members_) {
        sorted_[row_counts_[static_cast<std::size_t>(member.row - min_y)]++] = member;
    }
    std::swap(members_, sorted_);
    // Within a row, by column: insertion, as rows hold few runs. Each row now ends where
    // its count says.
    std::size_t begin = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t end = row_counts_[row];
        for (std::size_t i = begin + 1; i < end; ++i) {
            const Member member = members_[i];
            std::size_t j = i;
            for (; j > begin && members_[j - 1].run.first > member.run.first; --j) {
                members_[j] = members_[j - 1];
            }
            members_[j] = member;
        }
        begin = end;
    }
}

// Whether the component's glyph can be smaller than bound, or equal to it where such a glyph is
// kept, judged by its first row alone (most glyphs differ from the bound there), or whole where
// it fills its box.
bool ImageColor::may_precede(const ClosedComponent& component, const Glyph& bound,
                             std::size_t bound_cuts, bool equal_kept) {
    if (solid(component.box)) {
        const std::int32_t area = component.box.area;
        if (solid_answer_.cuts != bound_cuts || solid_answer_.area != area) {
            InkOrder glyph(bound);
            glyph.ink(0, area);
            solid_answer_ = {bound_cuts, area, glyph.finish(area)};
        }
        const Glyph::Order order = solid_answer_.order;
        return order == Glyph::Order::Prefix || order == Glyph::Order::Less ||
               (order == Glyph::Order::Equal && equal_kept);
    }
    std::span<const RowRun> runs = component.first_row;
    if (runs.size() > 1) {  // pieces joined below come in no order: mostly few
        found_.assign(runs.begin(), runs.end());
        std::sort(found_.begin(), found_.end(),
                  [](const RowRun& a, const RowRun& b) { return a.first < b.first; });
        runs = found_;
    }
    const Extent& box = component.box;
    InkOrder first_row(bound);
    for (const RowRun& run : runs) {
        if (!first_row.ink(run.first - box.min_x, run.end - run.first)) break;
    }
    // The first row is a prefix of the glyph: unless it is a proper prefix of the bound too,
    // it decides. Equal to the whole bound, it leaves the glyph longer: a component one row
    // high fills its box and was judged above.
    const Glyph::Order order = first_row.finish(box.max_x - box.min_x + 1);
    return order == Glyph::Order::Prefix || order == Glyph::Order::Less;
}

// The component's glyph, row by row: its head's pixels (a run of row 0, column 0 below it)
// and its inner sets' runs.
Glyph ImageColor::encode_glyph(const ClosedComponent& component) {
    create_box(component);
    const Extent& box = component.box;
    const std::int64_t box_width = box.max_x - box.min_x + 1;
    if (solid(box)) {  // '0' alone
        builder_.ink(0, box.area);
        return builder_.finish(box.area);
    }
    const auto at = [&](std::int32_t row, std::int32_t x) {
        return (row - box.min_y) * box_width + (x - box.min_x);
    };
    if (small_) {
        for (std::int32_t i = 0; i <= box.max_y - box.min_y; ++i) {
            for (std::uint64_t bits = small_set_[i]; bits != 0;) {
                const int first = std::countr_zero(bits);
                const int count = std::countr_one(bits >> first);
                builder_.ink(i * box_width + first, count);
                bits = count + first == 64 ? 0 : bits & (~std::uint64_t{0} << (first + count));
            }
        }
        return builder_.finish(box_width * (box.max_y - box.min_y + 1));
    }
    if (component.row0.end > component.row0.first) {
        builder_.ink(at(0, component.row0.first), component.row0.end - component.row0.first);
    }
    auto member = members_.begin();
    // Row 0 holds no inner pixels; from row 1 on, column 0 comes before the inner runs.
    for (std::int32_t row = std::max(box.min_y, 1); row <= box.max_y; ++row) {
        if (row >= component.column0_from && row <= component.column0_to)
            builder_.ink(at(row, 0), 1);
        for (; member != members_.end() && member->row == row; ++member) {
            builder_.ink(at(row, member->run.first), member->run.end - member->run.first);
        }
    }
    return builder_.finish(box_width * (box.max_y - box.min_y + 1));
}
