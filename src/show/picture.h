// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Glyphs to pictures, for people: a glyph drawn in text with its box's width, as a PBM image
// of its box, and a PNG crop of its page around the box.
//
// The glyph's text is its box row by row, so a box of WIDTH columns cuts it into rows: '0' is
// the component's pixel. Pictures are drawn from the glyph's stretches a row at a time and
// never hold the text whole, which for a large box can be gigabytes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "components.h"
#include "glyph.h"
#include "image.h"

// Writes the glyph as `height` lines of `width` characters: '#' for '0', '.' for '1'. False
// when a write failed.
bool write_text_picture(const Glyph& glyph, std::int32_t width, std::FILE* out);

// Writes the glyph as a PBM (P4) image of width x height, black for the component's pixels.
// False when a write failed.
bool write_pbm(const Glyph& glyph, std::int32_t width, std::int32_t height, std::FILE* out);

// How the PNG of the page around the box is drawn: the margin of the page shown around the
// box (cut at the page's edges), and the pixels a page pixel becomes either way, whole pixels
// without smoothing. Negative and 0 for the defaults (show_limits.h): a margin that shows a
// small glyph among its neighbours, and a scale that draws the box's longer side about 200
// pixels, the crop no larger than a screen.
struct CropView {
    std::int32_t margin = -1;
    std::int32_t scale = 0;
};
// The margin and the scale a crop of box gets with the view.
std::int32_t crop_margin(const Extent& box, const CropView& view);
std::int32_t crop_scale(const Extent& box, const CropView& view);

// The part of the page that the PNG of a box shows, rows top..bottom and columns left..right:
// the box and the view's margin, cut at the page's edges; each page pixel scale x scale
// pixels of the picture.
struct Crop {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
    std::int32_t scale;

    std::int64_t width() const { return (std::int64_t{right} - left + 1) * scale; }
    std::int64_t height() const { return (std::int64_t{bottom} - top + 1) * scale; }
};
Crop crop_of(const ImageColor& page, const Extent& box, const CropView& view);

// Writes a PNG of the crop of the page around the component of glyph in box: the component in
// a strong colour, the page's other ink in grey, a frame just outside the box, darker where it
// lies over ink. page is the component's image as read again; the crop at most
// show_limits::MAX_PNG_SIDE either way. False when a write failed, with errno set.
bool write_png(const ImageColor& page, const Glyph& glyph, const Extent& box, const Crop& crop,
               std::FILE* out);

// Writes a PNG of the whole page, reduced by a whole factor to at most
// show_limits::PAGE_VIEW_SIDE pixels
// either way (a block of pixels shows the strongest of its colours), with the component in
// the strong colour, a frame around its box and lines from the picture's edges to the frame,
// which show where it is at any size. False when a write failed, with errno set.
bool write_page_png(const ImageColor& page, const Glyph& glyph, const Extent& box, std::FILE* out);
