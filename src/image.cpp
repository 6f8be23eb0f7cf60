#include "image.h"

#include <algorithm>
#include <cstring>

#include "select.h"

namespace {

// Step of the raster read when the stream cannot tell how much it holds.
constexpr std::int64_t READ_CHUNK = std::int64_t{1} << 20;

// The raster buffer ends with this many background bytes, so that the fill may read and write
// whole 8-byte words at any pixel.
constexpr std::int64_t TAIL = 8;

using Word = std::uint64_t;
constexpr Word LOW7 = 0x7f7f7f7f7f7f7f7fULL;

Word load_word(const std::uint8_t* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void store_word(std::uint8_t* at, Word word) {
    std::memcpy(at, &word, sizeof word);
}

// 0x80 in every byte of word that is 0 (ink), 0x00 in every other byte; exact, since no
// byte's sum carries into the next.
Word ink_bytes(Word word) {
    return ~(((word & LOW7) + LOW7) | word | LOW7);
}

// The low count bytes of a word set (count 1 to 8).
Word low_bytes(std::int32_t count) {
    return ~Word{0} >> (64 - 8 * count);
}

// Index of the lowest byte flagged with 0x80 in a non-zero mask.
std::int32_t first_flagged(Word mask) {
    return __builtin_ctzll(mask) / 8;
}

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
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(capacity + TAIL);
    std::int64_t got = 0;
    for (;;) {
        in.read(reinterpret_cast<char*>(buffer.get() + got), capacity - got);
        got += in.gcount();
        if (!in || got == claimed) break;
        const std::int64_t grown = std::min(claimed, capacity * 2);
        auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(grown + TAIL);
        std::memcpy(larger.get(), buffer.get(), got);
        buffer = std::move(larger);
        capacity = grown;
    }
    std::memset(buffer.get() + got, VISITED, TAIL);
    pixels = std::move(buffer);
    size = static_cast<std::int32_t>(got);
    height = static_cast<std::int32_t>((got + width - 1) / width);
}

void ImageColor::process_image(std::vector<std::string>& candidates, std::int32_t min_area,
                               std::int32_t k) {
    if (k < 0) {  // a rank of 0 or below has no glyph: nothing to collect
        candidates.clear();
        return;
    }
    // The list is also ranked and cut while the scan goes on, whenever it holds twice what can
    // still be the answer, so a page of many glyphs never holds them all. Once it is ranked,
    // position k bounds the answer: a glyph that is not smaller can be passed over, mostly on
    // its first row alone. The glyph ranked k + 1 is the same as with one cut at the end.
    const std::size_t kept = static_cast<std::size_t>(k) + 1;
    const std::size_t cut_at = std::max<std::size_t>(2 * kept, 256);
    bool ranked = candidates.size() == kept;

    const std::uint8_t* const raster = pixels.get();
    for (std::int32_t p = 0; p < size; ++p) {
        // Taken ink holds VISITED, so the next 0 byte is always the seed of a new component.
        const void* ink = std::memchr(raster + p, INK, static_cast<std::size_t>(size - p));
        if (ink == nullptr) break;
        p = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(ink) - raster);

        area = 0;
        min_y = max_y = p / width;
        min_x = max_x = p - min_y * width;
        members.clear();
        create_box(p);
        if (area <= min_area) continue;

        if (!ranked) {
            candidates.push_back(encode_glyph());
        } else {
            const std::string& bound = candidates[kept - 1];
            const int order = order_by_first_row(bound);
            if (order > 0) continue;
            std::string glyph = encode_glyph();
            if (order == 0 && glyph.compare(bound) >= 0) continue;
            candidates.push_back(std::move(glyph));
        }
        if (candidates.size() >= cut_at) {
            keep_smallest(candidates, k);
            ranked = candidates.size() == kept;
        }
    }
    keep_smallest(candidates, k);
}

std::int32_t ImageColor::row_length(std::int32_t y) const {
    return static_cast<std::int32_t>(std::min<std::int64_t>(width, size - std::int64_t{y} * width));
}

