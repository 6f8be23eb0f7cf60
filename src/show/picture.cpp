// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "show/picture.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <vector>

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

// Fills the row of the crop at page row y, RGB: white, grey ink, the component, the frame.
class CropPainter {
  public:
    CropPainter(const ImageColor& page, const Extent& box, std::int32_t left, std::int32_t right)
        : page_(page), box_(box), left_(left), right_(right) {}

    void paint(std::int32_t y, const std::vector<char>* component_row, std::uint8_t* rgb) const {
        const auto width = static_cast<std::size_t>(right_ - left_ + 1);
        std::fill_n(rgb, 3 * width, std::uint8_t{255});
        if (y < page_.height()) {
            runs_.clear();
            runs_near(page_.ink(), y, left_, right_, 0, runs_);
            for (const RowRun& run : runs_) {
                for (std::int32_t x = std::max(run.first, left_); x < std::min(run.end, right_ + 1);
                     ++x) {
                    set(rgb, x, OTHER_INK);
                }
            }
        }
        if (component_row != nullptr) {
            for (std::int32_t x = box_.min_x; x <= box_.max_x; ++x) {
                if ((*component_row)[static_cast<std::size_t>(x - box_.min_x)] == '0') {
                    set(rgb, x, COMPONENT);
                }
            }
        }
        // The frame runs just outside the box, where the crop holds it.
        if (y == box_.min_y - 1 || y == box_.max_y + 1) {
            for (std::int32_t x = box_.min_x - 1; x <= box_.max_x + 1; ++x) set(rgb, x, FRAME);
        } else if (y >= box_.min_y && y <= box_.max_y) {
            set(rgb, box_.min_x - 1, FRAME);
            set(rgb, box_.max_x + 1, FRAME);
        }
    }

  private:
    struct Colour {
        std::uint8_t r, g, b;
    };
    static constexpr Colour OTHER_INK = {150, 150, 150};
    static constexpr Colour COMPONENT = {214, 39, 40};
    static constexpr Colour FRAME = {31, 119, 180};

    void set(std::uint8_t* rgb, std::int32_t x, Colour colour) const {
        if (x < left_ || x > right_) return;
        std::uint8_t* pixel = rgb + 3 * static_cast<std::size_t>(x - left_);
        pixel[0] = colour.r;
        pixel[1] = colour.g;
        pixel[2] = colour.b;
    }

    const ImageColor& page_;
    mutable std::vector<RowRun> runs_;  // scratch: the ink of a row of the crop
    Extent box_;
    std::int32_t left_;
    std::int32_t right_;
};

struct Crop {
    std::int32_t left, top, right, bottom;
};

// Where the component's rows come from while the crop is written: the glyph's rows in turn.
struct RowSource {
    const Glyph& glyph;
    const Extent& box;
    const CropPainter& painter;
    std::vector<char> text;
    Stretches stretches;
    std::size_t used = 0;

    // Advances the component's row for page row y (rows come in order); null outside the box.
    const std::vector<char>* component_row(std::int32_t y) {
        if (y < box.min_y || y > box.max_y) return nullptr;
        text.assign(static_cast<std::size_t>(box.max_x - box.min_x + 1), '1');
        used = 0;
        while (used < text.size()) {
            if (stretches.left == 0 && !stretches.next()) break;
            const std::size_t n = std::min<std::uint64_t>(stretches.left, text.size() - used);
            std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(used), n,
                        stretches.zeros ? '0' : '1');
            used += n;
            stretches.left -= n;
        }
        return &text;
    }
};

// The encoder proper. libpng leaves it by longjmp on an error, so nothing in this frame may
// need a destructor: the buffers belong to the caller.
bool encode_png(std::FILE* out, const Crop& crop, RowSource& rows, std::uint8_t* rgb,
                PngFailure& failure) {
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(crop.right - crop.left + 1),
                 static_cast<png_uint_32>(crop.bottom - crop.top + 1), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int32_t y = crop.top; y <= crop.bottom; ++y) {
        rows.painter.paint(y, rows.component_row(y), rgb);
        png_write_row(png, rgb);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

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

bool write_png(const ImageColor& page, const Glyph& glyph, const Extent& box, std::FILE* out) {
    const Crop crop = {
        std::max(0, box.min_x - PNG_MARGIN), std::max(0, box.min_y - PNG_MARGIN),
        std::min(page.width() - 1, box.max_x + PNG_MARGIN),
        std::min(std::max(page.height(), box.max_y + 1) - 1, box.max_y + PNG_MARGIN)};
    const CropPainter painter(page, box, crop.left, crop.right);
    RowSource rows{glyph, box, painter, {}, Stretches(glyph)};
    std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(crop.right - crop.left + 1));
    PngFailure failure;
    errno = 0;
    if (!encode_png(out, crop, rows, rgb.data(), failure)) {
        errno = failure.error != 0 ? failure.error : ENOMEM;
        return false;
    }
    return std::fflush(out) == 0 && std::ferror(out) == 0;
}
