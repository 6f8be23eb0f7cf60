// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "show/picture.h"

#include <png.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <csetjmp>
#include <vector>

#include "show/show_limits.h"

namespace {

// Calls row(y, text) for each row of the glyph's text cut `width` characters wide, the text
// given as a span of '0' and '1'; stops early when row returns false. Returns false then.
template <class Row>
bool for_each_row(const Glyph& glyph, std::int32_t width, std::vector<char>& text, Row row) {
    text.assign(static_cast<std::size_t>(width), '1');
    std::size_t used = 0;
    std::int32_t y = 0;
    Stretches stretches(glyph);
    while (stretches.next()) {
        for (std::uint64_t left = stretches.left; left > 0;) {
            const std::size_t n = std::min<std::uint64_t>(left, text.size() - used);
            std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(used), n,
                        stretches.zeros ? '0' : '1');
            used += n;
            left -= n;
            if (used == text.size()) {
                if (!row(y++, text)) return false;
                used = 0;
            }
        }
    }
    return true;
}

struct PngFailure {
    std::jmp_buf jump;
    int error = 0;
};

// libpng reports an error by calling this, which must not return: it leaves the encoder by
// longjmp, keeping the errno of a failed write for the message.
[[noreturn]] void png_failed(png_structp png, png_const_charp) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    failure->error = errno != 0 ? errno : EIO;
    std::longjmp(failure->jump, 1);
}

void png_warned(png_structp, png_const_charp) {}

// What a pixel of a picture of the page shows, the stronger the higher: blank, ink of other
// components, the component, the marks drawn around it (its frame, the lines that lead to it),
// and those marks where they lie over ink, darker, so that ink the frame covers or that runs
// along it still shows.
enum Shade : std::uint8_t { BLANK, OTHER_INK, COMPONENT, MARK, MARK_ON_INK };

struct Colour {
    std::uint8_t r, g, b;
};
constexpr Colour COLOURS[] = {
    {255, 255, 255}, {150, 150, 150}, {214, 39, 40}, {31, 119, 180}, {8, 48, 107}};

// The shade of a mark drawn over a pixel that shows under.
Shade marked(Shade under) {
    return under == BLANK ? MARK : MARK_ON_INK;
}

// The shades of columns [left, right] of page rows in turn, from the page's ink and the
// component's glyph, which must be asked for row after row (rows come in order).
class PageShades {
  public:
    PageShades(const ImageColor& page, const Glyph& glyph, const Extent& box, std::int32_t left,
               std::int32_t right)
        : page_(page), box_(box), left_(left), right_(right), stretches_(glyph) {}

    // The shades of page row y, framed where asked: the frame just outside the box.
    void paint(std::int32_t y, bool framed, std::vector<Shade>& shades) {
        shades.assign(static_cast<std::size_t>(right_ - left_ + 1), BLANK);
        if (y < page_.height()) {
            runs_.clear();
            runs_near(page_.ink(), y, left_, right_, 0, runs_);
            for (const RowRun& run : runs_) {
                for (std::int32_t x = std::max(run.first, left_); x < std::min(run.end, right_ + 1);
                     ++x) {
                    set(shades, x, OTHER_INK);
                }
            }
        }
        if (y >= box_.min_y && y <= box_.max_y) paint_component(shades);
        if (!framed) return;
        if (y == box_.min_y - 1 || y == box_.max_y + 1) {
            for (std::int32_t x = box_.min_x - 1; x <= box_.max_x + 1; ++x) mark(shades, x);
        } else if (y >= box_.min_y && y <= box_.max_y) {
            mark(shades, box_.min_x - 1);
            mark(shades, box_.max_x + 1);
        }
    }

  private:
    // The component's row of the box: the glyph's next box_.columns() characters.
    void paint_component(std::vector<Shade>& shades) {
        std::int32_t x = box_.min_x;
        while (x <= box_.max_x) {
            if (stretches_.left == 0 && !stretches_.next()) return;
            const auto n = static_cast<std::int32_t>(std::min<std::uint64_t>(
                stretches_.left, static_cast<std::uint64_t>(box_.max_x - x + 1)));
            if (stretches_.zeros) {
                for (std::int32_t i = 0; i < n; ++i) set(shades, x + i, COMPONENT);
            }
            x += n;
            stretches_.left -= static_cast<std::uint64_t>(n);
        }
    }
    void set(std::vector<Shade>& shades, std::int32_t x, Shade shade) const {
        if (x >= left_ && x <= right_) shades[static_cast<std::size_t>(x - left_)] = shade;
    }
    void mark(std::vector<Shade>& shades, std::int32_t x) const {
        if (x >= left_ && x <= right_) {
            Shade& shade = shades[static_cast<std::size_t>(x - left_)];
            shade = marked(shade);
        }
    }

