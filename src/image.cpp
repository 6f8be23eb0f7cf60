#include "image.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__SSE2__) && !defined(GLYPHRANK_NO_SIMD)
#define GLYPHRANK_SSE2 1
#include <emmintrin.h>
#endif

#include "select.h"

namespace {

using Run = ImageColor::Run;

// The raster goes through a buffer of this many bytes, small enough to stay in cache while
// its runs are found, and read a whole block at a time past the end of what it holds.
constexpr std::int64_t CHUNK = std::int64_t{1} << 17;
constexpr std::int64_t TAIL = 64;

// Glyph bytes the candidate list may hold before it is ranked and cut within an image.
constexpr std::size_t HELD_BYTES = std::size_t{64} << 20;

std::size_t glyph_bytes(const std::vector<std::string>& glyphs) {
    std::size_t bytes = 0;
    for (const std::string& glyph : glyphs) bytes += glyph.size();
    return bytes;
}

// A component's extent while it is the one run.
ImageColor::Extent extent_of_run(const Run& run, std::int32_t index) {
    return {run.last - run.first + 1, run.first, run.last, run.row, index};
}

// The row scan looks at 64 bytes at a time and gets a bit per ink byte. Its word-at-a-time
// form finds zero bytes only.
constexpr std::int32_t BLOCK = 64;
static_assert(ImageColor::INK == 0);

#if defined(GLYPHRANK_SSE2)
std::uint64_t ink_mask(const std::uint8_t* at) {
    const __m128i ink = _mm_set1_epi8(static_cast<char>(ImageColor::INK));
    const auto ink_in = [at, ink](int part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
        return _mm_cmpeq_epi8(bytes, ink);
    };
    const __m128i ink0 = ink_in(0);
    const __m128i ink1 = ink_in(1);
    const __m128i ink2 = ink_in(2);
    const __m128i ink3 = ink_in(3);
    // Most blocks of a page hold no ink at all: one test answers for all 64 bytes.
    const __m128i any = _mm_or_si128(_mm_or_si128(ink0, ink1), _mm_or_si128(ink2, ink3));
    if (_mm_movemask_epi8(any) == 0) return 0;
    const auto bits = [](__m128i part) {
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(part))};
    };
    return bits(ink0) | bits(ink1) << 16 | bits(ink2) << 32 | bits(ink3) << 48;
}
#else
std::uint64_t ink_mask(const std::uint8_t* at) {
    const std::uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL;
    std::uint64_t mask = 0;
    for (int part = 0; part < 8; ++part) {
        std::uint64_t word;
        std::memcpy(&word, at + 8 * part, sizeof word);
        // 0x01 in each ink byte, then one multiply gathers byte i's flag into bit 56 + i.
        const std::uint64_t flags = ~(((word & low7) + low7) | word | low7) >> 7;
        mask |= ((flags * 0x0102040810204080ULL) >> 56) << (8 * part);
    }
    return mask;
}
#endif

// Finds the ink runs of the raster as its bytes arrive, in pieces of any length. Within a
// block a run starts at an ink bit after background and ends before a background bit after
// ink; carry says whether the bytes before ended in ink.
class RunFinder {
  public:
    RunFinder(std::int32_t width, std::vector<Run>& runs, std::vector<std::int32_t>& row_starts)
        : width_(width), runs_(runs), row_starts_(row_starts) {
        row_starts_.assign(1, 0);
    }

    void add(const std::uint8_t* bytes, std::int64_t count) {
        while (count > 0) {
            const auto piece =
                static_cast<std::int32_t>(std::min<std::int64_t>(count, width_ - x_));
            scan(bytes, piece, x_ + piece == width_);
            x_ += piece;
            if (x_ == width_) end_row();
            bytes += piece;
            count -= piece;
        }
    }

    // Ends a row that the raster left short. Returns the rows held.
    std::int32_t finish() {
        if (x_ > 0) {
            if (carry_ != 0) emit(start_, x_ - 1);
            end_row();
        }
        return y_;
    }

