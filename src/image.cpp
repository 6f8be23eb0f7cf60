#include "image.h"

#include <algorithm>
#include <cstring>

#include "select.h"

namespace {

// Step of the raster read when the stream cannot tell how much it holds.
constexpr std::int64_t READ_CHUNK = std::int64_t{1} << 20;

// Bytes left in the stream, or -1 when it cannot seek (a pipe, a terminal).
std::int64_t remaining_bytes(std::istream& in) {
    std::streambuf* buffer = in.rdbuf();
    const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return -1;
    const std::streampos end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
    buffer->pubseekpos(here, std::ios::in);
    if (end == std::streampos(-1) || end < here) return -1;
    return static_cast<std::int64_t>(end - here);
}

}  // namespace

ImageColor::ImageColor(std::istream& in) {
    read_pgm(in);
}

void ImageColor::read_pgm(std::istream& in) {
    width = 0;
    height = 0;
    size = 0;
    pixels.reset();

    // The first line is the magic number, taken as it stands; a line of 100 or more
    // characters fails the stream, and every read after a failure does nothing.
    in.getline(magic, sizeof magic);
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    in >> columns >> rows >> max_value;
    width = columns;

    const std::int64_t claimed = std::int64_t{columns} * rows;
    if (!in || columns <= 0 || rows <= 0 || claimed > MAX_PIXELS) return;

    in.get();  // the single white-space byte between the header and the raster
    if (in) read_raster(in, claimed);
}

// Reads up to claimed bytes. The buffer grows only as bytes really arrive, so a header that
// claims more than the file holds costs what the file holds. Rows never supplied are dropped
// and hold no ink; a last row cut short keeps only the bytes it has.
void ImageColor::read_raster(std::istream& in, std::int64_t claimed) {
    const std::int64_t available = remaining_bytes(in);
    std::int64_t capacity = std::min(claimed, std::max(available, READ_CHUNK));
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    std::int64_t got = 0;
    for (;;) {
        in.read(reinterpret_cast<char*>(buffer.get() + got), capacity - got);
        got += in.gcount();
        if (!in || got == claimed) break;
        const std::int64_t grown = std::min(claimed, capacity * 2);
        auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
        std::memcpy(larger.get(), buffer.get(), got);
        buffer = std::move(larger);
        capacity = grown;
    }
    pixels = std::move(buffer);
    size = static_cast<std::int32_t>(got);
    height = static_cast<std::int32_t>((got + width - 1) / width);
}

void ImageColor::process_image(std::vector<std::string>& candidates, std::int32_t min_area,
                               std::int32_t k) {
    // The list is also ranked and cut while the scan goes on, whenever it holds twice what can
    // still be the answer: a page of many glyphs then never holds them all. The glyph ranked
    // k + 1 is the same as with one cut at the end.
    const std::size_t kept = k >= 0 ? static_cast<std::size_t>(k) + 1 : 0;
    const std::size_t cut_at = std::max<std::size_t>(2 * kept, 256);
    for (std::int32_t p = 0; p < size; ++p) {
        if (pixels[p] != INK) continue;
        area = 0;
        min_x = max_x = p % width;
        min_y = max_y = p / width;
        members.clear();
        create_box(p);
        if (area > min_area) candidates.push_back(encode_glyph());
        if (candidates.size() >= cut_at) keep_smallest(candidates, k);
    }
    keep_smallest(candidates, k);
}

void ImageColor::create_box(std::int32_t seed) {
    // Takes q when it holds ink; marking it at once keeps any pixel from being pushed twice.
    auto take = [this](std::int64_t q) {
        if (pixels[q] == INK) {
            pixels[q] = VISITED;
            pending.push_back(static_cast<std::int32_t>(q));
        }
    };

    pending.push_back(seed);
    pixels[seed] = VISITED;
    while (!pending.empty()) {
        const std::int32_t p = pending.back();
        pending.pop_back();
        ++area;
        const std::int32_t x = p % width;
        const std::int32_t y = p / width;
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
        members.push_back(p);

        // Moves down or right must stay inside the bytes held (the last row may be short);
        // moves left need x >= 2 and moves up y >= 2: column 0 and row 0 are not entered
        // from column 1 and row 1.
        const std::int64_t up = std::int64_t{p} - width;
        const std::int64_t down = std::int64_t{p} + width;
        const bool right_ok = x + 1 < width;
        const bool left_ok = x >= 2;
        const bool up_ok = y >= 2;
        if (right_ok && up_ok) take(up + 1);
        if (right_ok && down + 1 < size) take(down + 1);
        if (left_ok && up_ok) take(up - 1);
        if (left_ok && down - 1 < size) take(down - 1);
        if (right_ok && p + 1 < size) take(p + 1);
        if (left_ok) take(p - 1);
        if (down < size) take(down);
        if (up_ok) take(up);
    }
}

std::string ImageColor::encode_glyph() const {
    const std::int64_t box_width = std::int64_t{max_x} - min_x + 1;
    const std::int64_t box_height = std::int64_t{max_y} - min_y + 1;
    std::string glyph(static_cast<std::size_t>(box_width * box_height), '1');
    for (const std::int32_t p : members) {
        const std::int64_t row = p / width - min_y;
        const std::int64_t column = p % width - min_x;
        glyph[static_cast<std::size_t>(row * box_width + column)] = '0';
    }
    return glyph;
}