    const ImageColor& page_;
    Extent box_;
    std::int32_t left_;
    std::int32_t right_;
    Stretches stretches_;
    std::vector<RowRun> runs_;  // scratch: the ink of a row
};

void put(std::uint8_t* rgb, Shade shade) {
    rgb[0] = COLOURS[shade].r;
    rgb[1] = COLOURS[shade].g;
    rgb[2] = COLOURS[shade].b;
}

// A picture's rows as the encoder asks for them: make(self, y, rgb) fills row y.
struct Rows {
    std::int32_t width;
    std::int32_t height;
    void* self;
    void (*make)(void* self, std::int32_t y, std::uint8_t* rgb);
};

// The encoder proper. libpng leaves it by longjmp on an error, so nothing in this frame may
// need a destructor: the buffers belong to the caller.
bool encode_png(std::FILE* out, const Rows& rows, std::uint8_t* rgb, PngFailure& failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, png_failed, png_warned);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(failure.jump) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width),
                 static_cast<png_uint_32>(rows.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < rows.height; ++y) {
        rows.make(rows.self, y, rgb);
        png_write_row(png, rgb);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_rows(const Rows& rows, std::FILE* out) {
    std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(rows.width));
    PngFailure failure;
    errno = 0;
    if (!encode_png(out, rows, rgb.data(), failure)) {
        errno = failure.error != 0 ? failure.error : ENOMEM;
        return false;
    }
    return std::fflush(out) == 0 && std::ferror(out) == 0;
}

// The rows of a crop: page rows from top on, columns left..right, each pixel scale x scale.
struct CropRows {
    PageShades shades;
    std::int32_t top;
    std::int32_t scale;
    std::vector<Shade> row;
    std::int32_t painted = -1;  // the page row in row

    static void make(void* self, std::int32_t y, std::uint8_t* rgb) {
        CropRows& crop = *static_cast<CropRows*>(self);
        const std::int32_t page_row = crop.top + y / crop.scale;
        if (page_row != crop.painted) {
            crop.shades.paint(page_row, true, crop.row);
            crop.painted = page_row;
        }
        for (const Shade shade : crop.row) {
            for (std::int32_t i = 0; i < crop.scale; ++i, rgb += 3) put(rgb, shade);
        }
    }
};

// The page reduced: a block of factor x factor page pixels a pixel, its strongest shade. The
// box is marked in the reduced picture by a thick frame a few pixels off it and by lines from
// the picture's four edges to the frame through the box's middle, which lead the eye to a mark
// that on a large page may be a few pixels wide.
struct ReducedPage {
    PageShades shades;
    std::int32_t width;  // of the reduced picture
    std::int32_t page_height;
    std::int32_t factor;
    std::int32_t frame_left, frame_top, frame_right, frame_bottom;
    std::vector<Shade> row;
    std::vector<Shade> block;

    static constexpr std::int32_t FRAME_OFF = 3;
    static constexpr std::int32_t FRAME_WIDTH = 2;
    static constexpr std::int32_t LINE_WIDTH = 2;

    bool on_frame(std::int32_t x, std::int32_t y) const {
        const bool inside =
            x >= frame_left && x <= frame_right && y >= frame_top && y <= frame_bottom;
        const bool within = x >= frame_left + FRAME_WIDTH && x <= frame_right - FRAME_WIDTH &&
                            y >= frame_top + FRAME_WIDTH && y <= frame_bottom - FRAME_WIDTH;
        return inside && !within;
    }
    bool on_line(std::int32_t x, std::int32_t y) const {
        const std::int32_t middle_x = (frame_left + frame_right + 1) / 2 - LINE_WIDTH / 2;
        const std::int32_t middle_y = (frame_top + frame_bottom + 1) / 2 - LINE_WIDTH / 2;
        const bool across =
            y >= middle_y && y < middle_y + LINE_WIDTH && (x < frame_left || x > frame_right);
        const bool down =
            x >= middle_x && x < middle_x + LINE_WIDTH && (y < frame_top || y > frame_bottom);
        return across || down;
    }

    static void make(void* self, std::int32_t y, std::uint8_t* rgb) {
        ReducedPage& page = *static_cast<ReducedPage*>(self);
        const std::int32_t width = page.width;
        page.block.assign(static_cast<std::size_t>(width), BLANK);
        for (std::int32_t r = y * page.factor;
             r < std::min(page.page_height, (y + 1) * page.factor); ++r) {
            page.shades.paint(r, false, page.row);
            for (std::size_t x = 0; x < page.row.size(); ++x) {
                Shade& strongest = page.block[x / static_cast<std::size_t>(page.factor)];
                strongest = std::max(strongest, page.row[x]);
            }
        }
        for (std::int32_t x = 0; x < width; ++x, rgb += 3) {
            const Shade shade = page.block[static_cast<std::size_t>(x)];
            put(rgb, page.on_frame(x, y) || page.on_line(x, y) ? marked(shade) : shade);
        }
    }
};

}  // namespace