  private:
    // Scans bytes[0..count), columns x_.. of the row; row_end says whether the row ends there.
    // Reads whole blocks, so up to 63 bytes past count must be readable.
    void scan(const std::uint8_t* bytes, std::int32_t count, bool row_end) {
        for (std::int32_t offset = 0; offset < count; offset += BLOCK) {
            std::uint64_t ink = ink_mask(bytes + offset);
            const std::int32_t valid = count - offset;
            std::uint64_t held = ~std::uint64_t{0};
            if (valid < BLOCK) {
                held = (std::uint64_t{1} << valid) - 1;
                ink &= held;
            }
            if (ink == 0 && carry_ == 0) continue;  // background, the common case
            std::uint64_t starts = ink & ~((ink << 1) | carry_);
            std::uint64_t ends = ~ink & ((ink << 1) | carry_);
            if (!row_end) ends &= held;  // past the piece the row goes on
            const std::int32_t column = x_ + offset;
            // A run open from before ends at the block's first end, if the block has one.
            if (carry_ != 0) {
                if (ends == 0) continue;  // ink all through the block
                emit(start_, column + __builtin_ctzll(ends) - 1);
                ends &= ends - 1;
                carry_ = 0;
            }
            while (starts != 0) {
                start_ = column + __builtin_ctzll(starts);
                starts &= starts - 1;
                if (ends == 0) {
                    carry_ = 1;  // the run goes on into the next block
                    break;
                }
                emit(start_, column + __builtin_ctzll(ends) - 1);
                ends &= ends - 1;
            }
        }
        if (row_end && carry_ != 0) {
            emit(start_, x_ + count - 1);
            carry_ = 0;
        }
    }

    void emit(std::int32_t first, std::int32_t last) {
        if (y_ > 0 && first == 0 && last > 0) {
            runs_.push_back({y_, 0, 0});
            first = 1;
        }
        runs_.push_back({y_, first, last});
    }

    void end_row() {
        row_starts_.push_back(static_cast<std::int32_t>(runs_.size()));
        ++y_;
        x_ = 0;
        carry_ = 0;
    }

    std::int32_t width_;
    std::vector<Run>& runs_;
    std::vector<std::int32_t>& row_starts_;
    std::int32_t y_ = 0;       // the row being read
    std::int32_t x_ = 0;       // its next column
    std::uint64_t carry_ = 0;  // 1 while a run is open
    std::int32_t start_ = 0;   // the open run's first column
};

}  // namespace

ImageColor::ImageColor(std::istream& in) {
    read_pgm(in);
}