// Takes the untaken ink run through (x, y): to the right as far as the ink goes, to the left
// down to column 1 at most, since column 0 is entered only from column 0 (a seed in column 0
// starts there). Returns the run's last column.
std::int32_t ImageColor::take_run(std::int32_t y, std::int32_t x) {
    std::uint8_t* const row = pixels.get() + std::int64_t{y} * width;
    const std::int32_t length = row_length(y);
    std::int32_t first = x;
    while (first >= 2 && row[first - 1] == INK) --first;
    // The run ends before the first byte that is not ink, or at the row's end.
    std::int32_t last = x;
    for (;;) {
        const Word background = ~ink_bytes(load_word(row + last + 1)) & ~LOW7;
        if (background != 0) {
            last += first_flagged(background);
            break;
        }
        last += 8;
    }
    last = std::min(last, length - 1);
    // Mark the run taken a word at a time; the bytes past it in each word keep their value.
    for (std::int32_t at = first; at <= last; at += 8) {
        std::uint8_t* const word_at = row + at;
        store_word(word_at, load_word(word_at) | low_bytes(std::min(8, last - at + 1)));
    }
    pending.push_back({y, first, last});
    return last;
}

// Takes every untaken ink run of row y with a pixel in columns lo..hi.
void ImageColor::take_runs_in(std::int32_t y, std::int32_t lo, std::int32_t hi) {
    const std::uint8_t* const row = pixels.get() + std::int64_t{y} * width;
    hi = std::min(hi, row_length(y) - 1);
    for (std::int32_t x = lo; x <= hi;) {
        Word ink = ink_bytes(load_word(row + x));
        if (hi - x < 7) ink &= low_bytes(hi - x + 1);
        if (ink == 0) {
            x += 8;
            continue;
        }
        // The byte after a run is background, so the search goes on two bytes past its end.
        x = take_run(y, x + first_flagged(ink)) + 2;
    }
}

// The fill works on runs. From a run, the eight-neighbour moves of its pixels reach the
// columns one beyond each end in the rows above and below, with the edge rules: a move left
// needs x >= 2, so a run starting in column 0 or 1 reaches no further left; a move up needs
// y >= 2, so rows 0 and 1 look only downwards.
void ImageColor::create_box(std::int32_t seed) {
    const std::int32_t seed_row = seed / width;
    take_run(seed_row, seed - seed_row * width);
    while (!pending.empty()) {
        const Run run = pending.back();
        pending.pop_back();
        area += run.last - run.first + 1;
        min_x = std::min(min_x, run.first);
        max_x = std::max(max_x, run.last);
        min_y = std::min(min_y, run.row);
        max_y = std::max(max_y, run.row);
        members.push_back(run);

        const std::int32_t lo = run.first >= 2 ? run.first - 1 : run.first;
        const std::int32_t hi = run.last + 1 < width ? run.last + 1 : run.last;
        if (run.row + 1 < height) take_runs_in(run.row + 1, lo, hi);
        if (run.row >= 2) take_runs_in(run.row - 1, lo, hi);
    }
}

// Orders the current component's glyph against bound from the glyph's first row alone:
// negative when the glyph is smaller, positive when it is not, 0 when the first row matches
// bound's start and the rest decides.
int ImageColor::order_by_first_row(const std::string& bound) {
    const std::size_t box_width = static_cast<std::size_t>(max_x - min_x + 1);
    first_row.assign(box_width, '1');
    for (const Run& run : members) {
        if (run.row != min_y) continue;
        std::memset(first_row.data() + (run.first - min_x), '0',
                    static_cast<std::size_t>(run.last - run.first + 1));
    }
    const std::size_t common = std::min(box_width, bound.size());
    const int order = std::memcmp(first_row.data(), bound.data(), common);
    if (order != 0) return order;
    // Bound ends within the first row: the glyph starts with all of it, so it is not smaller.
    if (bound.size() <= box_width) return 1;
    return 0;
}

std::string ImageColor::encode_glyph() const {
    const std::size_t box_width = static_cast<std::size_t>(max_x - min_x + 1);
    const std::size_t box_height = static_cast<std::size_t>(max_y - min_y + 1);
    std::string glyph(box_width * box_height, '1');
    for (const Run& run : members) {
        const std::size_t offset =
            static_cast<std::size_t>(run.row - min_y) * box_width + (run.first - min_x);
        std::memset(glyph.data() + offset, '0', static_cast<std::size_t>(run.last - run.first + 1));
    }
    return glyph;
}