bool write_text_picture(const Glyph& glyph, std::int32_t width, std::FILE* out) {
    std::vector<char> text;
    std::vector<char> line(static_cast<std::size_t>(width) + 1, '\n');
    const bool rows =
        for_each_row(glyph, width, text, [&](std::int32_t, const std::vector<char>& row) {
            std::transform(row.begin(), row.end(), line.begin(),
                           [](char c) { return c == '0' ? '#' : '.'; });
            return std::fwrite(line.data(), 1, line.size(), out) == line.size();
        });
    return rows && std::fflush(out) == 0 && std::ferror(out) == 0;
}

bool write_pbm(const Glyph& glyph, std::int32_t width, std::int32_t height, std::FILE* out) {
    if (std::fprintf(out, "P4\n%d %d\n", width, height) < 0) return false;
    std::vector<char> text;
    std::vector<std::uint8_t> bits((static_cast<std::size_t>(width) + 7) / 8);
    const bool rows =
        for_each_row(glyph, width, text, [&](std::int32_t, const std::vector<char>& row) {
            std::fill(bits.begin(), bits.end(), std::uint8_t{0});
            for (std::size_t x = 0; x < row.size(); ++x) {
                if (row[x] == '0') bits[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
            }
            return std::fwrite(bits.data(), 1, bits.size(), out) == bits.size();
        });
    return rows && std::fflush(out) == 0 && std::ferror(out) == 0;
}

std::int32_t crop_margin(const Extent& box, const CropView& view) {
    if (view.margin >= 0) return view.margin;
    const std::int32_t longer = std::max(box.columns(), box.rows());
    return std::max(show_limits::DEFAULT_MARGIN, (show_limits::LEAST_CROP_PAGE - longer + 1) / 2);
}

std::int32_t crop_scale(const Extent& box, const CropView& view) {
    if (view.scale > 0) return view.scale;
    const std::int64_t longer = std::max(box.columns(), box.rows());
    const std::int64_t scale = (show_limits::DEFAULT_BOX_SIDE + longer - 1) / longer;
    // The crop at most DEFAULT_CROP_SIDE either way, the margin and the frame included.
    const std::int64_t crop = longer + 2 * std::int64_t{std::max(crop_margin(box, view), 1)};
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(1, std::min(scale, show_limits::DEFAULT_CROP_SIDE / crop)));
}

Crop crop_of(const ImageColor& page, const Extent& box, const CropView& view) {
    // Any margin the options take: the page's edges cut it.
    const std::int64_t margin = crop_margin(box, view);
    const std::int64_t last_row = std::max(page.height(), box.max_y + 1) - 1;
    return {static_cast<std::int32_t>(std::max<std::int64_t>(0, box.min_x - margin)),
            static_cast<std::int32_t>(std::max<std::int64_t>(0, box.min_y - margin)),
            static_cast<std::int32_t>(std::min<std::int64_t>(page.width() - 1, box.max_x + margin)),
            static_cast<std::int32_t>(std::min<std::int64_t>(last_row, box.max_y + margin)),
            crop_scale(box, view)};
}

bool write_png(const ImageColor& page, const Glyph& glyph, const Extent& box, const Crop& crop,
               std::FILE* out) {
    assert(crop.width() <= show_limits::MAX_PNG_SIDE && crop.height() <= show_limits::MAX_PNG_SIDE);
    CropRows rows{PageShades(page, glyph, box, crop.left, crop.right), crop.top, crop.scale, {}};
    return write_rows({static_cast<std::int32_t>(crop.width()),
                       static_cast<std::int32_t>(crop.height()), &rows, CropRows::make},
                      out);
}

bool write_page_png(const ImageColor& page, const Glyph& glyph, const Extent& box, std::FILE* out) {
    const std::int32_t height = std::max(page.height(), box.max_y + 1);
    const std::int32_t longer = std::max(page.width(), height);
    const std::int32_t factor =
        std::max(1, (longer + show_limits::PAGE_VIEW_SIDE - 1) / show_limits::PAGE_VIEW_SIDE);
    const std::int32_t off = ReducedPage::FRAME_OFF + ReducedPage::FRAME_WIDTH;
    const std::int32_t width = (page.width() + factor - 1) / factor;
    ReducedPage reduced{PageShades(page, glyph, box, 0, page.width() - 1),
                        width,
                        height,
                        factor,
                        box.min_x / factor - off,
                        box.min_y / factor - off,
                        box.max_x / factor + off,
                        box.max_y / factor + off,
                        {},
                        {}};
    return write_rows({(page.width() + factor - 1) / factor, (height + factor - 1) / factor,
                       &reduced, ReducedPage::make},
                      out);
}