void ImageColor::read_pgm(std::istream& in) {
    width = 0;
    height = 0;
    size = 0;
    runs.clear();
    row_starts.assign(1, 0);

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

// Reads up to claimed bytes a chunk at a time and keeps their ink runs. Memory follows what
// the file holds, not what its header claims; rows never supplied are not held, and a last
// row cut short keeps only the bytes it has.
void ImageColor::read_raster(std::istream& in, std::int64_t claimed) {
    const std::int64_t capacity = std::min(claimed, CHUNK);
    const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(capacity + TAIL);
    // Printed pages hold about one run per 64 pixels; reserving for that spares most regrowth,
    // and the cap keeps a header's claim from reserving what the file may not hold.
    runs.reserve(static_cast<std::size_t>(std::min(claimed, 64 * CHUNK) / 64));
    RunFinder finder(width, runs, row_starts);
    std::int64_t got = 0;
    while (got < claimed) {
        in.read(reinterpret_cast<char*>(chunk.get()), std::min(capacity, claimed - got));
        const std::int64_t count = in.gcount();
        finder.add(chunk.get(), count);
        got += count;
        if (!in) break;
    }
    height = finder.finish();
    size = static_cast<std::int32_t>(got);
}

void ImageColor::process_image(std::vector<std::string>& candidates, std::int32_t min_area,
                               std::int32_t k) {
    if (k < 0) {  // a rank of 0 or below has no glyph: nothing to collect
        candidates.clear();
        return;
    }
    // The list is also ranked and cut while the image is handled, whenever it holds twice what
    // can still be the answer or more glyph bytes than HELD_BYTES, so a page of many or huge
    // glyphs never holds them all. Once ranked, position k bounds the answer: a glyph that is
    // not smaller is passed over, mostly after a row or two of it. The glyph ranked k + 1
    // comes out the same as with one cut at the end.
    const std::size_t kept = static_cast<std::size_t>(k) + 1;
    const std::size_t cut_at = std::max<std::size_t>(2 * kept, 256);
    bool ranked = candidates.size() == kept;
    std::size_t held = glyph_bytes(candidates);

    label_components();
    const auto count = static_cast<std::int32_t>(runs.size());
    for (std::int32_t root = 0; root < count; ++root) {
        if (parent[root] >= 0) continue;  // not a component's first run
        create_box(root);
        if (area <= min_area) continue;
        if (ranked && !precedes(candidates[kept - 1])) continue;

        candidates.push_back(encode_glyph());
        held += candidates.back().size();
        if (candidates.size() >= cut_at || (candidates.size() > kept && held > HELD_BYTES)) {
            keep_smallest(candidates, k);
            ranked = candidates.size() == kept;
            held = glyph_bytes(candidates);
        }
    }
    keep_smallest(candidates, k);
}

inline std::int32_t ImageColor::find_root(std::int32_t run) {
    while (parent[run] >= 0) {
        const std::int32_t up = parent[run];
        const std::int32_t upper = parent[up];
        if (upper < 0) return up;
        parent[run] = upper;  // halve the path on the way
        run = upper;
    }
    return run;
}

// Makes run the root of a component of its own and returns it.
inline std::int32_t ImageColor::new_component(std::int32_t run) {
    parent[run] = ALONE;
    return run;
}

// The extent of root's component, made from its one run when it has none yet.
inline ImageColor::Extent& ImageColor::extent_of(std::int32_t root) {
    if (parent[root] == ALONE) {
        parent[root] = -1 - static_cast<std::int32_t>(extents.size());
        extents.push_back(extent_of_run(runs[root], root));
    }
    return extents[-1 - parent[root]];
}

// Joins two roots under the smaller and returns it.
inline std::int32_t ImageColor::join(std::int32_t root, std::int32_t other_root) {
    if (root == other_root) return root;
    if (other_root < root) std::swap(root, other_root);
    const Extent from = extent_of(other_root);
    Extent& into = extent_of(root);
    into.area += from.area;
    into.min_x = std::min(into.min_x, from.min_x);
    into.max_x = std::max(into.max_x, from.max_x);
    into.max_y = std::max(into.max_y, from.max_y);
    next_run[into.last_run] = other_root;
    into.last_run = from.last_run;
    parent[other_root] = root;
    return root;
}

// Adds run, which comes after every run of root's component, to that component.
inline void ImageColor::add_run(std::int32_t root, std::int32_t run) {
    const Run r = runs[run];
    Extent& extent = extent_of(root);
    // Through locals: the stores to the run arrays below cannot touch the extent.
    const std::int32_t previous_last = extent.last_run;
    extent = {extent.area + r.last - r.first + 1, std::min(extent.min_x, r.first),
              std::max(extent.max_x, r.last), r.row, run};
    next_run[previous_last] = run;
    parent[run] = root;
}

// Finds the components in one pass over the rows, working on runs of ink.
//
// The edge rules split the pixels in three. Rows 1 and below without column 0 are joined by
// all eight moves both ways, so their components are plain eight-connected sets of runs,
// found by union-find ("inner" sets). Row 0 and column 0 are entered only along themselves:
// each run of row 0, and each vertical run of column 0 below row 0, starts a component of its
// own (a "head"; the column-0 run that (0, 0) reaches down into belongs to the head of row 0
// that holds (0, 0)). A head reaches into the inner pixels (row 0 down into row 1, column 0
// across into column 1) but is never reached from them, so the fill started at a head takes
// every inner set it touches that no earlier fill took: the set goes to the first head that
// touches it, provided that head's first pixel comes before the set's own first pixel.
//
// A root is always the smallest run index of its set, which is its first run in row-major
// order, the order in which fills start.
void ImageColor::label_components() {
    parent.assign(runs.size(), 0);
    next_run.assign(runs.size(), -1);  // every run ends its list until another is linked on
    extents.clear();
    std::vector<std::pair<std::int32_t, std::int32_t>> touches;  // (inner run, head root)

    std::int32_t above_begin = 0;  // the runs of the row above: runs[above_begin..above_end)
    std::int32_t above_end = 0;
    bool above_column0 = false;  // (0, y - 1) is ink
    std::int32_t head = -1;      // root of the column-0 head through the latest column-0 pixel
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t row_begin = row_starts[y];
        const std::int32_t row_end = row_starts[y + 1];
        const bool column0 = row_begin < row_end && runs[row_begin].first == 0;

        if (y == 0) {
            for (std::int32_t i = row_begin; i < row_end; ++i) new_component(i);
            if (column0) head = row_begin;  // (0, 0): its run also takes column 0 below it
        } else {
            // Column 0 reaches column 1 to the right and down-right (from row 1 on; from row
            // 0 the head of row 0 reaches it already). Up-right adds nothing: the pixel it
            // reaches is reached to the right from the column-0 pixel above, or else it comes
            // before the head's first pixel.
            const std::int32_t inner_begin = row_begin + (column0 ? 1 : 0);
            const bool inner_at_1 = inner_begin < row_end && runs[inner_begin].first == 1;
            if (above_column0 && y > 1 && inner_at_1) touches.emplace_back(inner_begin, head);
            if (column0) {
                if (above_column0) {
                    add_run(head, row_begin);
                } else {
                    head = new_component(row_begin);  // a new vertical run of column 0
                }
                if (inner_at_1) touches.emplace_back(inner_begin, head);
            }

            // Runs touch when their column spans, widened by one, overlap. Row 0 holds heads,
            // which reach down without joining; a lower row above holds inner runs after its
            // column 0. One walk along both rows: each step passes a run of one of them.
            std::int32_t above = above_begin + (y > 1 && above_column0 ? 1 : 0);
            std::int32_t root = -1;  // the component of runs[i] so far
            for (std::int32_t i = inner_begin; i < row_end;) {
                const Run& run = runs[i];
                if (above < above_end && runs[above].last + 1 < run.first) {
                    ++above;  // ends left of run, so of every later run too
                    continue;
                }
                if (above < above_end && runs[above].first <= run.last + 1) {
                    if (y == 1) {
                        touches.emplace_back(i, above);
                    } else {
                        const std::int32_t other = find_root(above);
                        root = root < 0 ? other : join(root, other);
                    }
                    if (runs[above].last < run.last) {
                        ++above;  // may not reach the next run; run may reach the next above
                        continue;
                    }
                }
                if (root < 0) {
                    new_component(i);
                } else {
                    add_run(root, i);
                }
                root = -1;
                ++i;
            }
        }
        above_begin = row_begin;
        above_end = row_end;
        above_column0 = column0;
    }

    // Each inner set goes to the earliest head that touches it, if that head starts first.
    for (auto& touch : touches) touch.first = find_root(touch.first);
    std::sort(touches.begin(), touches.end());
    for (std::size_t t = 0; t < touches.size(); ++t) {
        if (t > 0 && touches[t].first == touches[t - 1].first) continue;
        const auto [inner, earliest_head] = touches[t];
        if (earliest_head < inner) join(earliest_head, inner);
    }
}

void ImageColor::create_box(std::int32_t root) {
    const Extent extent =
        parent[root] == ALONE ? extent_of_run(runs[root], root) : extents[-1 - parent[root]];
    component = root;
    min_y = runs[root].row;
    area = extent.area;
    min_x = extent.min_x;
    max_x = extent.max_x;
    max_y = extent.max_y;
}

// Writes row y of the current component's glyph: box_width bytes at out.
void ImageColor::write_glyph_row(std::int32_t y, char* out) {
    const std::size_t box_width = static_cast<std::size_t>(max_x - min_x + 1);
    std::memset(out, '1', box_width);
    // The runs of row y that reach into the box; runs are sorted along the row.
    const auto row_begin = runs.begin() + row_starts[y];
    const auto row_end = runs.begin() + row_starts[y + 1];
    auto run =
        std::partition_point(row_begin, row_end, [this](const Run& r) { return r.last < min_x; });
    for (; run != row_end && run->first <= max_x; ++run) {
        if (find_root(static_cast<std::int32_t>(run - runs.begin())) != component) continue;
        std::memset(out + (run->first - min_x), '0',
                    static_cast<std::size_t>(run->last - run->first + 1));
    }
}

// Whether the current component's glyph is smaller than bound, writing it a row at a time
// only as far as it takes to tell.
bool ImageColor::precedes(const std::string& bound) {
    const std::size_t box_width = static_cast<std::size_t>(max_x - min_x + 1);
    glyph_row.resize(box_width);
    std::size_t offset = 0;
    for (std::int32_t y = min_y; y <= max_y; ++y, offset += box_width) {
        write_glyph_row(y, glyph_row.data());
        const std::size_t common = std::min(box_width, bound.size() - offset);
        const int order = std::memcmp(glyph_row.data(), bound.data() + offset, common);
        if (order != 0) return order < 0;
        if (common < box_width) return false;  // bound is a proper prefix of the glyph
    }
    return offset < bound.size();  // the glyph is a proper prefix of bound, or equal
}

std::string ImageColor::encode_glyph() {
    const std::size_t box_width = static_cast<std::size_t>(max_x - min_x + 1);
    const std::size_t box_height = static_cast<std::size_t>(max_y - min_y + 1);
    std::string glyph(box_width * box_height, '1');
    for (std::int32_t i = component; i >= 0; i = next_run[i]) {
        const Run& run = runs[i];
        const std::size_t offset =
            static_cast<std::size_t>(run.row - min_y) * box_width + (run.first - min_x);
        std::memset(glyph.data() + offset, '0', static_cast<std::size_t>(run.last - run.first + 1));
    }
    return glyph;
}
